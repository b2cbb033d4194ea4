#pragma once
// The in-place edit control of the editable list: one edit window laid over the current cell.
// It has no state of its own; its window exists from the list's first BeginEdit on.

#include "editor/EditListHost.h"

#include <string>

class CEditListCtrl;

class CEditBox {
public:
    CEditBox(CEditListCtrl& list, EditListHost& host) : m_list(list), m_host(host) {}

    // Creates the window over `rect` as a child of the list, with the next control id.
    void Create(const CellRect& rect);
    int GetDlgCtrlID() const { return m_nId; }

    // Losing the focus: the editor hides itself and tells its list, which commits.
    void OnKillFocus();

private:
    CEditListCtrl& m_list;
    EditListHost& m_host;
    int m_nId = 0;
};
