#pragma once
// How the link makes its port: a CCommPort by default; tests and the simulator put another
// transport in its place (the instrument model in-process) for the whole stack, including the
// objects that CreateCommObjects makes. The factory belongs to the program's CommContext.

#include "comm/CommTransport.h"

#include <functional>
#include <memory>

class CommContext;

using PortFactory = std::function<std::unique_ptr<CommTransport>(
    CommContext& comm, WindowHandle owner, unsigned message, int port, unsigned baud)>;
