#pragma once
// The in-place edit control of the editable list: one edit window laid over the current cell.
// It has no state of its own; its window exists from the list's first BeginEdit on. It knows
// only the host's controls (EditListHost); the list that owns it acts on what it reports.

#include "editor/EditListHost.h"

#include <string>

class CEditBox {
public:
    explicit CEditBox(EditListHost& host) : m_host(host) {}

    // Creates the window over `rect` as a child of the list, with the next control id.
    void Create(const CellRect& rect);
    int GetDlgCtrlID() const { return m_nId; }

    // Losing the focus: the editor hides itself (its list commits afterwards).
    void OnKillFocus();

private:
    EditListHost& m_host;
    int m_nId = 0;
};
