/*
 * Turns a failed open into a sentence for the user. DescribePortOpenError picks the text from the
 * errno value and, for a refusal, names the device's group and the current user.
 * PortPermissionProblem tests access without opening and reuses that text by passing EACCES.
 */
#include "comm/PortOpenError.h"

#include "platform/Text.h"

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string UserName() {
    const passwd* entry = ::getpwuid(::geteuid());
    // A user id without a passwd entry gives an empty name, which drops the adduser hint below.
    return entry && entry->pw_name ? entry->pw_name : "";
}

} // namespace

std::string SerialDeviceGroup(const std::string& device) {
    struct stat info {};
    // Both group bits are needed: mode 0660 passes, 0640 falls through to "dialout", as do a
    // failed stat and a group id without a name.
    if (::stat(device.c_str(), &info) == 0 && info.st_gid != 0 &&
        (info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP)) {
        if (const group* entry = ::getgrgid(info.st_gid); entry && entry->gr_name) {
            return entry->gr_name;
        }
    }
    return "dialout";
}

std::string PortPermissionProblem(const std::string& device) {
    // Existence is tested first because the second call also fails for a missing device, which
    // would then be reported as a refusal.
    if (::access(device.c_str(), F_OK) != 0 || ::access(device.c_str(), R_OK | W_OK) == 0) {
        return {};
    }
    return DescribePortOpenError(device, EACCES);
}

std::string DescribePortOpenError(const std::string& device, int error) {
    switch (error) {
    case 0:
        return {};
    case EACCES:
    case EPERM: {
        const std::string groupName = SerialDeviceGroup(device);
        const std::string user = UserName();
        std::string text = Format("Cannot open the serial port %s: permission denied. Only "
                                  "members of the group %s may use it: add the user to the "
                                  "group %s and log in again",
                                  device.c_str(), groupName.c_str(), groupName.c_str());
        // The text has no full stop yet, so that the hint can still join the sentence.
        if (!user.empty()) {
            text += Format(" (as root: adduser %s %s)", user.c_str(), groupName.c_str());
        }
        return text + ".";
    }
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return Format("The serial port %s does not exist. Check that the instrument's adapter "
                      "is plugged in, or choose another port in Com Port Setup.",
                      device.c_str());
    case EBUSY:
#if EWOULDBLOCK != EBUSY
    // Where both names share one value, a second case label would not compile.
    case EWOULDBLOCK:
#endif
        return Format("The serial port %s is in use by another program. Close that program "
                      "and try again.",
                      device.c_str());
    case ENOTTY:
        return Format("%s is not a serial port. Choose another port in Com Port Setup.",
                      device.c_str());
    default:
        return Format("Cannot open the serial port %s: %s.", device.c_str(), std::strerror(error));
    }
}
