#include "dialogs/ConnectDialog.h"

#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The note window's widget. The CMsgWindow that uses it owns it; deleting the controls object
// deletes the widget (unless its owner window went first).
class NoteWindowControls : public MsgWindowControls {
public:
    explicit NoteWindowControls(QDialog* window, QLabel* text) : m_pWindow(window), m_pText(text) {}
    ~NoteWindowControls() override { delete m_pWindow.data(); }

    void SetText(const std::string& text) override {
        if (m_pText)
            m_pText->setText(ToQt(text));
    }
    std::string GetText() const override {
        return m_pText ? FromQt(m_pText->text()) : std::string();
    }
    void ShowWindow(bool show) override {
        if (!m_pWindow)
            return;
        if (show) {
            // The dialog is placed only when it first shows, after the note was centred on
            // it: a note that comes up hidden is centred again on where the dialog now is.
            if (!m_pWindow->isVisible())
                CenterWindow();
            m_pWindow->show();
            m_pWindow->raise();
        } else {
            m_pWindow->hide();
        }
    }
    bool IsWindowVisible() const override { return m_pWindow && m_pWindow->isVisible(); }
    void CenterWindow() override {
        if (!m_pWindow)
            return;
        m_pWindow->adjustSize();
        const QWidget* owner =
            m_pWindow->parentWidget() ? m_pWindow->parentWidget()->window() : nullptr;
        if (owner) {
            const QRect o = owner->frameGeometry();
            m_pWindow->move(o.center() - QPoint(m_pWindow->width() / 2, m_pWindow->height() / 2));
        }
    }

private:
    QPointer<QDialog> m_pWindow;
    QPointer<QLabel> m_pText;
};

QLabel* ValueLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // an instrument's text is never markup
    label->setMinimumWidth(
        label->fontMetrics().horizontalAdvance(QStringLiteral("INCORRECT DEVICE")));
    return label;
}

} // namespace

ConnectDialog::ConnectDialog(ProgramContext& context, QWidget* home)
    : QDialog(home), m_connect(*this, context), m_pHome(home) {
    setWindowTitle(QStringLiteral("Connect to KVAX 7300"));

    auto* top = new QHBoxLayout(this);
    auto* grid = new QGridLayout;
    const auto row = [this, grid](const QString& caption, int id, int r) {
        grid->addWidget(new QLabel(caption, this), r, 0);
        QLabel* value = ValueLabel(this);
        grid->addWidget(value, r, 1);
        m_controls[id] = value;
    };
    row(QStringLiteral("Model"), CConnect::IDC_MODEL, 0);
    row(QStringLiteral("Serial #"), CConnect::IDC_SERIAL, 1);
    row(QStringLiteral("Version #"), CConnect::IDC_VERSION, 2);
    row(QStringLiteral("Program"), CConnect::IDC_PROGRAM, 3);
    row(QStringLiteral("Port"), CConnect::IDC_PORT, 4);
    QLabel* status = ValueLabel(this);
    status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    grid->addWidget(status, 5, 0, 1, 2);
    m_controls[CConnect::IDC_STATUS] = status;
    grid->setColumnStretch(1, 1);
    top->addLayout(grid, 1);

    auto* buttons = new QVBoxLayout;
    auto* connectButton = new QPushButton(QStringLiteral("CONNECT"), this);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    done->setDefault(true);
    buttons->addWidget(connectButton);
    buttons->addWidget(done);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    top->addLayout(buttons);
    m_controls[CConnect::IDC_CONNECT] = connectButton;
    m_controls[IDOK] = done;
    m_controls[IDCANCEL] = cancel;

    setTabOrder(connectButton, done);
    setTabOrder(done, cancel);
    connect(connectButton, &QPushButton::clicked, this, [this] { m_connect.OnConnect(); });
    connect(done, &QPushButton::clicked, this, &ConnectDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &ConnectDialog::reject);
}

ConnectDialog::~ConnectDialog() {
    // The note window's widget is a child of this dialog: the logic lets go of it first.
    m_connect.m_pMsgWindow.reset();
}

QWidget* ConnectDialog::Control(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

void ConnectDialog::SetHome(QWidget* home) {
    m_pHome = home;
    if (!isVisible()) {
        setParent(home, windowFlags());
    }
}

int ConnectDialog::Run(QWidget* parent) {
    setParent(parent ? parent : m_pHome, windowFlags());
    adjustSize();
    // Placed now, as the window system would place it when it shows (centred over its
    // window), so that the note window opening first is centred on the dialog's place.
    if (const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr) {
        move(over->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    m_connect.OnInitDialog();
    int result = IDCANCEL;
    if (m_connect.GetResult() == 0) {
        exec();
    }
    result = m_connect.GetResult() == 0 ? IDCANCEL : m_connect.GetResult();
    // Back to the window that outlives every view.
    setParent(m_pHome, windowFlags());
    return result;
}

void ConnectDialog::accept() {
    if (m_connect.IsOpen())
        m_connect.OnOK();
}

void ConnectDialog::reject() {
    if (m_connect.IsOpen())
        m_connect.OnCancel();
}

void ConnectDialog::EndDialog(int result) {
    done(result == IDOK ? QDialog::Accepted : QDialog::Rejected);
}

void ConnectDialog::SetText(int id, const std::string& text) {
    if (auto* label = qobject_cast<QLabel*>(Control(id)))
        label->setText(ToQt(text));
}

std::string ConnectDialog::GetText(int id) const {
    if (auto* label = qobject_cast<QLabel*>(Control(id)))
        return FromQt(label->text());
    return {};
}

int ConnectDialog::MessageBox(const std::string& text, const std::string& title,
                              MessageButtons buttons, MessageKind kind) {
    return ShowMessageBox(this, text, title, buttons, kind);
}

std::unique_ptr<MsgWindowControls> ConnectDialog::CreateNoteWindow() {
    // A modeless tool window over the dialog: it never takes the input or blocks the loop.
    auto* note = new QDialog(this);
    // A tool window stays in front of the dialog that owns it, which comes up after it.
    note->setWindowFlag(Qt::Tool);
    note->setWindowTitle(QStringLiteral("Note"));
    note->setModal(false);
    auto* layout = new QVBoxLayout(note);
    auto* text = new QLabel(note);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    // 210 x 58 dialog units of the template, about 315 x 94 pixels.
    text->setMinimumSize(315, 60);
    layout->addWidget(text);
    m_pNote = note;
    return std::make_unique<NoteWindowControls>(note, text);
}
