#pragma once
// CComSetup: the "Com Port Setup" dialog (dialog 131) - its logic, without a widget.
//
// The combo box offers "Auto" (search the ports in turn) and "COM1" to "COM14". On Linux a COM
// number names a device: the "Communication" key Com<n> when it is set, else /dev/ttyS<n-1>.
// So that a user can find the instrument's adapter, the dialog shows beside each entry the
// device it stands for, lists the serial devices present, and lets the user give the selected
// COM number one of them (or its default back). Everything is stored on OK only: "Port" (the
// entry's index), "PortUsed" = 0 for Auto, and the Com<n> keys that were changed.

#include "dialogs/DialogControls.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class Profile;

class ComSetupControls : public DialogControls {
public:
    // The combo box 1002: entries with the device shown beside them.
    virtual void ResetList() = 0;
    virtual void AddListEntry(const std::string& text, const std::string& device) = 0;
    virtual void SetListEntryDevice(int index, const std::string& device) = 0;
    virtual void SelectListEntry(int index) = 0;
    virtual int GetListSelection() const = 0; // -1 when nothing is selected

    // The list of serial devices present.
    virtual void SetDeviceList(const std::vector<std::string>& devices) = 0;
    virtual std::string GetSelectedDevice() const = 0; // empty when none is selected

    virtual void Enable(int id, bool enable) = 0;
};

class CComSetup {
public:
    static constexpr int IDD = 131;
    static constexpr int IDC_PORT = 1002; // drop-down list: "Auto", "COM1" ... "COM14"
    // Controls of this system's own beside the template's.
    static constexpr int IDC_PORT_DEVICE = 1100;    // static: the selected entry's device
    static constexpr int IDC_DEVICE_LIST = 1101;    // list of the serial devices present
    static constexpr int IDC_USE_DEVICE = 1102;     // push button: the selected COM number uses it
    static constexpr int IDC_DEFAULT_DEVICE = 1103; // push button: back to /dev/ttyS<n-1>
    static constexpr int kComPorts = 14;

    using DeviceLister = std::function<std::vector<std::string>()>;

    // `settings`: the program's settings file. `lister` finds the devices present (the
    // machine's, when empty).
    CComSetup(ComSetupControls& controls, const Profile& settings, DeviceLister lister = {});

    bool OnInitDialog();
    void OnSelchangePort();
    void OnUseDevice();
    void OnDefaultDevice();
    void OnOK();
    void OnCancel();

    // The device that COM number n (1 to 14) stands for, changes not yet stored included.
    std::string DeviceOf(int port) const;
    // What the device column shows for entry `index`.
    std::string EntryDevice(int index) const;

    int m_nPort = -1; // the selected index, bound to 1002

private:
    void ShowSelection();

    ComSetupControls& m_controls;
    const Profile& m_settings;
    DeviceLister m_lister;
    std::map<int, std::string> m_mapDevices; // COM number -> device chosen here (empty: default)
};
