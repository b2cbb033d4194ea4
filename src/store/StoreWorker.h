#pragma once
// The results database's one worker for a program with a window: a thread of its own that owns
// the connection and asks the database everything the window would otherwise wait for (the
// recording of a saved test, the queue at the start, the day's figures). A server out of reach
// takes its connection time-out, a busy file its busy time, a lock its lock time-out, and the
// window goes on meanwhile: each job's answer comes back as a function run on the program's
// event loop, in the order the jobs were posted.
//
// Jobs run one at a time, in order, on one connection (opened on first use, dropped by a job
// that finds it broken). Ending the worker finishes the job under way and drops those not yet
// begun: a test is queued on the disk before its job is posted, so nothing is lost, and the
// program does not wait for a server at its end longer than one job's time-outs.

#include "platform/Messages.h"
#include "store/ResultsStore.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class StoreWorker {
public:
    using Answer = std::function<void()>; // runs on the event loop
    // Runs on the worker with its connection (null when not open; the job may open it or
    // reset it); returns the answer, or an empty function for none.
    using Job = std::function<Answer(std::unique_ptr<ResultsStore>& store)>;

    explicit StoreWorker(EventLoop& loop);
    ~StoreWorker();
    StoreWorker(const StoreWorker&) = delete;
    StoreWorker& operator=(const StoreWorker&) = delete;

    void Post(Job job);
    // Until every job posted so far has run and posted its answer (the answers still to be
    // delivered by the loop). For tests, and for a caller that must know.
    void WaitIdle();

private:
    void Run();

    MessageWindow m_window;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    std::deque<Job> m_jobs;
    std::deque<Answer> m_answers;
    bool m_bBusy = false;
    bool m_bStop = false;
    std::unique_ptr<ResultsStore> m_pStore; // the worker thread's only
    std::thread m_thread;
};
