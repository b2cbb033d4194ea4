/*
 * Keeps rows, scroll position and editor state in plain public members, so that a test can drive
 * CEditListCtrl without a window and read the outcome directly. The list under test calls the
 * overrides; the test calls Type and Rows and inspects the members. Type marks the editor's text
 * as modified and SetEditorText clears the mark, which is how typed text is told from loaded text.
 * ScrollLine reports back through m_pList, which has to be set for the list to hear of it.
 */
#pragma once
// The list control and its in-place editor as a table of strings, with a viewport of
// m_nPerPage rows of 22 pixels and columns of 62 pixels, and one scroll position.

#include "editor/EditListCtrl.h"
#include "editor/EditListHost.h"

#include <string>
#include <vector>

class FakeListHost : public EditListHost {
public:
    static constexpr int kRowHeight = 22;
    static constexpr int kColWidth = 62;
    static constexpr int kColumns = 3;

    CEditListCtrl* m_pList = nullptr; // told about scrolls, as the list's own messages do

    // InsertItem gives each row exactly kColumns strings, and Rows relies on that when it joins
    // three of them.
    std::vector<std::vector<std::string>> m_rows;
    std::vector<std::string> m_headings;
    std::vector<int> m_widths;
    int m_nRowHeight = kRowHeight;
    int m_nTop = 0;
    int m_nPerPage = 5;
    int m_nFocused = -1;

    bool m_bEditorExists = false;
    int m_nEditorId = 0;
    bool m_bEditorVisible = false;
    CellRect m_editorRect;
    std::string m_strEditorText;
    bool m_bEditorModified = false;
    bool m_bEditorFocused = false;

    // The user types into the editor.
    void Type(const std::string& text) {
        m_strEditorText = text;
        m_bEditorModified = true;
    }
    // Rows as the list shows them, one string per row ("a|b|c").
    std::vector<std::string> Rows() const {
        std::vector<std::string> out;
        for (const auto& row : m_rows) {
            out.push_back(row[0] + "|" + row[1] + "|" + row[2]);
        }
        return out;
    }

    void InsertColumn(int col, const std::string& heading, int width) override {
        m_headings.insert(m_headings.begin() + col, heading);
        m_widths.insert(m_widths.begin() + col, width);
    }
    void SetRowHeight(int pixels) override { m_nRowHeight = pixels; }
    int GetItemCount() const override { return static_cast<int>(m_rows.size()); }
    void InsertItem(int row, const std::string& text, int) override {
        // Out-of-range positions are clamped rather than refused: row 9 in a list of two rows is
        // appended as row 2.
        row = std::min(std::max(row, 0), GetItemCount());
        m_rows.insert(m_rows.begin() + row, std::vector<std::string>{text, "", ""});
    }
    void DeleteItem(int row) override {
        if (Exists(row)) {
            m_rows.erase(m_rows.begin() + row);
        }
    }
    void DeleteAllItems() override {
        m_rows.clear();
        // Otherwise rows added later would get rectangles above the view.
        m_nTop = 0;
    }
    std::string GetItemText(int row, int col) const override {
        return Exists(row) && col >= 0 && col < kColumns
                   ? m_rows[static_cast<size_t>(row)][static_cast<size_t>(col)]
                   : "";
    }
    void SetItemText(int row, int col, const std::string& text) override {
        if (Exists(row) && col >= 0 && col < kColumns) {
            m_rows[static_cast<size_t>(row)][static_cast<size_t>(col)] = text;
        }
    }
    void SetFocusedRow(int row) override { m_nFocused = row; }
    bool GetCellRect(int row, int col, CellRect& rect) const override {
        if (!Exists(row) || col < 0 || col >= kColumns) {
            return false;
        }
        // Relative to the view, and given for scrolled-out rows too: with m_nTop at 2, row 0 spans
        // -44 to -22. A true result therefore does not mean the cell can be seen.
        rect = CellRect{col * kColWidth, (row - m_nTop) * kRowHeight, (col + 1) * kColWidth,
                        (row - m_nTop + 1) * kRowHeight};
        return true;
    }
    CellRect GetViewRect() const override {
        return CellRect{0, 0, kColumns * kColWidth, m_nPerPage * kRowHeight};
    }
    int GetTopIndex() const override { return m_nTop; }
    int GetCountPerPage() const override { return m_nPerPage; }
    void ScrollLine(int direction) override {
        // Stops with the last page full: 12 rows at 5 per page give 7, and 3 rows give 0 instead
        // of -2.
        const int maxTop = std::max(0, GetItemCount() - m_nPerPage);
        const int top = std::min(std::max(m_nTop + direction, 0), maxTop);
        if (top != m_nTop) {
            m_nTop = top;
        }
        // The list is told even when the top did not move, for instance at either end.
        if (m_pList) {
            m_pList->OnScroll();
        }
    }
    void EnsureVisible(int row) override {
        if (row < m_nTop) {
            m_nTop = row;
        } else if (row >= m_nTop + m_nPerPage) {
            // Scrolls just far enough to make the row the last in view: row 7 at 5 per page gives
            // top 3, showing rows 3 to 7. Unlike ScrollLine, this does not call OnScroll.
            m_nTop = row - m_nPerPage + 1;
        }
    }
    void CreateEditor(const CellRect& rect, int id) override {
        m_bEditorExists = true;
        m_nEditorId = id;
        MoveEditor(rect);
    }
    void MoveEditor(const CellRect& rect) override {
        m_editorRect = rect;
        m_bEditorVisible = true;
    }
    void HideEditor() override {
        // Text and modified flag stay as they are, so a focus loss that follows the hiding can
        // still commit what was typed.
        m_bEditorVisible = false;
        m_bEditorFocused = false;
    }
    bool IsEditorVisible() const override { return m_bEditorVisible; }
    void SetEditorText(const std::string& text) override {
        m_strEditorText = text;
        m_bEditorModified = false;
    }
    std::string GetEditorText() const override { return m_strEditorText; }
    bool IsEditorModified() const override { return m_bEditorModified; }
    void SelectAllAndFocusEditor() override { m_bEditorFocused = true; }

private:
    // Checked before the casts to size_t, where a row of -1 would become a huge index.
    bool Exists(int row) const { return row >= 0 && row < GetItemCount(); }
};
