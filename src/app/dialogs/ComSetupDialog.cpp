/*
 * Builds the Qt widgets of the port dialog and connects them to m_setup, which holds the logic.
 * Clicks and selection changes go to its handlers, and it answers through the control methods
 * implemented here. m_controls links control ids to widgets, so it must be filled before
 * OnInitDialog runs at the end of the constructor. OK and Cancel pass through accept and reject to
 * the logic, which closes the dialog by calling EndDialog.
 */
#include "dialogs/ComSetupDialog.h"

#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

// m_setup only stores the reference to this object while the members are being set up. Its first
// call back comes from OnInitDialog, when the widgets exist.
ComSetupDialog::ComSetupDialog(const Profile& settings, QWidget* parent,
                               CComSetup::DeviceLister lister)
    : QDialog(parent), m_setup(*this, settings, std::move(lister)) {
    setWindowTitle(QStringLiteral("Com Port Setup"));
    auto* top = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    auto* group = new QGroupBox(QStringLiteral("Serial port"), this);
    auto* groupLayout = new QVBoxLayout(group);
    m_comboPort = new QComboBox(group);
    // Column 0 holds the entry and column 1 its device. The closed combo box shows column 0, its
    // default, while the tree view shows both.
    m_model = new QStandardItemModel(0, 2, m_comboPort);
    m_comboPort->setModel(m_model);
    // The drop-down: the entry, and beside it the device it stands for.
    auto* popup = new QTreeView(m_comboPort);
    popup->setRootIsDecorated(false);
    popup->setHeaderHidden(true);
    popup->setAllColumnsShowFocus(true);
    popup->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_comboPort->setView(popup);
    m_comboPort->setMinimumContentsLength(8);
    groupLayout->addWidget(m_comboPort);
    auto* device = new QLabel(group);
    // Plain text keeps Qt from reading markup into a device path or a permission message.
    device->setTextFormat(Qt::PlainText);
    device->setWordWrap(true);
    groupLayout->addWidget(device);
    groupLayout->addWidget(new QLabel(QStringLiteral("Select the com port to use."), group));
    left->addWidget(group);

    auto* present = new QGroupBox(QStringLiteral("Serial devices present"), this);
    auto* presentLayout = new QGridLayout(present);
    m_listDevices = new QListWidget(present);
    // Room for about 48 characters in the list's own font.
    m_listDevices->setMinimumWidth(
        m_listDevices->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 48);
    presentLayout->addWidget(m_listDevices, 0, 0, 1, 2);
    auto* use = new QPushButton(QStringLiteral("Use for this port"), present);
    auto* standard = new QPushButton(QStringLiteral("Default device"), present);
    presentLayout->addWidget(use, 1, 0);
    presentLayout->addWidget(standard, 1, 1);
    left->addWidget(present, 1);
    top->addLayout(left, 1);

    auto* buttons = new QVBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    top->addLayout(buttons);

    m_controls = {{CComSetup::IDC_PORT, m_comboPort},
                  {CComSetup::IDC_PORT_DEVICE, device},
                  {CComSetup::IDC_DEVICE_LIST, m_listDevices},
                  {CComSetup::IDC_USE_DEVICE, use},
                  {CComSetup::IDC_DEFAULT_DEVICE, standard},
                  {IDOK, ok},
                  {IDCANCEL, cancel}};
    // Tab goes from the port list straight to OK and Cancel, and only then to the device list and
    // its buttons.
    setTabOrder(m_comboPort, ok);
    setTabOrder(ok, cancel);
    setTabOrder(cancel, m_listDevices);
    setTabOrder(m_listDevices, use);
    setTabOrder(use, standard);

    connect(m_comboPort, &QComboBox::currentIndexChanged, this,
            [this] { m_setup.OnSelchangePort(); });
    connect(use, &QPushButton::clicked, this, [this] { m_setup.OnUseDevice(); });
    // A double click arrives even while the "Use for this port" button is disabled, as it is under
    // Auto. OnUseDevice checks the index itself and ignores it then.
    connect(m_listDevices, &QListWidget::itemDoubleClicked, this,
            [this] { m_setup.OnUseDevice(); });
    connect(standard, &QPushButton::clicked, this, [this] { m_setup.OnDefaultDevice(); });
    connect(ok, &QPushButton::clicked, this, &ComSetupDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &ComSetupDialog::reject);

    m_setup.OnInitDialog();
}

ComSetupDialog::~ComSetupDialog() = default;

// An unknown id gives null. qobject_cast passes null through, so SetText and Enable then do
// nothing and GetText returns an empty string.
QWidget* ComSetupDialog::Control(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// Does not call QDialog::accept: the logic stores the settings first and then closes the dialog
// through EndDialog. Once that has happened, m_bEnded stops a further call from storing again.
void ComSetupDialog::accept() {
    if (!m_bEnded)
        m_setup.OnOK();
}

// QDialog also brings the Escape key here, so it takes the same path as the Cancel button.
void ComSetupDialog::reject() {
    if (!m_bEnded)
        m_setup.OnCancel();
}

void ComSetupDialog::EndDialog(int result) {
    // Set before done, so that an accept or reject arriving while the dialog closes is ignored.
    m_bEnded = true;
    done(result == IDOK ? QDialog::Accepted : QDialog::Rejected);
}

void ComSetupDialog::SetText(int id, const std::string& text) {
    if (auto* label = qobject_cast<QLabel*>(Control(id)))
        label->setText(ToQt(text));
}

std::string ComSetupDialog::GetText(int id) const {
    if (auto* label = qobject_cast<QLabel*>(Control(id)))
        return FromQt(label->text());
    return {};
}

int ComSetupDialog::MessageBox(const std::string& text, const std::string& title,
                               MessageButtons buttons, MessageKind kind) {
    return ShowMessageBox(this, text, title, buttons, kind);
}

void ComSetupDialog::ResetList() {
    const QSignalBlocker block(m_comboPort);
    m_model->removeRows(0, m_model->rowCount());
}

void ComSetupDialog::AddListEntry(const std::string& text, const std::string& device) {
    // Qt selects the first row added to an empty combo box by itself. Unblocked, that would run
    // OnSelchangePort while the list is still being filled.
    const QSignalBlocker block(m_comboPort);
    auto* entry = new QStandardItem(ToQt(text));
    auto* path = new QStandardItem(PathToQt(device));
    path->setForeground(QColor(0x60, 0x60, 0x60));
    m_model->appendRow({entry, path});
}

void ComSetupDialog::SetListEntryDevice(int index, const std::string& device) {
    // item returns null for a row that does not exist, so such an index is ignored.
    if (QStandardItem* path = m_model->item(index, 1))
        path->setText(PathToQt(device));
}

void ComSetupDialog::SelectListEntry(int index) {
    // Unblocked, the change would run OnSelchangePort, which copies the selection into m_nPort: a
    // stored port of 17, shown as -1, would be lost at once. OnInitDialog calls ShowSelection
    // itself afterwards.
    const QSignalBlocker block(m_comboPort);
    m_comboPort->setCurrentIndex(index);
}

int ComSetupDialog::GetListSelection() const {
    // Qt gives -1 when nothing is selected, which is the value the interface asks for.
    return m_comboPort->currentIndex();
}

void ComSetupDialog::SetDeviceList(const std::vector<std::string>& devices) {
    m_listDevices->clear();
    for (const std::string& d : devices)
        m_listDevices->addItem(PathToQt(d));
}

std::string ComSetupDialog::GetSelectedDevice() const {
    const QListWidgetItem* item = m_listDevices->currentItem();
    // The path is read back from the row's text, so a row must show the path and nothing else;
    // added words would end up in the stored device.
    return item ? PathFromQt(item->text()) : std::string();
}

void ComSetupDialog::Enable(int id, bool enable) {
    if (QWidget* control = Control(id))
        control->setEnabled(enable);
}
