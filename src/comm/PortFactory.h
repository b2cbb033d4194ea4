#pragma once
// How the link makes its port: a CCommPort by default; tests and the simulator put another
// transport in its place (the instrument model in-process) for the whole stack, including the
// objects that CreateCommObjects makes.

#include "comm/CommTransport.h"

#include <functional>
#include <memory>

using PortFactory = std::function<std::unique_ptr<CommTransport>(
    WindowHandle owner, unsigned message, int port, unsigned baud)>;

// Makes a port with the installed factory (a CCommPort when none is installed).
std::unique_ptr<CommTransport> CreatePort(WindowHandle owner, unsigned message, int port,
                                          unsigned baud);

// Installs a factory; an empty one restores the real serial port. Returns the previous one.
PortFactory SetPortFactory(PortFactory factory);
