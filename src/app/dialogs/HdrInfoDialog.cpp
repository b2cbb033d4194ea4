/*
 * Lays out the header form, registers its fields and buttons by control id, and connects it to
 * m_info. The constructor also loads the values, so the dialog shows the document as it was when
 * the dialog was made. OK and Cancel pass through accept and reject to m_info, which closes the
 * dialog through EndDialog.
 */
#include "dialogs/HdrInfoDialog.h"

#include "platform/qt/QtMessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

HdrInfoDialog::HdrInfoDialog(CVorlaneDoc& document, QWidget* parent)
    : SmallFormDialog(parent), m_info(*this, document) {
    setWindowTitle(QStringLiteral("Header Information"));
    auto* top = new QHBoxLayout(this);
    auto* grid = new QGridLayout;
    const auto caption = [this](const char* text) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };
    // Makes a read-only field, registered so that m_info can fill it and read it back. Plain text
    // keeps a name that looks like markup from being rendered as rich text.
    const auto sunken = [this](int id) {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 28);
        m_controls[id] = label;
        return label;
    };
    const auto edit = [this](int id) {
        auto* field = new QLineEdit(this);
        m_controls[id] = field;
        return field;
    };
    grid->addWidget(caption("Filename"), 0, 0);
    grid->addWidget(sunken(CHdrInfo::IDC_FILE_NAME), 0, 1);
    grid->addWidget(caption("Date"), 1, 0);
    grid->addWidget(sunken(CHdrInfo::IDC_DATE), 1, 1);
    grid->addWidget(caption("Test name"), 2, 0);
    grid->addWidget(sunken(CHdrInfo::IDC_TEST_NAME), 2, 1);
    grid->addWidget(caption("Technician"), 3, 0);
    grid->addWidget(edit(CHdrInfo::IDC_TECHNICIAN), 3, 1);
    grid->addWidget(caption("Model"), 4, 0);
    grid->addWidget(edit(CHdrInfo::IDC_MODEL), 4, 1);
    grid->addWidget(caption("Serial#"), 5, 0);
    grid->addWidget(edit(CHdrInfo::IDC_SERIAL), 5, 1);
    grid->addWidget(caption("Notes"), 6, 0);
    // Notes also covers the third column, the only one that stretches, so it alone widens with the
    // dialog.
    grid->addWidget(edit(CHdrInfo::IDC_NOTES), 6, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    top->addLayout(grid, 1);

    auto* buttons = new QVBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    top->addLayout(buttons);
    m_controls[IDOK] = ok;
    m_controls[IDCANCEL] = cancel;

    // The sunken labels are left out, as they take no input.
    const int order[] = {CHdrInfo::IDC_TECHNICIAN,
                         CHdrInfo::IDC_MODEL,
                         CHdrInfo::IDC_SERIAL,
                         CHdrInfo::IDC_NOTES,
                         IDOK,
                         IDCANCEL};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(Control(order[i - 1]), Control(order[i]));

    connect(ok, &QPushButton::clicked, this, &HdrInfoDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &HdrInfoDialog::reject);
    // Has to follow the registrations: SetControlText skips an id it does not know, and the field
    // would stay blank without notice.
    m_info.OnInitDialog();
    Control(CHdrInfo::IDC_TECHNICIAN)->setFocus();
}

HdrInfoDialog::~HdrInfoDialog() = default;

int HdrInfoDialog::MessageBox(const std::string& text, const std::string& title,
                              MessageButtons buttons, MessageKind kind) {
    return ShowMessageBox(this, text, title, buttons, kind);
}

// done is used because the overridden accept and reject call m_info, whose OnOK and OnCancel come
// back here: calling them would never end.
void HdrInfoDialog::EndDialog(int result) {
    done(result == IDOK ? QDialog::Accepted : QDialog::Rejected);
}

void HdrInfoDialog::accept() {
    m_info.OnOK();
}

void HdrInfoDialog::reject() {
    m_info.OnCancel();
}
