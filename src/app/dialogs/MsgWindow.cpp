/*
 * Keeps a copy of the note's text and passes it to the window it owns, which must not be null.
 */
#include "dialogs/MsgWindow.h"

#include <utility>

CMsgWindow::CMsgWindow(std::unique_ptr<MsgWindowControls> window, const std::string& text)
    : m_strText(text), m_pWindow(std::move(window)) {
    m_pWindow->SetText(m_strText);
}

CMsgWindow::~CMsgWindow() = default;

void CMsgWindow::SetText(const std::string& text) {
    m_strText = m_pWindow->GetText();
    m_strText = text;
    m_pWindow->SetText(m_strText);
}
