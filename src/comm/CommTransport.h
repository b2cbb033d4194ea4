#pragma once
// The byte transport under the link: what CSerialLink needs of a serial port. CCommPort is the
// real one; the simulator's in-process transport puts the link over the instrument model.
//
// A transport tells its owner window what happened by posting the driver message
// (WM_COMM_EVENT) with one of the CommEvent codes as wParam and 0 as lParam.

#include "platform/Messages.h"

#include <string>

// First parameter of WM_COMM_EVENT.
enum CommEvent : unsigned {
    COMM_TX_DONE = 0, // a write completed in full
    COMM_RX_DATA = 1, // bytes were added to the receive ring (or remain in it after a Read)
    COMM_TIMEOUT = 2, // the response timer expired
    COMM_ERROR = 3,   // an error was recorded; the port's error code says which
};

// The driver's error codes (CCommPort::GetError). Nothing shows them to the user; a failure
// reaches the link only as the time-out that follows it.
enum CommError : int {
    COMM_ERR_NONE = 0,
    COMM_ERR_PORT_IN_USE = 1,    // "Port already in use." (not set by the driver)
    COMM_ERR_NO_MODEM = 2,       // "Modem not responding." (not set by the driver)
    COMM_ERR_PORT = 3,           // "Comm port error.": device missing, in use, or not a line
    COMM_ERR_PORT_NUMBER = 4,    // "Invalid port number.": port 1 is used instead
    COMM_ERR_EVENT = 5,          // "Error creating event handle."
    COMM_ERR_THREAD_WAIT = 6,    // "Error in processing thread."
    COMM_ERR_THREAD_START = 7,   // "Error creating thread."
    COMM_ERR_READ = 8,           // "Error reading from port."
    COMM_ERR_OVERLAPPED = 9,     // "Overlapped I/O error."
    COMM_ERR_READ_ABORTED = 10,  // "Read operation aborted."
    COMM_ERR_WRITE_TIMEOUT = 11, // "Write operation timeout."
    COMM_ERR_WRITE = 12,         // "Error writing to port."
    COMM_ERR_WRITE_ABORTED = 13, // "Write operation aborted."
};

// The text that describes an error code ("" for 0 and for unknown codes).
const char* CommErrorText(int code);

class CommTransport {
public:
    virtual ~CommTransport() = default;

    // Hands `length` bytes over for transmission (a length of 0 or less: the NUL-terminated
    // text, at most 2048 bytes). Returns the number of bytes accepted, 0 when the port is not
    // open or a write is still under way. COMM_TX_DONE or COMM_ERROR follows.
    virtual int Write(const void* data, int length) = 0;

    // Copies up to n received bytes, oldest first, and returns how many. When bytes are left
    // behind, COMM_RX_DATA is posted again.
    virtual int Read(void* destination, int n) = 0;

    // One-shot response timer: COMM_TIMEOUT is posted to the owner when it expires. Starting a
    // new one does not cancel the old one, but only the latest can post.
    virtual void StartResponseTimer(unsigned milliseconds) = 0;
    virtual void StopResponseTimer() = 0;

    // Events posted and timers started from now on go to this window.
    virtual void SetOwner(WindowHandle owner) = 0;

    // Stops the transport; nothing is posted afterwards except by timers already expired.
    virtual void Close() = 0;

    // Why the device could not be opened, in words for the user (comm/PortOpenError.h);
    // empty when it is open or the transport has no device.
    virtual std::string OpenFailure() const { return {}; }
    // The error number of that failed open; 0 when it is open or there is no device.
    virtual int OpenError() const { return 0; }
};
