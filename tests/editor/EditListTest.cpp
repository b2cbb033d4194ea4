// The editable list: navigation, growth, commit rules and the row bookkeeping, on a table of
// strings standing in for the list control.

#include "FakeListHost.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh host and list, and they refer to each other: the list calls the host for
// cells and the editor, and the host calls the list back when it scrolls.
class EditList : public ::testing::Test {
protected:
    // Without this back pointer ScrollLine would tell nobody, and the scrolling test would find
    // the editor still open.
    EditList() { m_host.m_pList = &m_list; }

    // Fills the list as its owner does: the first cell through the list underneath, the
    // others through SetCellText.
    void Fill(const std::vector<std::vector<std::string>>& rows) {
        // InsertItem goes straight to the host, which does not notify the list, so m_nRowCount and
        // m_nMaxCol come from the SetCellText calls. Every row must have at least three strings,
        // as the indexes are not checked.
        for (size_t r = 0; r < rows.size(); ++r) {
            const int row = static_cast<int>(r);
            m_host.InsertItem(row, rows[r][0], row);
            m_list.SetCellText(row, 1, rows[r][1]);
            m_list.SetCellText(row, 2, rows[r][2]);
        }
        m_list.m_nRowsPerPage = m_host.GetCountPerPage();
    }
    bool Key(CEditListCtrl::Key key, bool shift = false) {
        return m_list.PreTranslateKeyDown(key, shift);
    }

    // Must stay declared before m_list, which is constructed with a reference to it.
    FakeListHost m_host;
    CEditListCtrl m_list{m_host};
};

using K = CEditListCtrl::Key;

TEST_F(EditList, TabFromTheLastCellGrowsARowThatContinuesTheLast) {
    Fill({{"-40.00", "-30.00", "2.00"}, {"-30.00", "-20.00", "1.00"}});
    // (1, 2) is the last cell of the last row, the one place where Tab has no next cell and must
    // add a row.
    m_list.OnClick(1, 2);
    EXPECT_EQ(m_host.m_strEditorText, "1.00");
    EXPECT_TRUE(Key(K::Tab));
    // The new row takes the previous row's end, -20.00, for both its first and its second cell,
    // and copies the step 1.00.
    EXPECT_EQ(m_host.Rows(), (std::vector<std::string>{"-40.00|-30.00|2.00", "-30.00|-20.00|1.00",
                                                       "-20.00|-20.00|1.00"}));
    EXPECT_EQ(m_list.m_nRowCount, 3);
    EXPECT_EQ(m_list.m_nRow, 2);
    EXPECT_EQ(m_list.m_nCol, 0);
    // The new row's first cell is open and shows where the previous row ended.
    EXPECT_TRUE(m_host.m_bEditorVisible);
    EXPECT_EQ(m_host.m_strEditorText, "-20.00");
    // Nothing was typed, so this 1 comes from adding the row alone.
    EXPECT_EQ(m_list.IsModified(), 1);
    // Down on the last row grows it too; Tab in the middle of a row only moves on.
    Key(K::Down);
    EXPECT_EQ(m_list.m_nRowCount, 4);
    EXPECT_EQ(m_list.m_nRow, 3);
    Key(K::Tab);
    EXPECT_EQ(m_list.m_nRowCount, 4);
    EXPECT_EQ(m_list.m_nCol, 1);
}

TEST_F(EditList, BackwardMovesStopAtTheFirstCell) {
    Fill({{"1", "2", "3"}, {"4", "5", "6"}});
    struct Case {
        int row, col;
        K key;
        bool shift;
        int toRow, toCol;
    };
    const Case cases[] = {
        {0, 0, K::Tab, true, 0, 0}, // Shift+Tab on (0, 0) stays
        {1, 0, K::Tab, true, 0, 2}, // to the last column of the row above
        {1, 2, K::Tab, true, 1, 1}, {0, 1, K::Up, false, 0, 1}, // Up on row 0 stays
        {1, 1, K::Up, false, 0, 1},
    };
    for (const Case& c : cases) {
        // The click sets the starting cell anew, so no case depends on where the one before ended.
        m_list.OnClick(c.row, c.col);
        Key(c.key, c.shift);
        EXPECT_EQ(m_list.m_nRow, c.toRow) << c.row << "," << c.col;
        EXPECT_EQ(m_list.m_nCol, c.toCol) << c.row << "," << c.col;
        // The six cells hold different texts, so this also shows which cell was opened: from (1,
        // 0) Shift+Tab must show "3".
        EXPECT_EQ(m_host.m_strEditorText, m_host.GetItemText(c.toRow, c.toCol));
    }
    EXPECT_EQ(m_list.m_nRowCount, 2);
    EXPECT_EQ(m_list.IsModified(), 0);
}

TEST_F(EditList, OnlyTypedTextIsCommittedAndItIsTrimmed) {
    Fill({{"1.00", "2.00", "3.00"}});
    m_list.OnSetFocus(); // the list gains the focus: cell (0, 0)
    // Going to (0, 1) and back loads the editor twice. SetEditorText clears the modified flag each
    // time, so the focus loss below finds nothing to commit.
    Key(K::Tab);
    Key(K::Tab, true);
    m_list.OnEditorKillFocus();
    EXPECT_EQ(m_list.IsModified(), 0);
    EXPECT_EQ(m_host.Rows()[0], "1.00|2.00|3.00");

    m_list.OnClick(0, 1);
    m_host.Type(" 12.5 ");
    // The commit goes to the cell being left, (0, 1), before the editor moves on to (0, 2). That
    // is why the "7" typed next replaces 3.00.
    Key(K::Tab);
    EXPECT_EQ(m_host.Rows()[0], "1.00|12.5|3.00");
    EXPECT_EQ(m_list.IsModified(), 1);
    // Losing the focus commits too, and hides the editor.
    m_host.Type("7");
    m_list.OnEditorKillFocus();
    EXPECT_EQ(m_host.Rows()[0], "1.00|12.5|7");
    EXPECT_FALSE(m_host.m_bEditorVisible);
}

TEST_F(EditList, TextRefusedByTheOwnerLeavesTheCellAsItWas) {
    Fill({{"1.00", "2.00", "3.00"}});
    std::vector<std::string> refused;
    // Asked with row, column and text before a typed text is stored; false drops the text. Row and
    // column are ignored here.
    m_list.m_pfnAcceptText = [&](int, int, const std::string& text) {
        if (text == "abc") {
            refused.push_back(text);
            return false;
        }
        return true;
    };
    m_list.OnClick(0, 1);
    m_host.Type("abc");
    Key(K::Tab);
    // Exactly one entry: a single Tab must not ask the owner twice about the same text.
    EXPECT_EQ(refused, std::vector<std::string>{"abc"});
    EXPECT_EQ(m_host.Rows()[0], "1.00|2.00|3.00");
    EXPECT_EQ(m_list.IsModified(), 0);
}

TEST_F(EditList, DeleteRowKeepsTheLastRowAndInsertCountsOnce) {
    Fill({{"-30.00", "-20.00", "1.00"}});
    // The only row cannot be deleted, and the refused attempt must not mark the list as modified.
    m_list.DeleteRow(0);
    EXPECT_EQ(m_host.Rows().size(), 1u);
    EXPECT_EQ(m_list.IsModified(), 0);

    m_list.InsertRowAfter(0);
    EXPECT_EQ(m_host.Rows()[1], "-20.00|-20.00|1.00");
    EXPECT_EQ(m_list.m_nRowCount, 2);
    // Inserting has changed the flag, so it is cleared to let the check below measure the deletion
    // alone.
    m_list.SetModified(0);
    // Opens the editor in the row about to go, so that the deletion has an editor to hide.
    m_list.OnClick(1, 0);
    m_list.DeleteRow(1);
    EXPECT_EQ(m_host.Rows().size(), 1u);
    EXPECT_EQ(m_list.m_nRowCount, 1);
    EXPECT_EQ(m_list.IsModified(), 1);
    EXPECT_FALSE(m_host.m_bEditorVisible);
    EXPECT_EQ(m_list.m_nRow, 1); // left as it was: one past the end
}

TEST_F(EditList, BookkeepingSurvivesRemovingAllItems) {
    Fill({{"1", "2", "3"}, {"4", "5", "6"}});
    // Called on the host, behind the list's back: the host is now empty while the list keeps its
    // own counts.
    m_host.DeleteAllItems();
    EXPECT_EQ(m_list.m_nRowCount, 2);
    EXPECT_EQ(m_list.m_nMaxCol, 2);
}

TEST_F(EditList, ScrollingOrAHeaderClickHidesTheEditorAndKeepsTheTypedText) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 10; ++i) {
        rows.push_back({std::to_string(i), "x", "y"});
    }
    Fill(rows);
    m_list.OnClick(1, 1);
    m_host.Type("42");
    // With ten rows and five per page the top can move from 0 to 1. The host then calls OnScroll,
    // which hides the editor.
    m_host.ScrollLine(+1);
    EXPECT_FALSE(m_host.m_bEditorVisible);
    // The cell is read only after the focus loss, so the test accepts a commit at either the
    // scroll or the focus loss.
    m_list.OnEditorKillFocus();
    EXPECT_EQ(m_host.GetItemText(1, 1), "42");

    m_list.OnClick(2, 2);
    m_host.Type("43");
    m_list.OnColumnClick();
    EXPECT_FALSE(m_host.m_bEditorVisible);
    // Here it is the list that loses the focus, not the editor as above.
    m_list.OnKillFocus();
    EXPECT_EQ(m_host.GetItemText(2, 2), "43");
}

TEST_F(EditList, MovingDownKeepsTheCurrentRowInView) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 12; ++i) {
        rows.push_back({std::to_string(i), "x", "y"});
    }
    Fill(rows);
    m_list.OnClick(0, 0);
    // Eleven steps lead from row 0 to row 11, the last one. A twelfth would add a row and break
    // the count checked at the end.
    for (int i = 0; i < 11; ++i) {
        Key(K::Down);
        CellRect rect;
        ASSERT_TRUE(m_host.GetCellRect(m_list.m_nRow, 0, rect));
        // A cell's bottom equals the top of the next row, so the last pixel row of the cell is
        // bottom - 1.
        EXPECT_TRUE(m_host.GetViewRect().Contains(rect.left, rect.bottom - 1))
            << "row " << m_list.m_nRow;
        EXPECT_TRUE(m_host.m_bEditorVisible);
        // Fails if the editor is placed before the list scrolls: it would then sit a row height
        // away from its cell.
        EXPECT_EQ(m_host.m_editorRect.top, rect.top);
    }
    for (int i = 0; i < 11; ++i) {
        Key(K::Up);
    }
    EXPECT_EQ(m_host.GetTopIndex(), 0);
    EXPECT_EQ(m_list.m_nRowCount, 12);
}

TEST_F(EditList, ARowBeyondTheOwnersLimitIsRefused) {
    Fill({{"1", "2", "3"}, {"2", "3", "1"}});
    int refusals = 0;
    // Equal to the rows already there, so the next attempt to add one is refused.
    m_list.m_nMaxRows = 2;
    m_list.m_pfnRowLimit = [&] { ++refusals; };
    m_list.OnClick(1, 2);
    Key(K::Tab);
    EXPECT_EQ(m_list.m_nRow, 1);
    EXPECT_EQ(m_list.m_nCol, 2);
    Key(K::Down);
    m_list.InsertRowAfter(0);
    // One refusal each for Tab on the last cell, Down on the last row and InsertRowAfter.
    EXPECT_EQ(refusals, 3);
    EXPECT_EQ(m_host.Rows().size(), 2u);
    EXPECT_EQ(m_list.m_nRowCount, 2);
}

TEST_F(EditList, EditorsNumberFromASharedCounter) {
    Fill({{"1", "2", "3"}});
    m_list.OnClick(0, 0);
    FakeListHost other;
    CEditListCtrl second(other);
    other.InsertItem(0, "a", 0);
    second.OnSetFocus();
    // Only a lower bound, since lists in earlier tests of the same process may already have taken
    // numbers.
    EXPECT_GE(m_host.m_nEditorId, 1001);
    // Two lists on two hosts get consecutive numbers, so no other editor may be created between
    // the two openings.
    EXPECT_EQ(other.m_nEditorId, m_host.m_nEditorId + 1);
}

} // namespace
