/*
 * Builds the widgets of the sweep definition form and connects them to the view's logic.
 * BuildControls enters the widgets the logic uses in m_controls under their form ids; user actions
 * then call handlers of m_view, which reads and writes the widgets back through SetText, GetText,
 * SetCheck and the other id-based methods. Those methods do nothing, or return an empty value, for
 * an id without a suitable widget. Requests to close or retitle leave the form through the two
 * callbacks its owner sets.
 */
#include "DefinitionForm.h"

#include "SegmentListWidget.h"
#include "platform/qt/QtText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Read in step with kUnitsNames by index: entry 3 pairs IDC_DBMVHZ with "dBmV/Hz". A change to one
// array needs the same change in the other and in the loop that runs to 5.
constexpr int kUnitsIds[] = {IDC_DBM, IDC_DBMV, IDC_DBUV, IDC_DBMVHZ, IDC_DBUVHZ};
constexpr const char* kUnitsNames[] = {"dBm", "dBmV", "dBuV", "dBmV/Hz", "dBuV/Hz"};
constexpr int kRangeIds[] = {IDC_RANGE1, IDC_RANGE2, IDC_RANGE3, IDC_RANGE4};
constexpr int kNotchIds[] = {IDC_NOTCH1, IDC_NOTCH2, IDC_NOTCH3, IDC_NOTCH4};

} // namespace

// The order matters. The list widget and m_controls are declared before m_view, so they exist when
// the view is constructed with them. BuildControls must run before OnInitialUpdate, since a text
// the view sets for an id not yet in m_controls would be dropped without notice.
DefinitionForm::DefinitionForm(SweepDocument& document, const EditorPaths& paths, EditorUi& ui,
                               QWidget* parent)
    : QWidget(parent), m_ui(ui), m_pList(new SegmentListWidget(this)),
      m_view(document, *this, *m_pList, paths) {
    setObjectName("definitionForm");
    m_pList->SetList(&m_view.List());
    BuildControls();
    m_view.OnInitialUpdate();
}

// The members, m_view among them, are destroyed before the QWidget base deletes the child widgets,
// so the list widget outlives the logic it points to.
DefinitionForm::~DefinitionForm() {
    // The list's editor reports its loss of the focus while the widgets go; the logic is not
    // there to take it any more.
    m_pList->SetList(nullptr);
}

void DefinitionForm::BuildControls() {
    // Creates a line edit and enters it in m_controls, so that the view can reach it by id as soon
    // as it is built.
    auto edit = [this](int id, const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        m_controls[id] = e;
        return e;
    };
    auto label = [this](const char* text) { return new QLabel(text, this); };

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(8, 8, 8, 8);
    form->setSpacing(6);

    // Test name.
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(label("Test name"));
    nameRow->addWidget(edit(IDC_TESTNAME, "testName"), 1);
    form->addLayout(nameRow);

    auto* columns = new QHBoxLayout;
    form->addLayout(columns, 1);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);

    // Input power units, and the graph axes beside them.
    auto* unitsAndAxes = new QHBoxLayout;
    left->addLayout(unitsAndAxes);
    auto* units = new QGroupBox("Input Power Units", this);
    auto* unitsLayout = new QVBoxLayout(units);
    for (int i = 0; i < 5; ++i) {
        // Radio buttons exclude the others with the same parent. Having the group box as parent
        // keeps a choice of units from clearing the range or the notch.
        auto* button = new QRadioButton(kUnitsNames[i], units);
        button->setObjectName(QString("units%1").arg(i));
        m_controls[kUnitsIds[i]] = button;
        unitsLayout->addWidget(button);
        // clicked comes from the user's action and not from setChecked, so a SetCheck by the view
        // does not call its own handler again.
        connect(button, &QRadioButton::clicked, this, [this] { m_view.OnUnitsButton(); });
    }
    unitsAndAxes->addWidget(units);

    auto* axes = new QGroupBox("Graph Axes", this);
    auto* axesGrid = new QGridLayout(axes);
    axesGrid->addWidget(label("Min"), 0, 1, Qt::AlignHCenter);
    axesGrid->addWidget(label("Max"), 0, 2, Qt::AlignHCenter);
    axesGrid->addWidget(label("X (Power)"), 1, 0);
    axesGrid->addWidget(edit(IDC_XMIN, "xMin"), 1, 1);
    axesGrid->addWidget(edit(IDC_XMAX, "xMax"), 1, 2);
    auto* autoScale = new QCheckBox("Auto-scale", axes);
    autoScale->setObjectName("autoScale");
    m_controls[IDC_AUTOSCALE] = autoScale;
    connect(autoScale, &QCheckBox::clicked, this, [this] { m_view.OnAutoScale(); });
    axesGrid->addWidget(autoScale, 2, 1, 1, 2);
    axesGrid->addWidget(label("Y (NPR)"), 3, 0);
    axesGrid->addWidget(edit(IDC_YMIN, "yMin"), 3, 1);
    axesGrid->addWidget(edit(IDC_YMAX, "yMax"), 3, 2);
    axesGrid->setRowStretch(4, 1);
    unitsAndAxes->addWidget(axes, 1);

    // Default frequency range and notch, side by side.
    auto* choices = new QHBoxLayout;
    left->addLayout(choices);
    // Builds a group of four radio buttons whose clicks call the given member function of the view
    // with the button's id. Object names count from 1, so the range group has "range1" to
    // "range4". "N/A" stands until SetText gives a button its label.
    auto addChoices = [this, choices](const char* title, const int(&ids)[4], const char* name,
                                      auto handler) {
        auto* group = new QGroupBox(title, this);
        auto* layout = new QVBoxLayout(group);
        for (int i = 0; i < 4; ++i) {
            auto* button = new QRadioButton("N/A", group);
            button->setObjectName(QString("%1%2").arg(name).arg(i + 1));
            m_controls[ids[i]] = button;
            layout->addWidget(button);
            // Copied for the lambda, which runs long after the loop and its index are gone.
            const int id = ids[i];
            connect(button, &QRadioButton::clicked, this,
                    [this, handler, id] { (m_view.*handler)(id); });
        }
        choices->addWidget(group, 1);
    };
    addChoices("Default Freq Range", kRangeIds, "range", &CBrondelView::OnRangeButton);
    addChoices("Default Notch Freq", kNotchIds, "notch", &CBrondelView::OnNotchButton);

    // Performance specifications.
    auto* specs = new QGroupBox("Performance Specifications", this);
    auto* specsGrid = new QGridLayout(specs);
    specsGrid->addWidget(label("Acceptable NPR"), 0, 0);
    specsGrid->addWidget(edit(IDC_SPECLIMIT, "specLimit"), 0, 1);
    specsGrid->addWidget(label("dB"), 0, 2);
    specsGrid->addWidget(label("Passing dynamic range"), 1, 0);
    specsGrid->addWidget(edit(IDC_RANGELIMIT, "rangeLimit"), 1, 1);
    specsGrid->addWidget(label("dB"), 1, 2);
    left->addWidget(specs);
    left->addStretch(1);

    // The segment list with its buttons, and OK.
    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](int id, const char* text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Without auto-default, Enter on a focused Delete Step or Insert Step does not click it;
        // the key goes on to the form's keyPressEvent.
        b->setAutoDefault(false);
        m_controls[id] = b;
        buttons->addWidget(b);
        return b;
    };
    connect(button(IDC_DELETESTEP, "Delete Step", "deleteStep"), &QPushButton::clicked, this,
            [this] { m_view.OnDeleteStep(); });
    connect(button(IDC_INSERTSTEP, "Insert Step", "insertStep"), &QPushButton::clicked, this,
            [this] { m_view.OnInsertStep(); });
    QPushButton* ok = button(IDOK, "OK", "ok");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { m_view.OnFileClose(); });

    m_controls[IDC_SEGMENTS] = m_pList;
    // The station's input limit beside the segments it applies to.
    auto* inputLimit = new QLabel(this);
    inputLimit->setObjectName("inputLimit");
    inputLimit->setWordWrap(true);
    m_controls[IDC_INPUTLIMIT] = inputLimit;
    right->addWidget(inputLimit);
    right->addWidget(m_pList, 1);
    right->addLayout(buttons);
    // The list reports Enter by its own signal, which gets the same handler as OK.
    connect(m_pList, &SegmentListWidget::enterPressed, this, [this] { m_view.OnFileClose(); });
    // Updates the summary while a cell is still being typed in.
    connect(m_pList, &SegmentListWidget::cellTextEdited, this, [this] { m_view.UpdateSummary(); });

    auto* summary = new QLabel(this);
    summary->setObjectName("summary");
    summary->setWordWrap(true);
    m_controls[IDC_SUMMARY] = summary;
    form->addWidget(summary);

    // Tab order of the form: title, units, X axis, auto-scale, Y axis, range, notch, limits,
    // Delete Step, Insert Step, OK, the list.
    const int order[] = {
        IDC_TESTNAME,   IDC_DBM,        IDC_DBMV,       IDC_DBUV,      IDC_DBMVHZ,
        IDC_DBUVHZ,     IDC_XMIN,       IDC_XMAX,       IDC_AUTOSCALE, IDC_YMIN,
        IDC_YMAX,       IDC_RANGE1,     IDC_RANGE2,     IDC_RANGE3,    IDC_RANGE4,
        IDC_NOTCH1,     IDC_NOTCH2,     IDC_NOTCH3,     IDC_NOTCH4,    IDC_SPECLIMIT,
        IDC_RANGELIMIT, IDC_DELETESTEP, IDC_INSERTSTEP, IDOK,          IDC_SEGMENTS};
    // Each call links one neighbouring pair, so the 25 ids take 24 calls, made from front to back.
    // This has to come after the widgets are created, because operator[] would add a null entry
    // for an id not yet in the map. The two labels with ids, input limit and summary, are left out
    // because they take no focus.
    for (size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(m_controls[order[i - 1]], m_controls[order[i]]);
    }
}

QWidget* DefinitionForm::Control(int id) const {
    // find, unlike operator[], adds no entry for an unknown id.
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

void DefinitionForm::SetText(int id, const std::string& text) {
    QWidget* w = Control(id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(ToQt(text));
        // Shows the start of a text too long for the field; setText leaves the cursor at the end.
        e->setCursorPosition(0);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(ToQt(text));
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(ToQt(text));
    }
}

// For a button this is its label, not its state, which GetCheck gives. The segment list and
// unknown ids give an empty string.
std::string DefinitionForm::GetText(int id) const {
    QWidget* w = Control(id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        return FromQt(e->text());
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        return FromQt(b->text());
    }
    if (auto* l = qobject_cast<QLabel*>(w)) {
        return FromQt(l->text());
    }
    return {};
}

void DefinitionForm::Enable(int id, bool enable) {
    if (QWidget* w = Control(id)) {
        w->setEnabled(enable);
    }
}

void DefinitionForm::SetCheck(int id, bool checked) {
    auto* b = qobject_cast<QAbstractButton*>(Control(id));
    if (!b || b->isChecked() == checked) {
        return;
    }
    // A radio button of an exclusive group cannot be unchecked directly; the form leaves a
    // group without a checked button when no choice matches.
    const bool exclusive = b->autoExclusive();
    // While this is off, checking a button does not clear its neighbours, so the caller must
    // uncheck the old choice itself: going from range 1 to range 2 takes one call with false and
    // one with true.
    b->setAutoExclusive(false);
    b->setChecked(checked);
    b->setAutoExclusive(exclusive);
}

// False also for an id that is unknown or not a button.
bool DefinitionForm::GetCheck(int id) const {
    auto* b = qobject_cast<QAbstractButton*>(Control(id));
    return b && b->isChecked();
}

int DefinitionForm::MessageBox(const std::string& text, const std::string& caption,
                               MessageButtons buttons, MessageKind kind) {
    return m_ui.MessageBox(text, caption, buttons, kind);
}

bool DefinitionForm::GetSaveFileName(const std::string& proposed, const std::string& defaultExt,
                                     const std::string& filter, std::string& chosen) {
    return m_ui.GetSaveFileName(proposed, defaultExt, filter, chosen);
}

void DefinitionForm::CloseFrame() {
    // The close goes through the event loop: the request may come from a key or a click on a
    // widget of this form, which must not be deleted under its own handler.
    QTimer::singleShot(0, this, [this] {
        if (m_pfnCloseFrame) {
            m_pfnCloseFrame();
        }
    });
}

// Works on labels only. The empty style sheet brings back the normal look.
void DefinitionForm::SetWarning(int id, bool warning) {
    if (auto* l = qobject_cast<QLabel*>(Control(id))) {
        l->setStyleSheet(warning ? QStringLiteral("color: #c00000; font-weight: bold;")
                                 : QString());
    }
}

void DefinitionForm::TitleChanged() {
    if (m_pfnTitleChanged) {
        m_pfnTitleChanged();
    }
}

// Gets the keys the focused child leaves unhandled; a line edit, for instance, passes Enter on.
// Key_Return is the main key and Key_Enter the one on the keypad.
void DefinitionForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_view.OnFileClose();
        return;
    }
    QWidget::keyPressEvent(event);
}
