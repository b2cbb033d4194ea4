/*
 * Carries jobs to a worker thread and their answers back through two queues under one mutex. Post
 * fills the first; Run takes one job at a time, runs it outside the lock and puts its answer in
 * the second. A message then makes the window's handler take one answer and call it.
 */
#include "store/StoreWorker.h"

namespace {

constexpr unsigned WM_STORE_ANSWER = WM_USER + 141; // an answer of the database's worker

} // namespace

StoreWorker::StoreWorker(EventLoop& loop)
    : m_window(loop,
               [this](unsigned message, WPARAM, LPARAM) {
                   if (message != WM_STORE_ANSWER) {
                       return;
                   }
                   Answer answer;
                   {
                       std::lock_guard<std::mutex> lock(m_mutex);
                       if (m_answers.empty()) {
                           return;
                       }
                       answer = std::move(m_answers.front());
                       m_answers.pop_front();
                   }
                   // Called with the lock released, so an answer may itself Post another job
                   // without a dead-lock.
                   answer();
               }),
      m_thread([this] { Run(); }) {}

StoreWorker::~StoreWorker() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex so the worker cannot miss it between testing its condition and going
        // to sleep.
        m_bStop = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void StoreWorker::Post(Job job) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
}

void StoreWorker::WaitIdle() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return (m_jobs.empty() && !m_bBusy) || m_bStop; });
}

void StoreWorker::Run() {
    const WindowHandle window = m_window.Handle();
    EventLoop& loop = m_window.Loop();
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_bStop || !m_jobs.empty(); });
            if (m_bStop) {
                break;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Set under the lock that took the job, so WaitIdle never sees an empty queue and an
            // idle worker while this job has yet to run.
            m_bBusy = true;
        }
        Answer answer = job(m_pStore);
        const bool answered = static_cast<bool>(answer);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (answered) {
                m_answers.push_back(std::move(answer));
            }
            m_bBusy = false;
        }
        if (answered) {
            loop.PostMessage(window, WM_STORE_ANSWER, 0, 0);
        }
        m_idle.notify_all();
    }
    m_pStore.reset(); // the connection ends on the thread that used it
    m_idle.notify_all();
}
