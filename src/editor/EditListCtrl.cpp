#include "editor/EditListCtrl.h"

#include "platform/Text.h"

#include <algorithm>

namespace {

// The editor shows at most 63 characters of a cell.
constexpr std::size_t kMaxEditText = 63;

} // namespace

CEditListCtrl::~CEditListCtrl() = default;

// The corners of a cell are compared with the list's window, which takes in its header above
// and its frame below the rows: a row just below the view has its top-left corner inside that
// window, and one just above has its bottom-right corner inside. So the corner rules come down
// to: scroll up when the cell starts above the rows shown, down when it ends below them.
bool CEditListCtrl::StartsAboveView(const CellRect& cell) const {
    return cell.top < m_host.GetViewRect().top;
}

bool CEditListCtrl::EndsBelowView(const CellRect& cell) const {
    return cell.bottom > m_host.GetViewRect().bottom;
}

void CEditListCtrl::SetCellText(int row, int col, const std::string& text) {
    m_nMaxCol = std::max(m_nMaxCol, col);
    m_nRowCount = std::max(m_nRowCount, row + 1);
    m_host.SetItemText(row, col, text);
}

void CEditListCtrl::BeginEdit() {
    CellRect rect;
    if (!m_host.GetCellRect(m_nRow, m_nCol, rect)) {
        // No such cell (a list without rows): there is nothing to edit.
        HideEditor();
        return;
    }
    m_host.SetFocusedRow(m_nRow);
    std::string text = m_host.GetItemText(m_nRow, m_nCol);
    if (text.size() > kMaxEditText) {
        text.resize(kMaxEditText);
    }
    if (!m_pEditBox) {
        m_pEditBox = std::make_unique<CEditBox>(m_host);
        m_pEditBox->Create(rect);
    } else {
        m_host.MoveEditor(rect);
    }
    // Setting the text clears the editor's modified state: a cell only visited is never
    // committed.
    m_host.SetEditorText(text);
    m_host.SelectAllAndFocusEditor();
}

void CEditListCtrl::CommitEdit() {
    if (!m_pEditBox || !m_host.IsEditorModified() || m_bCommitting) {
        return;
    }
    m_bCommitting = true;
    const std::string text(Trim(m_host.GetEditorText()));
    if (m_pfnAcceptText && !m_pfnAcceptText(m_nRow, m_nCol, text)) {
        // Refused: the cell keeps its text, and the editor shows it again (which also clears
        // its modified state, so the next commit does not ask a second time).
        m_host.SetEditorText(m_host.GetItemText(m_nRow, m_nCol));
    } else {
        SetCellText(m_nRow, m_nCol, text);
        m_bModified = 1;
        // The editor keeps the committed text but no longer counts it as a change of the
        // user's, so a later commit of the same cell does not mark the list again.
        m_host.SetEditorText(text);
    }
    m_bCommitting = false;
    Changed();
}

void CEditListCtrl::Changed() {
    if (m_pfnChanged) {
        m_pfnChanged();
    }
}

bool CEditListCtrl::GrowAfter(int row) {
    if (m_nMaxRows > 0 && m_nRowCount >= m_nMaxRows) {
        if (m_pfnRowLimit) {
            m_pfnRowLimit();
        }
        return false;
    }
    InsertRowAfter(row);
    return true;
}

void CEditListCtrl::InsertRowAfter(int row) {
    if (m_nMaxRows > 0 && m_nRowCount >= m_nMaxRows) {
        if (m_pfnRowLimit) {
            m_pfnRowLimit();
        }
        return;
    }
    const int countBefore = m_nRowCount;
    // The new row starts where the given one ends.
    m_host.InsertItem(row + 1, m_host.GetItemText(row, 1), row + 1);
    for (int col = 1; col <= m_nMaxCol; ++col) {
        SetCellText(row + 1, col, m_host.GetItemText(row, col));
    }
    if (m_nRowCount == countBefore) {
        ++m_nRowCount;
    }
    m_bModified = 1;
    Changed();
}

void CEditListCtrl::DeleteRow(int row) {
    HideEditor();
    if (m_nRowCount > 1) {
        m_host.DeleteItem(row);
        --m_nRowCount;
        m_bModified = 1;
        Changed();
    }
}

bool CEditListCtrl::PreTranslateKeyDown(Key key, bool shift) {
    if (m_nRowCount == 0) {
        return true; // no cell to move to; the owner adds the first row
    }
    switch (key) {
    case Key::Tab:
        CommitEdit();
        if (!shift) {
            ++m_nCol;
            if (m_nCol > m_nMaxCol) {
                if (m_nRow == m_nRowCount - 1 && !GrowAfter(m_nRow)) {
                    m_nCol = m_nMaxCol; // the table is full: stay on the last cell
                    break;
                }
                m_nCol = 0;
                ++m_nRow;
                ScrollDownIfHidden();
            }
        } else {
            --m_nCol;
            if (m_nCol < 0) {
                --m_nRow;
                m_nCol = m_nMaxCol;
                if (m_nRow < 0) {
                    m_nRow = 0;
                    m_nCol = 0;
                }
            }
        }
        break;
    case Key::Down:
        CommitEdit();
        if (m_nRow == m_nRowCount - 1 && !GrowAfter(m_nRow)) {
            break;
        }
        ++m_nRow;
        break;
    case Key::Up:
        CommitEdit();
        if (m_nRow > 0) {
            --m_nRow;
        }
        break;
    }
    EnsureRowVisible();
    ScrollUpIfHidden();
    ScrollDownIfHidden();
    BeginEdit();
    return true;
}

void CEditListCtrl::OnClick(int row, int col) {
    if (row == -1 || col == -1) {
        return;
    }
    CellRect rect;
    if (m_host.GetCellRect(row, col, rect)) {
        if (EndsBelowView(rect)) {
            m_host.ScrollLine(+1);
        }
        if (StartsAboveView(rect)) {
            m_host.ScrollLine(-1);
        }
    }
    m_nRow = row;
    m_nCol = col;
    BeginEdit();
}

void CEditListCtrl::OnSetFocus() {
    m_nRow = 0;
    m_nCol = 0;
    BeginEdit();
}

void CEditListCtrl::OnKillFocus() {
    if (m_pEditBox) {
        CommitEdit();
    }
}

void CEditListCtrl::OnEditorKillFocus() {
    if (m_pEditBox) {
        // The editor hides itself first, then the list commits what it held.
        m_pEditBox->OnKillFocus();
        OnKillFocus();
    }
}

void CEditListCtrl::HideEditor() {
    if (m_pEditBox && m_host.IsEditorVisible()) {
        m_host.HideEditor();
    }
}

void CEditListCtrl::EnsureRowVisible() {
    const int top = m_host.GetTopIndex();
    if (top - 1 < m_nRow && m_nRow < top + m_nRowsPerPage + 1) {
        return;
    }
    if (m_nRow < top) {
        for (int i = 0; i < top - m_nRow; ++i) {
            m_host.ScrollLine(-1);
        }
    } else if (m_nRow > top + m_nRowsPerPage) {
        for (int i = 0; i < m_nRow - top; ++i) {
            m_host.ScrollLine(+1);
        }
    }
}

void CEditListCtrl::ScrollUpIfHidden() {
    CellRect rect;
    if (!m_pEditBox || !m_host.GetCellRect(m_nRow, m_nCol, rect)) {
        return;
    }
    if (StartsAboveView(rect)) {
        m_host.ScrollLine(-1);
    }
}

void CEditListCtrl::ScrollDownIfHidden() {
    CellRect rect;
    if (!m_pEditBox || !m_host.GetCellRect(m_nRow, m_nCol, rect)) {
        return;
    }
    if (EndsBelowView(rect)) {
        m_host.ScrollLine(+1);
    }
}
