#include "comm/CommPort.h"

#include "comm/PortContext.h"
#include "comm/PortOpenError.h"
#include "platform/LineRate.h"
#include "platform/Profile.h"
#include "platform/Text.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

struct CCommPort::Shared {
    explicit Shared(EventLoop& l) : loop(l) {}
    EventLoop& loop; // outlives the port and its thread
    std::atomic<WindowHandle> owner{kNoWindow};
    unsigned message = WM_COMM_EVENT;
    std::atomic<int> error{COMM_ERR_NONE};
    std::atomic<int> systemError{0};
    // A COMM_RX_DATA has been posted and the ring has not been read empty since.
    std::atomic<bool> notificationPending{false};
    // Write has handed a block to the thread, which has not finished it yet.
    std::atomic<bool> writePending{false};

    int fd = -1;
    int writeRequest = -1; // eventfd, signalled by Write
    int stop = -1;         // eventfd, signalled by Close

    ReceiveRing ring;
    std::array<std::uint8_t, kTransmitSize> transmit{};
    int transmitLength = 0;

    std::promise<void> finished; // set when the thread ends

    ~Shared() {
        for (int f : {fd, writeRequest, stop}) {
            if (f >= 0) {
                ::close(f);
            }
        }
    }

    void Post(unsigned code) { loop.PostMessage(owner.load(), message, code, 0); }
    void Fail(int code) {
        error.store(code);
        Post(COMM_ERROR);
    }
    void Notify() {
        if (!notificationPending.exchange(true)) {
            Post(COMM_RX_DATA);
        }
    }
};

const char* CommErrorText(int code) {
    static const char* const texts[] = {"",
                                        "Port already in use.",
                                        "Modem not responding.",
                                        "Comm port error.",
                                        "Invalid port number.",
                                        "Error creating event handle.",
                                        "Error in processing thread.",
                                        "Error creating thread.",
                                        "Error reading from port.",
                                        "Overlapped I/O error.",
                                        "Read operation aborted.",
                                        "Write operation timeout.",
                                        "Error writing to port.",
                                        "Write operation aborted."};
    return (code >= 0 && code <= COMM_ERR_WRITE_ABORTED) ? texts[code] : "";
}

namespace {

using Clock = std::chrono::steady_clock;

speed_t SpeedConstant(unsigned rate) {
    switch (rate) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    // 56000 bit/s is no standard rate here; 57600 is the rate a UART divides down to for it.
    case 56000:
        return B57600;
    default:
        return B9600;
    }
}

void DrainEventFd(int fd) {
    std::uint64_t value = 0;
    [[maybe_unused]] ssize_t got = ::read(fd, &value, sizeof value);
}

// The reader/writer thread.
void RunPortThread(const std::shared_ptr<CCommPort::Shared>& shared) {
    CCommPort::Shared& s = *shared;
    std::array<std::uint8_t, CCommPort::kReadChunk> buffer{};
    std::size_t have = 0;       // bytes of the read under way
    Clock::time_point lastByte; // arrival of its last byte
    bool readFailed = false;    // after a failed read the port receives nothing more
    std::size_t written = 0;    // bytes of the pending write that went out
    bool writing = false;

    auto handOver = [&] {
        s.ring.Append(buffer.data(), static_cast<std::uint32_t>(have));
        have = 0;
        s.Notify();
    };
    auto finishWrite = [&](bool ok) {
        writing = false;
        s.writePending.store(false);
        if (ok) {
            s.Post(COMM_TX_DONE);
        }
    };
    // Writes what is left of the block; returns false on a failure (reported already).
    auto pushWrite = [&] {
        while (written < static_cast<std::size_t>(s.transmitLength)) {
            ssize_t n = ::write(s.fd, s.transmit.data() + written, s.transmitLength - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && errno == EAGAIN) {
                return; // the device's queue is full: wait for POLLOUT
            } else {
                // Fewer bytes than requested went out: with a system error 12, without 11.
                s.systemError.store(n < 0 ? errno : 0);
                finishWrite(false);
                s.Fail(n < 0 ? COMM_ERR_WRITE : COMM_ERR_WRITE_TIMEOUT);
                return;
            }
        }
        finishWrite(true);
    };

    for (;;) {
        std::array<pollfd, 3> fds{};
        fds[0] = {s.fd, static_cast<short>((readFailed ? 0 : POLLIN) | (writing ? POLLOUT : 0)), 0};
        fds[1] = {s.writeRequest, POLLIN, 0};
        fds[2] = {s.stop, POLLIN, 0};
        // A device that can neither be read nor is being written is left out of the wait, or
        // its hang-up would wake the thread without end.
        if (fds[0].events == 0) {
            fds[0].fd = -1;
        }
        int timeout = CCommPort::kWakeUpMs;
        if (have > 0) {
            // Rounded up: waking early would only spin until the gap is over.
            auto gap = std::chrono::duration_cast<std::chrono::microseconds>(
                lastByte + std::chrono::milliseconds(CCommPort::kInterByteGapMs) - Clock::now());
            timeout = static_cast<int>((std::max<std::int64_t>(gap.count(), 0) + 999) / 1000);
        }
        int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            s.systemError.store(errno);
            std::fputs("Thread error\n", stderr);
            s.Fail(COMM_ERR_THREAD_WAIT);
            std::this_thread::sleep_for(std::chrono::milliseconds(CCommPort::kInterByteGapMs));
            continue;
        }

        // 1. Read completion: bytes arrived, or the device reports a hang-up or an error.
        if (!readFailed && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            ssize_t n = ::read(s.fd, buffer.data() + have, buffer.size() - have);
            if (n > 0) {
                have += static_cast<std::size_t>(n);
                lastByte = Clock::now();
                if (have == buffer.size()) {
                    handOver();
                }
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                // End of file on a terminal is a hang-up: the far end has gone.
                s.systemError.store(n < 0 ? errno : EIO);
                if (have > 0) {
                    handOver();
                }
                readFailed = true;
                s.Fail(COMM_ERR_READ);
            }
        }
        if (have > 0 &&
            Clock::now() - lastByte >= std::chrono::milliseconds(CCommPort::kInterByteGapMs)) {
            handOver(); // 10 ms without a further byte end the read
        }

        // 2. Write completion: the device takes more of the pending block.
        if (writing && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            pushWrite();
        }

        // 3. Write request.
        if ((fds[1].revents & POLLIN) != 0) {
            DrainEventFd(s.writeRequest);
            if (!writing && s.writePending.load()) {
                writing = true;
                written = 0;
                pushWrite();
            }
        }

        // 4. Stop.
        if ((fds[2].revents & POLLIN) != 0) {
            break;
        }
    }
    s.finished.set_value();
}

} // namespace

std::string CCommPort::DevicePath(const Profile& settings, int port) {
    std::string configured = settings.GetProfileString("Communication", Format("Com%d", port), "");
    return configured.empty() ? Format("/dev/ttyS%d", port - 1) : configured;
}

CCommPort::CCommPort(PortContext& comm, WindowHandle owner, unsigned message, int port,
                     unsigned baud)
    : m_comm(comm), m_nBaud(baud), m_nPort(port), m_nMessage(message),
      m_pShared(std::make_shared<Shared>(comm.m_loop)) {
    Shared& s = *m_pShared;
    s.owner.store(owner);
    s.message = message;

    s.writeRequest = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    s.stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (s.writeRequest < 0 || s.stop < 0) {
        s.error.store(COMM_ERR_EVENT); // recorded; the open goes on
    }
    if (m_nPort <= 0 || m_nPort > kMaxPort) {
        s.error.store(COMM_ERR_PORT_NUMBER);
        m_nPort = 1;
    }
    m_strDevice = DevicePath(comm.m_settings, m_nPort);
    if (!Open()) {
        return;
    }
    if (s.writeRequest < 0 || s.stop < 0) {
        s.error.store(COMM_ERR_THREAD_START); // the thread cannot run without its signals
        return;
    }
    std::shared_ptr<Shared> shared = m_pShared;
    m_thread = std::thread([shared] { RunPortThread(shared); });
}

CCommPort::~CCommPort() {
    Close();
}

void CCommPort::FailOpen(int error) {
    Shared& s = *m_pShared;
    m_nOpenError = errno != 0 ? errno : EIO;
    s.systemError.store(errno);
    s.error.store(error);
    if (s.fd >= 0) {
        ::ioctl(s.fd, TIOCNXCL);
        ::close(s.fd);
        s.fd = -1;
    }
}

std::string CCommPort::OpenFailure() const {
    return m_nOpenError != 0 ? DescribePortOpenError(m_strDevice, m_nOpenError) : std::string();
}

bool CCommPort::Open() {
    Shared& s = *m_pShared;
    // Never created: a port that is not there is an error, not a new file.
    s.fd = ::open(m_strDevice.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (s.fd < 0) {
        FailOpen(COMM_ERR_PORT);
        return false;
    }
    // Exclusive use. TIOCEXCL alone does not stop a second open by root; flock does. A device
    // in use fails the same way as one that does not exist.
    if (::flock(s.fd, LOCK_EX | LOCK_NB) != 0) {
        FailOpen(COMM_ERR_PORT);
        return false;
    }
    termios tio{};
    if (::tcgetattr(s.fd, &tio) != 0) {
        FailOpen(COMM_ERR_PORT);
        return false;
    }
    ::ioctl(s.fd, TIOCEXCL);

    // Raw 8N1, no flow control, set before any byte crosses (a pseudo-terminal starts in
    // cooked mode and would echo and translate). The queue sizes of the original platform
    // (4096 receive, 2048 transmit) have no equivalent here: the kernel's buffers are larger.
    m_nBaudUsed = SerialLineRate(m_nBaud);
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | PARMRK);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, SpeedConstant(m_nBaudUsed));
    ::cfsetospeed(&tio, SpeedConstant(m_nBaudUsed));
    if (::tcsetattr(s.fd, TCSANOW, &tio) != 0) {
        FailOpen(COMM_ERR_PORT);
        return false;
    }
    // Whatever waits in the input belongs to an earlier connection (a late ACK to its "Q"):
    // read now, it would be taken for the answer to the first command.
    ::tcflush(s.fd, TCIFLUSH);
    // DTR and RTS held low where the device has modem lines; a pseudo-terminal has none and
    // answers ENOTTY, which is no reason to refuse the port.
    int lines = TIOCM_DTR | TIOCM_RTS;
    if (::ioctl(s.fd, TIOCMBIC, &lines) != 0) {
        s.systemError.store(errno);
    }
    return true;
}

int CCommPort::Write(const void* data, int length) {
    Shared& s = *m_pShared;
    if (!m_thread.joinable() || data == nullptr) {
        return 0;
    }
    const char* bytes = static_cast<const char*>(data);
    std::size_t n = length > 0 ? static_cast<std::size_t>(length) : ::strnlen(bytes, kTransmitSize);
    n = std::min<std::size_t>(n, kTransmitSize);
    // The thread owns the buffer until it has finished the previous block: a request that
    // comes meanwhile is refused here rather than overwrite bytes still going out.
    if (s.writePending.exchange(true)) {
        return 0;
    }
    std::memcpy(s.transmit.data(), bytes, n);
    s.transmitLength = static_cast<int>(n);
    std::uint64_t one = 1;
    if (::write(s.writeRequest, &one, sizeof one) != static_cast<ssize_t>(sizeof one)) {
        s.writePending.store(false);
        return 0;
    }
    return static_cast<int>(n);
}

int CCommPort::Read(void* destination, int n) {
    Shared& s = *m_pShared;
    if (n <= 0 || destination == nullptr) {
        return 0;
    }
    std::uint32_t copied =
        s.ring.Read(static_cast<std::uint8_t*>(destination), static_cast<std::uint32_t>(n));
    if (!s.ring.IsEmpty()) {
        s.Post(COMM_RX_DATA); // bytes left behind: the owner reads again
    } else {
        s.notificationPending.store(false);
        // Bytes the thread appended between the emptiness check and the flag's clearing found
        // the flag still set and posted nothing: announce them here, or they would wait for
        // the next byte from the line.
        if (!s.ring.IsEmpty()) {
            s.Notify();
        }
    }
    return static_cast<int>(copied);
}

int CCommPort::BytesWaiting() const {
    const ReceiveRing& ring = m_pShared->ring;
    return static_cast<int>((ring.WriteIndex() - ring.ReadIndex()) % ReceiveRing::kSize);
}

void CCommPort::StartResponseTimer(unsigned milliseconds) {
    m_nTimer = m_comm.m_timers.StartPortResponseTimer(m_nPort, m_pShared->owner.load(), m_nMessage,
                                                      milliseconds);
}

void CCommPort::StopResponseTimer() {
    if (m_nTimer != 0) {
        m_comm.m_timers.StopPortResponseTimer(m_nTimer);
        m_nTimer = 0;
    }
}

void CCommPort::SetOwner(WindowHandle owner) {
    m_pShared->owner.store(owner);
}

int CCommPort::GetError() const {
    return m_pShared->error.load();
}
int CCommPort::GetSystemError() const {
    return m_pShared->systemError.load();
}

void CCommPort::Close() {
    if (m_bClosed) {
        return;
    }
    m_bClosed = true;
    Shared& s = *m_pShared;
    if (s.stop >= 0) {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t done = ::write(s.stop, &one, sizeof one);
    }
    StopResponseTimer();
    if (m_thread.joinable()) {
        auto finished = s.finished.get_future();
        if (finished.wait_for(std::chrono::milliseconds(kCloseWaitMs)) ==
            std::future_status::ready) {
            m_thread.join();
        } else {
            // The thread keeps the shared record alive and releases the device when it ends.
            m_thread.detach();
            return;
        }
    }
    if (s.fd >= 0) {
        // TIOCEXCL outlives close() on a pseudo-terminal: clear it, or the next open by a user
        // without CAP_SYS_ADMIN fails with EBUSY.
        ::ioctl(s.fd, TIOCNXCL);
        if (::close(s.fd) != 0) {
            s.systemError.store(errno);
        }
        s.fd = -1;
    }
}
