#pragma once
// The serial devices present on this machine, so that the port setup can offer them for a COM
// number: the stable names of USB adapters (/dev/serial/by-id/*), USB serial and modem devices
// (/dev/ttyUSB*, /dev/ttyACM*) and the on-board ports (/dev/ttyS*) that have a UART behind them
// (the kernel makes many ttyS nodes whether or not there is hardware).

#include <string>
#include <vector>

std::vector<std::string> ListSerialDevices();
