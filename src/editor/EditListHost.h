#pragma once
// What the editable list (CEditListCtrl) needs of the list control it sits on and of its
// in-place edit control. The Qt list widget implements it; the tests implement it with a
// table of strings.
//
// Rectangles are in the coordinates of the list's visible area (its viewport); right and
// bottom are exclusive. Rows and columns count from 0.

#include <string>

struct CellRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    // A point lies inside when it is at or right of the left edge and left of the right edge,
    // at or below the top and above the bottom.
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

class EditListHost {
public:
    virtual ~EditListHost() = default;

    // --- The list control underneath -------------------------------------------------------
    // A centred column with its heading and width in pixels.
    virtual void InsertColumn(int col, const std::string& heading, int width) = 0;
    virtual void SetRowHeight(int pixels) = 0;
    virtual int GetItemCount() const = 0;
    // Inserts an item at `row` (at the end when row is past it) with the first cell's text.
    virtual void InsertItem(int row, const std::string& text, int data) = 0;
    virtual void DeleteItem(int row) = 0;
    virtual void DeleteAllItems() = 0;
    // An item that does not exist gives "" and takes no text.
    virtual std::string GetItemText(int row, int col) const = 0;
    virtual void SetItemText(int row, int col, const std::string& text) = 0;
    // Gives `row` the focused state and takes away its selected state.
    virtual void SetFocusedRow(int row) = 0;
    // The label rectangle of a cell; false when there is no such cell.
    virtual bool GetCellRect(int row, int col, CellRect& rect) const = 0;
    // The visible area of the list.
    virtual CellRect GetViewRect() const = 0;
    virtual int GetTopIndex() const = 0;
    virtual int GetCountPerPage() const = 0;
    // Scrolls one line up (-1) or down (+1) as the list's own scroll message does; the list
    // reports the scroll back through CEditListCtrl::OnScroll.
    virtual void ScrollLine(int direction) = 0;
    virtual void EnsureVisible(int row) = 0;

    // --- The in-place edit control ---------------------------------------------------------
    // Creates the editor's window over `rect` with the control id `id` and shows it.
    virtual void CreateEditor(const CellRect& rect, int id) = 0;
    // Moves and sizes the existing editor to `rect` and shows it.
    virtual void MoveEditor(const CellRect& rect) = 0;
    virtual void HideEditor() = 0;
    virtual bool IsEditorVisible() const = 0;
    // Replaces the editor's text; this clears its user-modified state.
    virtual void SetEditorText(const std::string& text) = 0;
    virtual std::string GetEditorText() const = 0;
    // True when the user changed the text since it was last set.
    virtual bool IsEditorModified() const = 0;
    // Selects the whole text, scrolls the caret into view and gives the editor the focus.
    virtual void SelectAllAndFocusEditor() = 0;
};
