#pragma once
// A list of text cells in rows and columns, edited in place: one CEditBox is laid over the
// current cell; a click, Tab, Shift+Tab, Up and Down move it, and moving past the last row
// grows the list by a row that continues the last one. The control knows nothing of sweep
// segments; its owner fills it, reads the cells back and uses the modified flag to know
// whether the rows have to be taken again.
//
// m_nRowCount and m_nMaxCol are the control's own bookkeeping beside the items of the list
// underneath: they grow through SetCellText and InsertRowAfter, m_nRowCount shrinks only
// through DeleteRow, and removing all items leaves both as they were. Navigation wraps and
// grows by these two numbers, not by the item count.

#include "editor/EditBox.h"
#include "editor/EditListHost.h"

#include <functional>
#include <memory>
#include <string>

class CEditListCtrl {
public:
    enum class Key { Tab, Up, Down };

    explicit CEditListCtrl(EditListHost& host) : m_host(host) {}
    ~CEditListCtrl();
    CEditListCtrl(const CEditListCtrl&) = delete;
    CEditListCtrl& operator=(const CEditListCtrl&) = delete;

    // --- What the owner calls ----------------------------------------------------------------
    void SetCellText(int row, int col, const std::string& text);
    int IsModified() const { return m_bModified; }
    void SetModified(int modified) { m_bModified = modified; }
    // Takes the editor's text into its cell, trimmed, when the user changed it.
    void CommitEdit();
    void DeleteRow(int row);
    // Inserts a row after `row` that starts where `row` ends: its first cell gets the text of
    // column 1, the other columns are copied.
    void InsertRowAfter(int row);

    // --- Messages of the list and its editor -------------------------------------------------
    // Key down in the list or its editor; true when the key was taken (Tab, Shift+Tab, Up,
    // Down), false for every other key, which takes the ordinary path.
    bool PreTranslateKeyDown(Key key, bool shift);
    // A click on cell (row, col); -1 for a click outside the cells.
    void OnClick(int row, int col);
    void OnColumnClick() { HideEditor(); }
    void OnBeginTrack() { HideEditor(); }
    // The list scrolled, by the user or by the control itself.
    void OnScroll() { HideEditor(); }
    // The list itself gains or loses the focus.
    void OnSetFocus();
    void OnKillFocus();
    // The editor loses the focus.
    void OnEditorKillFocus();

    void BeginEdit();
    bool HasEditor() const { return m_pEditBox != nullptr; }

    // --- Guards the owner may set (not part of the classic control) -------------------------
    // Checks a cell's new text before CommitEdit stores it; false refuses the text, the cell
    // keeps the text it had and the editor shows it again. The owner tells the user why.
    std::function<bool(int row, int col, const std::string& text)> m_pfnAcceptText;
    // Most rows the owner can take (0: no limit). A row that would go beyond it is not added;
    // m_pfnRowLimit is called instead.
    int m_nMaxRows = 0;
    std::function<void()> m_pfnRowLimit;
    // Called after a commit (taken or refused) and after a row was inserted or deleted.
    std::function<void()> m_pfnChanged;

    int m_nRow = 0;
    int m_nCol = 0;
    int m_nRowsPerPage = 0;
    int m_nMaxCol = 0;
    int m_nRowCount = 0;
    int m_bModified = 0;

private:
    void HideEditor();
    void EnsureRowVisible();
    void ScrollUpIfHidden();
    void ScrollDownIfHidden();
    bool StartsAboveView(const CellRect& cell) const;
    bool EndsBelowView(const CellRect& cell) const;
    // InsertRowAfter with the owner's row limit; false when the limit refused the row.
    bool GrowAfter(int row);
    void Changed();

    EditListHost& m_host;
    std::unique_ptr<CEditBox> m_pEditBox;
    bool m_bCommitting = false;
};
