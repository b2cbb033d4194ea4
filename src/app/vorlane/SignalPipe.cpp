/*
 * Carries signals from the handler to a callback through a non-blocking pipe. OnSignal writes one
 * byte per signal, the notifier wakes the event loop, and Drain reads the bytes and calls back for
 * each.
 */
#include "vorlane/SignalPipe.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnSignal(int signal) {
    // The write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    // Async-signal-safe; a full pipe already holds an early end.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

EarlyEndOnSignals::EarlyEndOnSignals(std::function<void(int)> onSignal)
    : m_onSignal(std::move(onSignal)) {
    // Non-blocking at both ends: the handler cannot hang on a full pipe, and Drain's loop ends
    // once the pipe is empty.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    m_pNotifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, this, [this] { Drain(); });
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

EarlyEndOnSignals::~EarlyEndOnSignals() {
    // Handlers go before the pipe closes, so none writes to a closed descriptor.
    for (int signal : kSignals) {
        std::signal(signal, SIG_DFL);
    }
    m_pNotifier.reset();
    for (int& fd : g_pipe) {
        if (fd >= 0) {
            ::close(fd);
        }
        fd = -1;
    }
}

void EarlyEndOnSignals::Drain() {
    char bytes[16];
    ssize_t n = 0;
    while ((n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            m_onSignal(static_cast<unsigned char>(bytes[i]));
        }
    }
}
