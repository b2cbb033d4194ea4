#include "dialogs/SerialDevices.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <linux/serial.h>
#include <string_view>
#include <sys/ioctl.h>
#include <system_error>
#include <tuple>
#include <unistd.h>

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// An on-board port answers when the driver knows a UART type for it. Opening never waits for
// the modem lines (O_NONBLOCK); a port held by a program (EBUSY) is there too.
bool UartPresent(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno == EBUSY;
    }
    serial_struct info{};
    const bool present = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return present;
}

// Natural order, so that ttyS2 comes before ttyS10.
bool NaturalLess(const std::string& a, const std::string& b) {
    const auto split = [](const std::string& s) {
        std::size_t digits = s.size();
        while (digits > 0 && s[digits - 1] >= '0' && s[digits - 1] <= '9')
            --digits;
        // The number compares by its length first, then by its digits.
        return std::make_tuple(s.substr(0, digits), s.size() - digits, s.substr(digits));
    };
    return split(a) < split(b);
}

} // namespace

std::vector<std::string> ListSerialDevices() {
    namespace fs = std::filesystem;
    std::vector<std::string> byId;
    std::vector<std::string> usb;
    std::vector<std::string> onBoard;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/dev/serial/by-id", error)) {
        byId.push_back(entry.path().string());
    }
    for (const auto& entry : fs::directory_iterator("/dev", error)) {
        const std::string name = entry.path().filename().string();
        if (StartsWith(name, "ttyUSB") || StartsWith(name, "ttyACM")) {
            usb.push_back(entry.path().string());
        } else if (StartsWith(name, "ttyS") && UartPresent(entry.path().string())) {
            onBoard.push_back(entry.path().string());
        }
    }
    std::sort(byId.begin(), byId.end());
    std::sort(usb.begin(), usb.end(), NaturalLess);
    std::sort(onBoard.begin(), onBoard.end(), NaturalLess);
    std::vector<std::string> all = byId;
    all.insert(all.end(), usb.begin(), usb.end());
    all.insert(all.end(), onBoard.begin(), onBoard.end());
    return all;
}
