#include "editor/EditBox.h"

namespace {

// Control ids of in-place editors count on from 1001 for every list of the program.
int g_nNextEditorId = 1001;

} // namespace

void CEditBox::Create(const CellRect& rect) {
    m_nId = g_nNextEditorId++;
    m_host.CreateEditor(rect, m_nId);
}

void CEditBox::OnKillFocus() {
    m_host.HideEditor();
}
