#pragma once
// What the user reads when a serial port cannot be opened: the device, the reason, and what
// mends it. On Debian a serial device belongs to the group "dialout"; a user outside it finds
// the device present but may not open it, which otherwise looks like an instrument that does
// not answer.

#include <string>

// The group whose members may open `device`: the device's own group when that group may read
// and write it (and is not root's), else "dialout", the group of serial devices on Debian.
std::string SerialDeviceGroup(const std::string& device);

// The text for an open of `device` that failed with `error` (an errno value):
//   EACCES, EPERM          permission denied: add the user to the group ... and log in again
//   ENOENT, ENODEV, ENXIO  the device does not exist
//   EBUSY, EWOULDBLOCK     another program holds the device
//   ENOTTY                 the file is no serial port
//   others                 the system's text for the error
// Empty for 0.
std::string DescribePortOpenError(const std::string& device, int error);

// Before any open: the permission text above when `device` exists but this user may not read
// and write it; empty otherwise (a missing device is normal for a COM number not in use).
std::string PortPermissionProblem(const std::string& device);
