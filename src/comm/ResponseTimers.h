#pragma once
// The response timers of the serial ports: one-shot, window-less timers whose expiry is posted
// to the port's owner as COMM_TIMEOUT.
//
// One table per program (it lives in the program's CommContext), one slot per port number 1 to
// 40, holding the id, owner and message of the timer last started for that port. A slot is
// overwritten on every start and never cleared: an older timer still running for the same port
// is no longer in the table, so its expiry posts nothing. Used on the GUI thread only.

#include "platform/Messages.h"

#include <array>
#include <set>

constexpr int kResponseTimerSlots = 40;

class ResponseTimers {
public:
    explicit ResponseTimers(EventLoop& loop) : m_loop(loop) {}
    // Timers still running die with the table: none can call into it afterwards.
    ~ResponseTimers();
    ResponseTimers(const ResponseTimers&) = delete;
    ResponseTimers& operator=(const ResponseTimers&) = delete;

    // Starts a timer for `port` (1 to 40; other numbers share slot 1) and returns its id, 0 when
    // none could be started.
    unsigned StartPortResponseTimer(int port, WindowHandle owner, unsigned message,
                                    unsigned milliseconds);

    // Cancels a timer started above (a no-op for 0 or an expired id).
    void StopPortResponseTimer(unsigned id);

private:
    void OnResponseTimer(unsigned id);

    EventLoop& m_loop;
    std::array<unsigned, kResponseTimerSlots> m_ids{};
    std::array<WindowHandle, kResponseTimerSlots> m_owners{};
    std::array<unsigned, kResponseTimerSlots> m_messages{};
    std::set<unsigned> m_running;
};
