#include "sweepdialog/PowerSweepDialog.h"

#include "context/ProgramContext.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtText.h"
#include "results/VorlaneDoc.h"
#include "store/History.h"
#include "store/Recorder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

namespace {

ScreenRect ToScreenRect(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

const char* const kHeaderNote = "Optional: this information may be added later.";

constexpr int kRangeIds[4] = {IDC_RANGE1, IDC_RANGE2, IDC_RANGE3, IDC_RANGE4};
constexpr int kNotchIds[4] = {IDC_NOTCH1, IDC_NOTCH2, IDC_NOTCH3, IDC_NOTCH4};

// A static text that shows a value: plain text (an instrument label is never markup), wide
// enough for `sample` so the layout does not jump while the sweep runs.
QLabel* ValueLabel(const QString& sample, Qt::Alignment alignment, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(sample));
    return label;
}

} // namespace

PowerSweepDialog::PowerSweepDialog(CVorlaneDoc& document, ProgramContext& context, QWidget* parent)
    : QDialog(parent), m_sweep(*this, &document, context), m_context(context) {
    setWindowTitle(QStringLiteral("Power Sweep"));
    BuildControls();
    m_historyPoll = new QTimer(this);
    m_historyPoll->setInterval(50);
    connect(m_historyPoll, &QTimer::timeout, this, [this] { PollSerialHistory(); });
}

PowerSweepDialog::~PowerSweepDialog() = default;

void PowerSweepDialog::BuildControls() {
    auto* top = new QVBoxLayout(this);

    // The sweep definition: the list with Edit and Refresh beside it.
    auto* fileRow = new QHBoxLayout;
    auto* pick = new QLabel(QStringLiteral("Pick a setup file"), this);
    m_listSetup = new QComboBox(this);
    m_listSetup->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_listSetup->setMinimumContentsLength(24);
    m_listSetup->setMaxVisibleItems(20);
    pick->setBuddy(m_listSetup);
    auto* edit = new QPushButton(QStringLiteral("Edit"), this);
    auto* refresh = new QPushButton(QStringLiteral("Refresh"), this);
    fileRow->addWidget(pick);
    fileRow->addWidget(m_listSetup, 1);
    fileRow->addWidget(edit);
    fileRow->addWidget(refresh);
    top->addLayout(fileRow);
    m_controls[IDC_SETUP_LIST] = m_listSetup;
    m_controls[IDC_EDIT] = edit;
    m_controls[IDC_REFRESH] = refresh;

    // Range and notch groups, START to their right. The buttons of a group are exclusive
    // because each group is their parent.
    auto* choiceRow = new QHBoxLayout;
    const auto radioGroup = [this, choiceRow](const QString& title, const int(&ids)[4],
                                              bool range) {
        auto* group = new QGroupBox(title, this);
        auto* column = new QVBoxLayout(group);
        for (int id : ids) {
            auto* button = new QRadioButton(QStringLiteral("N/A"), group);
            column->addWidget(button);
            m_controls[id] = button;
            connect(button, &QRadioButton::clicked, this, [this, id, range] {
                if (range) {
                    m_sweep.OnRangeButton(id);
                } else {
                    m_sweep.OnNotchButton(id);
                }
            });
        }
        choiceRow->addWidget(group, 1);
    };
    radioGroup(QStringLiteral("Frequency Range"), kRangeIds, true);
    radioGroup(QStringLiteral("Notch Filter"), kNotchIds, false);
    m_btnStart = new QPushButton(QStringLiteral("START"), this);
    m_btnStart->setDefault(true);
    m_btnStart->setMinimumSize(m_btnStart->sizeHint().width() * 3 / 2,
                               m_btnStart->sizeHint().height() * 2);
    QFont startFont = m_btnStart->font();
    startFont.setBold(true);
    m_btnStart->setFont(startFont);
    auto* startColumn = new QVBoxLayout;
    startColumn->addStretch(1);
    startColumn->addWidget(m_btnStart);
    startColumn->addStretch(1);
    choiceRow->addLayout(startColumn);
    top->addLayout(choiceRow);
    m_controls[IDC_START] = m_btnStart;

    // Header information: four edits and the note.
    auto* header = new QGroupBox(QStringLiteral("Header Information"), this);
    auto* headerGrid = new QGridLayout(header);
    const auto headerField = [this, header, headerGrid](const QString& caption, int id, int row,
                                                        int column, int span) {
        auto* label = new QLabel(caption, header);
        auto* field = new QLineEdit(header);
        label->setBuddy(field);
        headerGrid->addWidget(label, row, column);
        headerGrid->addWidget(field, row, column + 1, 1, span);
        m_controls[id] = field;
    };
    headerField(QStringLiteral("Technician"), IDC_TECHNICIAN, 0, 0, 1);
    headerField(QStringLiteral("Model"), IDC_MODEL, 0, 2, 1);
    headerField(QStringLiteral("Serial#"), IDC_SERIAL, 1, 0, 1);
    headerField(QStringLiteral("Notes"), IDC_NOTES, 2, 0, 3);
    headerGrid->setColumnStretch(1, 1);
    headerGrid->setColumnStretch(3, 1);
    m_headerNote = new QLabel(QString::fromLatin1(kHeaderNote), header);
    m_headerNote->setObjectName(QStringLiteral("HeaderNote"));
    m_headerNote->setTextFormat(Qt::PlainText);
    headerGrid->addWidget(m_headerNote, 3, 0, 1, 4);
    top->addWidget(header);

    // Progress and the last measurement side by side.
    auto* statusRow = new QHBoxLayout;
    auto* progress = new QGroupBox(QStringLiteral("Progress"), this);
    auto* progressGrid = new QGridLayout(progress);
    const auto counter = [this, progress, progressGrid](const QString& caption, int number, int of,
                                                        int row) {
        progressGrid->addWidget(new QLabel(caption, progress), row, 0);
        QLabel* n = ValueLabel(QStringLiteral("00000"), Qt::AlignRight, progress);
        QLabel* m = ValueLabel(QStringLiteral("00000"), Qt::AlignLeft, progress);
        progressGrid->addWidget(n, row, 1);
        progressGrid->addWidget(new QLabel(QStringLiteral("of"), progress), row, 2,
                                Qt::AlignCenter);
        progressGrid->addWidget(m, row, 3);
        m_controls[number] = n;
        m_controls[of] = m;
    };
    counter(QStringLiteral("Segment"), IDC_SEGMENT, IDC_SEGMENTS, 0);
    counter(QStringLiteral("Step"), IDC_STEP, IDC_STEPS, 1);
    // The time left of the sweep, beside the step counter.
    QLabel* timeLeft =
        ValueLabel(QStringLiteral("about 00 min 00 s left"), Qt::AlignLeft, progress);
    progressGrid->addWidget(timeLeft, 1, 4);
    m_controls[IDC_TIME_LEFT] = timeLeft;
    m_progress = new QProgressBar(progress);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    progressGrid->addWidget(m_progress, 2, 0, 1, 5);
    progressGrid->setColumnStretch(3, 1);
    m_controls[IDC_PROGRESS] = m_progress;
    statusRow->addWidget(progress, 1);

    auto* measurement = new QGroupBox(QStringLiteral("Measurement"), this);
    auto* measurementGrid = new QGridLayout(measurement);
    QLabel* power = ValueLabel(QStringLiteral("-000.0"), Qt::AlignRight, measurement);
    QLabel* units = ValueLabel(QStringLiteral("dBuV/Hz"), Qt::AlignLeft, measurement);
    units->setText(QStringLiteral("dBm"));
    QLabel* npr = ValueLabel(QStringLiteral("-000.0"), Qt::AlignRight, measurement);
    measurementGrid->addWidget(new QLabel(QStringLiteral("Power"), measurement), 0, 0);
    measurementGrid->addWidget(power, 0, 1);
    measurementGrid->addWidget(units, 0, 2);
    measurementGrid->addWidget(new QLabel(QStringLiteral("NPR"), measurement), 1, 0);
    measurementGrid->addWidget(npr, 1, 1);
    measurementGrid->addWidget(new QLabel(QStringLiteral("dB"), measurement), 1, 2);
    measurementGrid->setRowStretch(2, 1);
    measurementGrid->setColumnStretch(2, 1);
    m_controls[IDC_POWER] = power;
    m_controls[IDC_UNITS] = units;
    m_controls[IDC_NPR] = npr;
    statusRow->addWidget(measurement, 1);
    top->addLayout(statusRow);

    // The status line and Cancel.
    auto* bottomRow = new QHBoxLayout;
    QLabel* status =
        ValueLabel(QStringLiteral("No answer from the instrument, trying again (3 of 3)..."),
                   Qt::AlignLeft, this);
    status->setText(QStringLiteral("Status"));
    status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bottomRow->addWidget(status, 1);
    bottomRow->addWidget(m_btnCancel);
    top->addLayout(bottomRow);
    m_controls[IDC_STATUS] = status;
    m_controls[IDCANCEL] = m_btnCancel;

    // The order of the controls in the dialog is the order of the Tab key.
    const int tabOrder[] = {IDC_SETUP_LIST, IDC_EDIT,   IDC_REFRESH,    IDC_RANGE1, IDC_RANGE2,
                            IDC_RANGE3,     IDC_RANGE4, IDC_NOTCH1,     IDC_NOTCH2, IDC_NOTCH3,
                            IDC_NOTCH4,     IDC_START,  IDC_TECHNICIAN, IDC_MODEL,  IDC_SERIAL,
                            IDC_NOTES,      IDCANCEL};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
        setTabOrder(m_controls[tabOrder[i - 1]], m_controls[tabOrder[i]]);
    }

    connect(m_listSetup, &QComboBox::activated, this, [this] { m_sweep.OnSelchangeSetupList(); });
    connect(edit, &QPushButton::clicked, this, [this] { m_sweep.OnEdit(); });
    connect(refresh, &QPushButton::clicked, this, [this] { m_sweep.OnRefresh(); });
    connect(m_btnStart, &QPushButton::clicked, this, [this] { m_sweep.OnStart(); });
    connect(m_btnCancel, &QPushButton::clicked, this, &PowerSweepDialog::reject);
    connect(qobject_cast<QLineEdit*>(m_controls[IDC_SERIAL]), &QLineEdit::editingFinished, this,
            [this] { AskSerialHistory(); });
}

QWidget* PowerSweepDialog::Control(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// --- Opening and closing ---------------------------------------------------------------------

void PowerSweepDialog::Open() {
    if (m_bOpened) {
        return;
    }
    m_bOpened = true;
    // The logic places the dialog by its size, so the layout must have set it.
    adjustSize();
    m_sweep.OnInitDialog();
    // The previous unit's serial number comes back in the field: its history shows at once, as
    // for a number typed, so that a retest is seen before the sweep starts. An unattended run
    // has nobody to read it.
    if (!m_bEnded && !m_context.m_values.m_bUnattended) {
        AskSerialHistory();
    }
}

int PowerSweepDialog::exec() {
    // Opening before the window shows, as a dialog's initialisation does: its placement holds
    // from the first frame, and a message box of the opening comes before the dialog.
    Open();
    if (m_bEnded) {
        return result();
    }
    return QDialog::exec();
}

void PowerSweepDialog::AskSerialHistory() {
    const std::string serial = GetText(IDC_SERIAL);
    if (serial == m_strAskedSerial) {
        return;
    }
    m_strAskedSerial = serial;
    if (serial.empty() || !RecordingEnabled(m_context.m_settings)) {
        ShowSerialHistory(serial, {});
        return;
    }
    // One question at a time: a number typed while the database answers is asked next.
    if (!m_historyAnswer.valid()) {
        StartSerialHistory(serial);
    }
}

void PowerSweepDialog::StartSerialHistory(const std::string& serial) {
    const StoreConfig config = StationStoreConfig(m_context.m_settings, m_context.m_values);
    // The future is only read on the dialog's thread (the timer below); the dialog's destructor
    // waits for a question still under way.
    m_historyAnswer = std::async(std::launch::async, [target = config.target, serial] {
        std::string error;
        std::string hint;
        if (std::unique_ptr<ResultsStore> store = OpenResultsStore(target, error)) {
            hint = SerialHistoryHint(*store, serial);
        }
        return std::make_pair(serial, hint);
    });
    m_historyPoll->start();
}

void PowerSweepDialog::PollSerialHistory() {
    if (!m_historyAnswer.valid() ||
        m_historyAnswer.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return;
    }
    m_historyPoll->stop();
    const auto [serial, hint] = m_historyAnswer.get();
    if (serial == m_strAskedSerial) {
        ShowSerialHistory(serial, hint);
    } else if (!m_strAskedSerial.empty()) {
        StartSerialHistory(m_strAskedSerial); // typed while the database answered
    }
}

void PowerSweepDialog::ShowSerialHistory(const std::string& serial, const std::string& hint) {
    if (serial != m_strAskedSerial) {
        return; // the technician has typed another number since
    }
    m_headerNote->setText(hint.empty() ? QString::fromLatin1(kHeaderNote) : ToQt(hint));
}

void PowerSweepDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        Open();
    }
}

void PowerSweepDialog::reject() {
    if (m_bEnded || !m_btnCancel->isEnabled()) {
        return;
    }
    m_sweep.OnCancel();
}

void PowerSweepDialog::done(int result) {
    m_bEnded = true;
    QDialog::done(result);
}

void PowerSweepDialog::EndDialog(int result) {
    done(result == IDOK ? QDialog::Accepted : QDialog::Rejected);
}

// --- Controls ----------------------------------------------------------------------------------

void PowerSweepDialog::SetText(int id, const std::string& text) {
    QWidget* control = Control(id);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(ToQt(text));
    } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
        field->setText(ToQt(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(ToQt(text));
    }
}

std::string PowerSweepDialog::GetText(int id) const {
    QWidget* control = Control(id);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        return FromQt(label->text());
    }
    if (auto* field = qobject_cast<QLineEdit*>(control)) {
        return FromQt(field->text());
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        return FromQt(button->text());
    }
    return {};
}

void PowerSweepDialog::Enable(int id, bool enable) {
    if (QWidget* control = Control(id)) {
        control->setEnabled(enable);
    }
}

void PowerSweepDialog::SetCheck(int id, bool checked) {
    auto* button = qobject_cast<QRadioButton*>(Control(id));
    if (!button) {
        return;
    }
    // An exclusive button cannot be cleared directly, and the logic clears the whole group
    // before it checks one (or none, for a choice outside 1 to 4).
    const bool exclusive = button->autoExclusive();
    button->setAutoExclusive(false);
    button->setChecked(checked);
    button->setAutoExclusive(exclusive);
}

void PowerSweepDialog::ResetList() {
    m_listSetup->clear();
}

void PowerSweepDialog::AddListEntry(const std::string& text) {
    m_listSetup->addItem(PathToQt(text)); // definition names are file names
}

void PowerSweepDialog::SelectListEntry(int index) {
    m_listSetup->setCurrentIndex(index);
}

int PowerSweepDialog::GetListSelection() const {
    return m_listSetup->currentIndex();
}

std::string PowerSweepDialog::GetListEntry(int index) const {
    return index >= 0 && index < m_listSetup->count() ? PathFromQt(m_listSetup->itemText(index))
                                                      : std::string();
}

void PowerSweepDialog::SetProgressRange(int lower, int upper) {
    // An empty range would turn the bar into a busy indicator; the classic bar stays empty.
    m_progress->setRange(lower, std::max(upper, lower + 1));
}

void PowerSweepDialog::SetProgressStep(int /*step*/) {
    // The logic sets every position itself; the bar never steps on its own.
}

void PowerSweepDialog::SetProgressPos(int position) {
    m_progress->setValue(std::clamp(position, m_progress->minimum(), m_progress->maximum()));
}

int PowerSweepDialog::MessageBox(const std::string& text, const std::string& title,
                                 MessageButtons buttons, MessageKind kind) {
    return ShowMessageBox(this, text, title, buttons, kind);
}

// --- Placement -----------------------------------------------------------------------------------

ScreenRect PowerSweepDialog::GetWindowRect() const {
    if (isVisible() || !parentWidget()) {
        return ToScreenRect(frameGeometry());
    }
    // The opening places the dialog before it is shown, when the window system has not yet
    // told us its frame: take the frame of the parent's window, decorated the same way.
    const QWidget* parent = parentWidget()->window();
    const QRect outer = parent->frameGeometry();
    const QRect inner = parent->geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    return ToScreenRect(geometry().marginsAdded(frame));
}

ScreenRect PowerSweepDialog::GetParentRect() const {
    if (const QWidget* parent = parentWidget()) {
        return ToScreenRect(parent->window()->frameGeometry());
    }
    // Without a parent window the dialog is placed on the screen.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? ToScreenRect(screen->availableGeometry()) : ScreenRect{};
}

void PowerSweepDialog::MoveWindow(int left, int top) {
    move(left, top);
}
