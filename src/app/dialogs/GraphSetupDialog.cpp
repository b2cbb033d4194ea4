/*
 * Builds the form and passes calls between its Qt widgets and m_setup. The constructor registers
 * each widget that m_setup reads or writes under its control id in m_controls, and each radio
 * group under its first button's id in m_groups. Clicks go to m_setup, which answers through the
 * GraphSetupControls overrides below, including the one that closes the dialog. The values are
 * filled in by the first exec, so opening the dialog another way would show it without them.
 */
#include "dialogs/GraphSetupDialog.h"

#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtText.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The far edges are computed from width and height because QRect::right() and bottom() lie one
// pixel inside: left 100 with width 300 gives 400 here, where right() gives 399.
ScreenRect ToScreenRect(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// The width is measured in the widget's own font, with 16 pixels to spare. It limits the size of
// the field, not the length of what can be typed.
QLineEdit* NumberEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-0000.00")) + 16);
    return edit;
}

} // namespace

// --- Graph Setup
// -------------------------------------------------------------------------------------

GraphSetupDialog::GraphSetupDialog(CVorlaneDoc& document, QWidget* parent,
                                   std::function<void()> redraw)
    : SmallFormDialog(parent), m_setup(*this, document), m_fnRedraw(std::move(redraw)) {
    // m_setup already refers to this dialog, but nothing here asks it for values: its OnInitDialog
    // needs the controls registered below.
    setWindowTitle(QStringLiteral("Graph Setup"));
    auto* top = new QVBoxLayout(this);

    // "Graph Axis": Min and Max columns, the X row with its unit label, the Y row in dB.
    auto* axis = new QGroupBox(QStringLiteral("Graph Axis"), this);
    auto* axisGrid = new QGridLayout(axis);
    axisGrid->addWidget(new QLabel(QStringLiteral("Min"), axis), 0, 1, Qt::AlignHCenter);
    axisGrid->addWidget(new QLabel(QStringLiteral("Max"), axis), 0, 2, Qt::AlignHCenter);
    const auto rightLabel = [](const QString& text, QWidget* parentWidget) {
        auto* label = new QLabel(text, parentWidget);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };
    axisGrid->addWidget(rightLabel(QStringLiteral("X axis limits"), axis), 1, 0);
    axisGrid->addWidget(rightLabel(QStringLiteral("Y axis limits"), axis), 2, 0);
    // Laid out as on screen, so the indexes give the grid cell: row 0, column 1 is IDC_XMAX and
    // goes to grid cell (1, 2), after the heading row and the caption column.
    const int edits[2][2] = {{CGraphSetup::IDC_XMIN, CGraphSetup::IDC_XMAX},
                             {CGraphSetup::IDC_YMIN, CGraphSetup::IDC_YMAX}};
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            QLineEdit* edit = NumberEdit(axis);
            axisGrid->addWidget(edit, r + 1, c + 1);
            m_controls[edits[r][c]] = edit;
        }
    }
    auto* unitLabel = new QLabel(QStringLiteral("dBm"), axis);
    // Room for a long unit name is reserved now, so that changing from dBm to dBmV/Hz does not
    // shift the row.
    unitLabel->setMinimumWidth(
        unitLabel->fontMetrics().horizontalAdvance(QStringLiteral("dBmV/Hz")));
    axisGrid->addWidget(unitLabel, 1, 3);
    axisGrid->addWidget(new QLabel(QStringLiteral("dB"), axis), 2, 3);
    axisGrid->setColumnStretch(3, 1);
    m_controls[CGraphSetup::IDC_UNIT_LABEL] = unitLabel;
    top->addWidget(axis);

    auto* spec = new QGroupBox(QStringLiteral("Performance Specifications"), this);
    auto* specGrid = new QGridLayout(spec);
    specGrid->addWidget(rightLabel(QStringLiteral("Acceptable NPR"), spec), 0, 0);
    specGrid->addWidget(rightLabel(QStringLiteral("Passing dynamic range"), spec), 1, 0);
    QLineEdit* specLimit = NumberEdit(spec);
    QLineEdit* rangeLimit = NumberEdit(spec);
    specGrid->addWidget(specLimit, 0, 1);
    specGrid->addWidget(rangeLimit, 1, 1);
    specGrid->addWidget(new QLabel(QStringLiteral("dB"), spec), 0, 2);
    specGrid->addWidget(new QLabel(QStringLiteral("dB"), spec), 1, 2);
    specGrid->setColumnStretch(2, 1);
    m_controls[CGraphSetup::IDC_SPEC_LIMIT] = specLimit;
    m_controls[CGraphSetup::IDC_RANGE_LIMIT] = rangeLimit;
    top->addWidget(spec);

    // Bottom row: "Display Units", "View", then Apply and OK.
    auto* bottom = new QHBoxLayout;
    // Makes one exclusive group and adds it to the bottom row. The order of the list matters: a
    // button's position becomes its number in the group.
    const auto radioGroup = [this,
                             bottom](const QString& title,
                                     std::initializer_list<std::pair<int, const char*>> buttons) {
        auto* group = new QGroupBox(title, this);
        auto* column = new QVBoxLayout(group);
        auto* exclusive = new QButtonGroup(group);
        int index = 0;
        for (const auto& [id, text] : buttons) {
            auto* button = new QRadioButton(QString::fromLatin1(text), group);
            // The group numbers its buttons from 0, not by control id, since the ids have gaps:
            // IDC_DBMV_HZ is 1021 but has index 3. SetRadio and GetRadio work with these indexes.
            exclusive->addButton(button, index++);
            column->addWidget(button);
            m_controls[id] = button;
        }
        column->addStretch(1);
        m_groups[buttons.begin()->first] = exclusive;
        bottom->addWidget(group);
        return exclusive;
    };
    // Only this group is kept, for the connection below: a unit click must reach m_setup at once,
    // while a view click triggers nothing.
    QButtonGroup* units =
        radioGroup(QStringLiteral("Display Units"), {{CGraphSetup::IDC_DBM, "dBm"},
                                                     {CGraphSetup::IDC_DBMV, "dBmV"},
                                                     {CGraphSetup::IDC_DBUV, "dBuV"},
                                                     {CGraphSetup::IDC_DBMV_HZ, "dBmV/Hz"},
                                                     {CGraphSetup::IDC_DBUV_HZ, "dBuV/Hz"}});
    radioGroup(QStringLiteral("View"), {{CGraphSetup::IDC_GRAPH, "Graph"},
                                        {CGraphSetup::IDC_TABLE, "Table"},
                                        {CGraphSetup::IDC_CARRIER, "Carrier Pwr"}});
    auto* buttons = new QVBoxLayout;
    auto* apply = new QPushButton(QStringLiteral("Apply"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    // Enter in an edit field presses OK.
    ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(apply);
    buttons->addWidget(ok);
    buttons->addStretch(1);
    bottom->addLayout(buttons);
    top->addLayout(bottom);
    m_controls[CGraphSetup::IDC_APPLY] = apply;
    m_controls[IDOK] = ok;

    // The template's order is the Tab order.
    const int order[] = {CGraphSetup::IDC_XMIN,       CGraphSetup::IDC_XMAX,
                         CGraphSetup::IDC_YMIN,       CGraphSetup::IDC_YMAX,
                         CGraphSetup::IDC_SPEC_LIMIT, CGraphSetup::IDC_RANGE_LIMIT,
                         CGraphSetup::IDC_DBM,        CGraphSetup::IDC_DBMV,
                         CGraphSetup::IDC_DBUV,       CGraphSetup::IDC_DBMV_HZ,
                         CGraphSetup::IDC_DBUV_HZ,    CGraphSetup::IDC_GRAPH,
                         CGraphSetup::IDC_TABLE,      CGraphSetup::IDC_CARRIER,
                         CGraphSetup::IDC_APPLY,      IDOK};
    // Each call links one pair, so the chain has to be built from front to back. Every id in the
    // list must be registered by now, as Control returns null for an unknown one.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(Control(order[i - 1]), Control(order[i]));

    // idClicked comes from clicks and not from setChecked, so SetRadio can show a unit without
    // starting a conversion. It also comes when the button already checked is clicked again.
    connect(units, &QButtonGroup::idClicked, this, [this] { m_setup.OnUnitsChanged(); });
    connect(apply, &QPushButton::clicked, this, [this] { m_setup.OnApply(); });
    connect(ok, &QPushButton::clicked, this, &GraphSetupDialog::accept);
}

GraphSetupDialog::~GraphSetupDialog() = default;

// The setup runs once per dialog object; a second exec shows the values as they were left.
// adjustSize comes first because the opening places the dialog by its size.
int GraphSetupDialog::exec() {
    if (!m_bOpened) {
        m_bOpened = true;
        adjustSize();
        m_setup.OnInitDialog();
    }
    return QDialog::exec();
}

// Checks the button at a zero-based index in the group that starts with firstId; an unknown group
// is ignored.
void GraphSetupDialog::SetRadio(int firstId, int index) {
    auto it = m_groups.find(firstId);
    if (it == m_groups.end())
        return;
    if (QAbstractButton* button = it->second->button(index)) {
        button->setChecked(true);
    } else if (QAbstractButton* checked = it->second->checkedButton()) {
        // A value outside the group checks none.
        it->second->setExclusive(false);
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for
        // this one step. Afterwards GetRadio returns -1.
        checked->setChecked(false);
        it->second->setExclusive(true);
    }
}

// Returns the zero-based index, or -1 for an unknown group as well as for one with no button
// checked.
int GraphSetupDialog::GetRadio(int firstId) const {
    auto it = m_groups.find(firstId);
    return it == m_groups.end() ? -1 : it->second->checkedId();
}

int GraphSetupDialog::MessageBox(const std::string& text, const std::string& title,
                                 MessageButtons buttons, MessageKind kind) {
    return ShowMessageBox(this, text, title, buttons, kind);
}

// Calls done directly because accept and reject are overridden to call m_setup, and using them
// here would lead back into it. Any result but IDOK counts as rejected.
void GraphSetupDialog::EndDialog(int result) {
    done(result == IDOK ? QDialog::Accepted : QDialog::Rejected);
}

// Reached from the OK button. It does not close the dialog itself: m_setup does so through
// EndDialog, and can keep it open by not calling it.
void GraphSetupDialog::accept() {
    m_setup.OnOK();
}

// Escape and the title bar's close button arrive here as well, so they take the same way out
// through m_setup.
void GraphSetupDialog::reject() {
    m_setup.OnCancel();
}

ScreenRect GraphSetupDialog::GetWindowRect() const {
    if (isVisible() || !parentWidget())
        return ToScreenRect(frameGeometry());
    // The opening places the dialog before it is shown, when the window system has not yet
    // told us its frame: take the frame of the owner's window, decorated the same way.
    const QWidget* owner = parentWidget()->window();
    const QRect outer = owner->frameGeometry();
    const QRect inner = owner->geometry();
    // With the owner's frame at (100, 100) and its contents at (108, 130), the left margin is 8
    // and the top 30. A dialog at (200, 200) is then reported as starting at (192, 170).
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    return ToScreenRect(geometry().marginsAdded(frame));
}

// Without a parent the dialog's own rectangle stands in, so a caller gets a usable rectangle in
// either case.
ScreenRect GraphSetupDialog::GetOwnerRect() const {
    // A dialog is owned by a top-level window: the view's is the main window.
    if (const QWidget* owner = parentWidget())
        return ToScreenRect(owner->window()->frameGeometry());
    return GetWindowRect();
}

// For a window, move sets the corner of the frame, which matches the rectangles above: they
// include the frame too.
void GraphSetupDialog::MoveWindow(int left, int top) {
    move(left, top);
}

// The callback may be empty, and calling an empty std::function would throw.
void GraphSetupDialog::RedrawOwner() {
    if (m_fnRedraw)
        m_fnRedraw();
}
