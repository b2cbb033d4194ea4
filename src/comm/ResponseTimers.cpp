#include "comm/ResponseTimers.h"

#include "comm/CommTransport.h"

#include <array>

namespace {

struct TimerTable {
    std::array<unsigned, kResponseTimerSlots> ids{};
    std::array<WindowHandle, kResponseTimerSlots> owners{};
    std::array<unsigned, kResponseTimerSlots> messages{};
};

TimerTable& Table() {
    static TimerTable table;
    return table;
}

void OnResponseTimer(unsigned id) {
    KillCallbackTimer(id); // one-shot
    TimerTable& table = Table();
    for (int slot = 0; slot < kResponseTimerSlots; ++slot) {
        if (table.ids[slot] == id && table.owners[slot] != kNoWindow) {
            PostMessage(table.owners[slot], table.messages[slot], COMM_TIMEOUT, 0);
            return;
        }
    }
}

} // namespace

unsigned StartPortResponseTimer(int port, WindowHandle owner, unsigned message,
                                unsigned milliseconds) {
    unsigned id = SetCallbackTimer(milliseconds, OnResponseTimer);
    int slot = (port >= 1 && port <= kResponseTimerSlots) ? port - 1 : 0;
    TimerTable& table = Table();
    table.ids[slot] = id;
    table.owners[slot] = owner;
    table.messages[slot] = message;
    return id;
}

void StopPortResponseTimer(unsigned id) {
    if (id != 0) {
        KillCallbackTimer(id);
    }
}
