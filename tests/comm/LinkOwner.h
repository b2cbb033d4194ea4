#pragma once
// The window that owns a connection in the tests: passes driver events to the link, as the
// dialogs do, and records every link result and driver event it receives.

#include "comm/CommTransport.h"
#include "comm/SerialLink.h"
#include "platform/Messages.h"

#include <functional>
#include <vector>

class LinkOwner {
public:
    explicit LinkOwner(EventLoop& loop)
        : m_window(loop, [this](unsigned message, WPARAM wParam, LPARAM) {
              if (message == WM_COMM_EVENT) {
                  m_events.push_back(static_cast<unsigned>(wParam));
                  if (m_pLink != nullptr) {
                      m_pLink->OnCommEvent(static_cast<unsigned>(wParam));
                  }
              } else if (message == WM_LINK_RESULT) {
                  m_results.push_back(static_cast<unsigned>(wParam));
                  if (m_onResult) {
                      m_onResult(static_cast<unsigned>(wParam));
                  }
              }
          }) {}

    WindowHandle Handle() const { return m_window.Handle(); }

    CSerialLink* m_pLink = nullptr;
    std::vector<unsigned> m_events;
    std::vector<unsigned> m_results;
    std::function<void(unsigned)> m_onResult;

private:
    MessageWindow m_window;
};
