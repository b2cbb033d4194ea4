#pragma once
// The response timers of the serial ports: one-shot, window-less timers whose expiry is posted
// to the port's owner as COMM_TIMEOUT.
//
// One table for the whole program, one slot per port number 1 to 40, holding the id, owner and
// message of the timer last started for that port. A slot is overwritten on every start and
// never cleared: an older timer still running for the same port is no longer in the table, so
// its expiry posts nothing. Used on the GUI thread only.

#include "platform/Messages.h"

constexpr int kResponseTimerSlots = 40;

// Starts a timer for `port` (1 to 40; other numbers share slot 1) and returns its id, 0 when
// none could be started.
unsigned StartPortResponseTimer(int port, WindowHandle owner, unsigned message,
                                unsigned milliseconds);

// Cancels a timer started above (a no-op for 0 or an expired id).
void StopPortResponseTimer(unsigned id);
