#pragma once
// The "Com Port Setup" dialog (dialog 131) as a Qt widget; it only hosts CComSetup. The combo
// box's drop-down shows each entry's device in a second column, so the entries themselves read
// "Auto", "COM1" ... "COM14".
//
//     ComSetupDialog dialog(context.m_settings, parent);
//     if (dialog.exec() == QDialog::Accepted) { ... Connect ... }

#include "dialogs/ComSetup.h"

#include <QDialog>
#include <map>

class Profile;
class QComboBox;
class QListWidget;
class QStandardItemModel;

class ComSetupDialog : public QDialog, public ComSetupControls {
    Q_OBJECT

public:
    ComSetupDialog(const Profile& settings, QWidget* parent, CComSetup::DeviceLister lister = {});
    ~ComSetupDialog() override;

    CComSetup& Setup() { return m_setup; }
    QWidget* Control(int id) const;

    // --- ComSetupControls -----------------------------------------------------------------
    void SetText(int id, const std::string& text) override;
    std::string GetText(int id) const override;
    int MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                   MessageKind kind) override;
    void EndDialog(int result) override;
    void ResetList() override;
    void AddListEntry(const std::string& text, const std::string& device) override;
    void SetListEntryDevice(int index, const std::string& device) override;
    void SelectListEntry(int index) override;
    int GetListSelection() const override;
    void SetDeviceList(const std::vector<std::string>& devices) override;
    std::string GetSelectedDevice() const override;
    void Enable(int id, bool enable) override;

public slots:
    void accept() override;
    void reject() override;

private:
    CComSetup m_setup;
    QComboBox* m_comboPort = nullptr;
    QStandardItemModel* m_model = nullptr;
    QListWidget* m_listDevices = nullptr;
    std::map<int, QWidget*> m_controls;
    bool m_bEnded = false;
};
