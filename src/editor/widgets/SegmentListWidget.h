#pragma once
// The segment list of the form as a Qt table with an in-place line edit. It only hosts
// CEditListCtrl: the table's clicks, keys, focus, scrolling and header signals go to the
// logic, and the logic reaches the table and the line edit through EditListHost.

#include "editor/EditListCtrl.h"
#include "editor/EditListHost.h"

#include <QTableWidget>

class QLineEdit;

class SegmentListWidget : public QTableWidget, public EditListHost {
    Q_OBJECT

public:
    explicit SegmentListWidget(QWidget* parent = nullptr);

    // The logic this widget forwards to; set once, before the widget is used.
    void SetList(CEditListCtrl* list) { m_pList = list; }
    // The in-place editor (nullptr before the first edit).
    QLineEdit* Editor() const { return m_pEditor; }

    // --- EditListHost -------------------------------------------------------------------------
    void InsertColumn(int col, const std::string& heading, int width) override;
    void SetRowHeight(int pixels) override;
    int GetItemCount() const override { return rowCount(); }
    void InsertItem(int row, const std::string& text, int data) override;
    void DeleteItem(int row) override;
    void DeleteAllItems() override;
    std::string GetItemText(int row, int col) const override;
    void SetItemText(int row, int col, const std::string& text) override;
    void SetFocusedRow(int row) override;
    bool GetCellRect(int row, int col, CellRect& rect) const override;
    CellRect GetViewRect() const override;
    int GetTopIndex() const override;
    int GetCountPerPage() const override;
    void ScrollLine(int direction) override;
    void EnsureVisible(int row) override;
    void CreateEditor(const CellRect& rect, int id) override;
    void MoveEditor(const CellRect& rect) override;
    void HideEditor() override;
    bool IsEditorVisible() const override;
    void SetEditorText(const std::string& text) override;
    std::string GetEditorText() const override;
    bool IsEditorModified() const override;
    void SelectAllAndFocusEditor() override;

    QSize sizeHint() const override;

signals:
    // Enter in the list or its editor: the form's default button.
    void enterPressed();
    // The user typed into a cell.
    void cellTextEdited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Tab, Shift+Tab, Up and Down go to the logic; true when it took the key.
    bool ForwardKey(QKeyEvent* event);

    CEditListCtrl* m_pList = nullptr;
    QLineEdit* m_pEditor = nullptr;
    // Set while the widget moves the focus itself, so that the list's own gaining of the focus
    // (which restarts at cell (0, 0)) is not run for it.
    bool m_bMovingFocus = false;
};
