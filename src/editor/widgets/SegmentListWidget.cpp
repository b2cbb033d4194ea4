/*
 * Serves as the visible table for a CEditListCtrl, with one QLineEdit laid over the cell being
 * edited. Clicks, scrolling, focus changes and the navigation keys are passed on to m_pList, which
 * is told of them and answers whether a key was used; the remaining methods work on rows, cells
 * and the editor. While m_pList is null, events get Qt's usual handling. CreateEditor has to run
 * before the editor is moved, filled or focused. m_bMovingFocus marks focus changes the widget
 * makes itself, so that they are not reported as the user's.
 */
#include "SegmentListWidget.h"

#include "platform/qt/QtText.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

namespace {

// QRect's right and bottom are the last pixels inside, CellRect's the first ones outside. A QRect
// at (10, 20) sized 50 x 18 has right 59 and bottom 37 and becomes {10, 20, 60, 38}; ToQRect turns
// that back into the same 50 x 18.
CellRect ToCellRect(const QRect& r) {
    return CellRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}
QRect ToQRect(const CellRect& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

} // namespace

SegmentListWidget::SegmentListWidget(QWidget* parent) : QTableWidget(parent) {
    setObjectName("segments");
    // Qt's own cell editors stay off; editing goes through m_pEditor.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows); // full-row selection
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setAutoScroll(false);
    setTabKeyNavigation(false);
    // The vertical scroll bar then counts rows instead of pixels, so a single step in ScrollLine
    // is one row.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);

    connect(this, &QTableWidget::clicked, this, [this](const QModelIndex& index) {
        if (m_pList) {
            m_pList->OnClick(index.row(), index.column());
        }
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int) {
        if (m_pList) {
            m_pList->OnColumnClick();
        }
    });
    // Qt sends this for each change of a width, including those made by setColumnWidth, so
    // OnBeginTrack can come many times during one drag.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int, int, int) {
        if (m_pList) {
            m_pList->OnBeginTrack();
        }
    });
    auto scrolled = [this](int) {
        if (m_pList) {
            m_pList->OnScroll();
        }
    };
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
}

// Wide enough for the columns and a vertical scroll bar, high enough for the header and eight
// rows. With 20 pixel rows, a 24 pixel header and a 1 pixel frame the height is 24 + 160 + 2 =
// 186.
QSize SegmentListWidget::sizeHint() const {
    int width = frameWidth() * 2 + verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < columnCount(); ++c) {
        width += columnWidth(c);
    }
    return QSize(width, horizontalHeader()->sizeHint().height() +
                            8 * verticalHeader()->defaultSectionSize() + frameWidth() * 2);
}

void SegmentListWidget::InsertColumn(int col, const std::string& heading, int width) {
    insertColumn(col);
    auto* header = new QTableWidgetItem(ToQt(heading));
    header->setTextAlignment(Qt::AlignCenter);
    setHorizontalHeaderItem(col, header);
    setColumnWidth(col, width);
}

void SegmentListWidget::SetRowHeight(int pixels) {
    // Lowered first, because a row is not made smaller than the header's minimum. The default
    // serves rows inserted later; the loop handles those already there.
    verticalHeader()->setMinimumSectionSize(pixels);
    verticalHeader()->setDefaultSectionSize(pixels);
    for (int r = 0; r < rowCount(); ++r) {
        setRowHeight(r, pixels);
    }
}

void SegmentListWidget::InsertItem(int row, const std::string& text, int itemData) {
    // A negative row inserts at the top, one past the end appends.
    row = std::clamp(row, 0, rowCount());
    insertRow(row);
    // Each column gets an item, because SetItemText ignores a cell without one. Columns therefore
    // have to be inserted before rows. The item data sits on column 0.
    for (int c = 0; c < columnCount(); ++c) {
        auto* item = new QTableWidgetItem(c == 0 ? ToQt(text) : QString());
        item->setTextAlignment(Qt::AlignCenter);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (c == 0) {
            item->setData(Qt::UserRole, itemData);
        }
        setItem(row, c, item);
    }
}

void SegmentListWidget::DeleteItem(int row) {
    if (row >= 0 && row < rowCount()) {
        removeRow(row);
    }
}

void SegmentListWidget::DeleteAllItems() {
    // Removes the rows but keeps the columns and their headings.
    setRowCount(0);
}

std::string SegmentListWidget::GetItemText(int row, int col) const {
    const QTableWidgetItem* cell = item(row, col);
    return cell ? FromQt(cell->text()) : std::string();
}

void SegmentListWidget::SetItemText(int row, int col, const std::string& text) {
    if (QTableWidgetItem* cell = item(row, col)) {
        cell->setText(ToQt(text));
    }
}

// Makes the row current without selecting it: NoUpdate leaves the selection empty after it was
// cleared. A row out of range changes nothing.
void SegmentListWidget::SetFocusedRow(int row) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    clearSelection();
    selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::NoUpdate);
}

bool SegmentListWidget::GetCellRect(int row, int col, CellRect& rect) const {
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) {
        return false;
    }
    // In viewport coordinates, the same that the editor is placed in, so the result can go
    // straight to MoveEditor.
    rect = ToCellRect(visualRect(model()->index(row, col)));
    return true;
}

CellRect SegmentListWidget::GetViewRect() const {
    return ToCellRect(viewport()->rect());
}

int SegmentListWidget::GetTopIndex() const {
    // rowAt gives -1 when there is no row at the top, as in an empty table; that counts as 0.
    const int top = rowAt(0);
    return top < 0 ? 0 : top;
}

int SegmentListWidget::GetCountPerPage() const {
    const int height = verticalHeader()->defaultSectionSize();
    // Whole rows only: 165 pixels with rows of 20 give 8.
    return height > 0 ? viewport()->height() / height : 0;
}

void SegmentListWidget::ScrollLine(int direction) {
    verticalScrollBar()->triggerAction(direction < 0 ? QAbstractSlider::SliderSingleStepSub
                                                     : QAbstractSlider::SliderSingleStepAdd);
    // A scroll that cannot move (already at the end) still tells the list, as the list's own
    // scroll message does.
    if (m_pList) {
        m_pList->OnScroll();
    }
}

void SegmentListWidget::EnsureVisible(int row) {
    if (row >= 0 && row < rowCount()) {
        scrollTo(model()->index(row, 0));
    }
}

void SegmentListWidget::CreateEditor(const CellRect& rect, int id) {
    // A child of the viewport, not of the table, so that cell rectangles apply to it without
    // conversion.
    m_pEditor = new QLineEdit(viewport());
    m_pEditor->setObjectName(QString("cellEditor%1").arg(id));
    m_pEditor->setFrame(true);
    m_pEditor->installEventFilter(this);
    connect(m_pEditor, &QLineEdit::textEdited, this, &SegmentListWidget::cellTextEdited);
    MoveEditor(rect);
}

void SegmentListWidget::MoveEditor(const CellRect& rect) {
    m_pEditor->setGeometry(ToQRect(rect));
    m_pEditor->show();
    m_pEditor->raise();
}

void SegmentListWidget::HideEditor() {
    if (!m_pEditor) {
        return;
    }
    if (m_pEditor->hasFocus()) {
        // Qt would hand the focus of a hidden widget to the next one in the chain; it stays
        // in the list instead, and the editor's loss of the focus commits its text.
        m_bMovingFocus = true;
        setFocus(Qt::OtherFocusReason);
        // Both focus events are delivered within setFocus, so the flag need not last longer. It
        // silences the list's own notice, not OnEditorKillFocus.
        m_bMovingFocus = false;
    }
    m_pEditor->hide();
}

bool SegmentListWidget::IsEditorVisible() const {
    return m_pEditor && m_pEditor->isVisible();
}

void SegmentListWidget::SetEditorText(const std::string& text) {
    m_pEditor->setText(ToQt(text));
    // The modified flag then tells only of what the user types after this.
    m_pEditor->setModified(false);
}

std::string SegmentListWidget::GetEditorText() const {
    return m_pEditor ? FromQt(m_pEditor->text()) : std::string();
}

bool SegmentListWidget::IsEditorModified() const {
    return m_pEditor && m_pEditor->isModified();
}

void SegmentListWidget::SelectAllAndFocusEditor() {
    m_pEditor->selectAll();
    m_pEditor->setFocus(Qt::OtherFocusReason);
}

// Returns true when the key is used up. It serves the table and the editor alike, so both navigate
// in the same way.
bool SegmentListWidget::ForwardKey(QKeyEvent* event) {
    if (!m_pList) {
        return false;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Tab:
        return m_pList->PreTranslateKeyDown(CEditListCtrl::Key::Tab, shift);
    // Qt reports Shift+Tab as this key, so shift is passed as true whatever the modifiers say.
    case Qt::Key_Backtab:
        return m_pList->PreTranslateKeyDown(CEditListCtrl::Key::Tab, true);
    case Qt::Key_Up:
        return m_pList->PreTranslateKeyDown(CEditListCtrl::Key::Up, shift);
    case Qt::Key_Down:
        return m_pList->PreTranslateKeyDown(CEditListCtrl::Key::Down, shift);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit enterPressed();
        return true;
    default:
        return false;
    }
}

bool SegmentListWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pEditor) {
        if (event->type() == QEvent::KeyPress) {
            // True keeps the key from the editor; false lets it type or move its cursor as usual.
            return ForwardKey(static_cast<QKeyEvent*>(event));
        }
        // The editor's context menu takes the focus with the popup reason, and that must not end
        // the editing.
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && m_pList) {
            m_pList->OnEditorKillFocus();
        }
    }
    return QTableWidget::eventFilter(watched, event);
}

void SegmentListWidget::focusInEvent(QFocusEvent* event) {
    QTableWidget::focusInEvent(event);
    // The list's own gaining of the focus starts at cell (0, 0); the focus coming back from
    // its editor, or from a window or menu of its own, keeps the current cell.
    if (m_pList && !m_bMovingFocus && event->reason() != Qt::ActiveWindowFocusReason &&
        event->reason() != Qt::PopupFocusReason && event->reason() != Qt::MouseFocusReason) {
        // A mouse click is left out as well, because the clicked signal reports its cell through
        // OnClick.
        m_pList->OnSetFocus();
    }
}

void SegmentListWidget::focusOutEvent(QFocusEvent* event) {
    QTableWidget::focusOutEvent(event);
    // Also reached when SelectAllAndFocusEditor moves the focus from the list into the editor, as
    // the flag is not set there.
    if (m_pList && !m_bMovingFocus) {
        m_pList->OnKillFocus();
    }
}

void SegmentListWidget::keyPressEvent(QKeyEvent* event) {
    if (!ForwardKey(event)) {
        QTableWidget::keyPressEvent(event);
    }
}

bool SegmentListWidget::focusNextPrevChild(bool next) {
    // Tab never leaves the list while it holds the focus.
    if (m_pList && hasFocus()) {
        // Qt asks here before keyPressEvent sees a Tab. `next` is false for Shift+Tab, hence its
        // negation as the shift argument.
        return m_pList->PreTranslateKeyDown(CEditListCtrl::Key::Tab, !next);
    }
    return QTableWidget::focusNextPrevChild(next);
}
