#pragma once
// The program's one link and one instrument, and the port values of the connection. They live
// in the program's context (context/ProgramContext.h) beside the CommContext they are made with.
//
// CreateCommObjects makes both anew from the settings file's "Communication" section:
//   Port (default 0: automatic port search), PortUsed (default 0), Baud (9600),
//   Timeout (5000 ms), Retries (3; with Port 0 the retry limit is 1).
// The port opened is Port, else PortUsed, else 1; it is written back as PortUsed. The link
// creates its port through the context's port factory, so tests can put the whole stack over
// the simulator.

#include "comm/CommContext.h"
#include "comm/Instrument.h"
#include "comm/SerialLink.h"
#include "platform/Messages.h"

#include <memory>

struct CommObjects {
    int m_nPort = 0;     // the configured port; 0 means automatic search
    int m_nPortUsed = 0; // the port in use or last tried
    std::unique_ptr<CSerialLink> m_pLink;
    std::unique_ptr<CInstrument> m_pInstrument;
};

// Makes the link and the instrument anew with `owner` receiving their messages.
void CreateCommObjects(CommContext& comm, CommObjects& objects, WindowHandle owner);

// Releases the instrument and the link (which closes the port and its thread); the port
// values stay. The program calls it at the end; tests call it between cases.
void DestroyCommObjects(CommObjects& objects);
