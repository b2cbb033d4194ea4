#include "editor/ChildFrame.h"

#include "editor/MainFrame.h"

bool CChildFrame::OnClose() {
    if (!m_view.TakePendingInput()) {
        return false; // a field was refused; the window stays so the user can correct it
    }
    if (!m_document.IsModified()) {
        return true;
    }
    switch (m_ui.MessageBox("Save changes to " + m_document.GetTitle() + "?", CMainFrame::kTitle,
                            MessageButtons::YesNoCancel, MessageKind::Question)) {
    case IDYES:
        m_view.OnFileSave();
        return !m_document.IsModified();
    case IDNO:
        return true;
    default:
        return false;
    }
}
