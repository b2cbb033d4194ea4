/*
 * Fills a list whose index doubles as the COM number, with 0 for Auto, and holds device choices in
 * m_mapDevices until OK writes them to the settings. OnInitDialog has to run first, as it fills
 * the list and reads the stored port. The handlers that change a choice end in ShowSelection,
 * which brings the device text and both buttons in line with the list. Cancel writes nothing.
 */
#include "dialogs/ComSetup.h"

#include "comm/CommPort.h"
#include "comm/PortOpenError.h"
#include "dialogs/SerialDevices.h"
#include "platform/Profile.h"
#include "platform/Text.h"

#include <utility>

// An empty lister is replaced here, because calling an empty std::function in OnInitDialog would
// throw.
CComSetup::CComSetup(ComSetupControls& controls, const Profile& settings, DeviceLister lister)
    : m_controls(controls), m_settings(settings),
      m_lister(lister ? std::move(lister) : DeviceLister(&ListSerialDevices)) {}

// A choice made in this dialog wins over the settings. An empty string in the map stands for the
// default, so port 3 gives /dev/ttyS2; a port absent from the map is looked up in the settings.
std::string CComSetup::DeviceOf(int port) const {
    auto it = m_mapDevices.find(port);
    if (it == m_mapDevices.end()) {
        return CCommPort::DevicePath(m_settings, port);
    }
    return it->second.empty() ? Format("/dev/ttyS%d", port - 1) : it->second;
}

std::string CComSetup::EntryDevice(int index) const {
    return index == 0 ? std::string("each port in turn") : DeviceOf(index);
}

bool CComSetup::OnInitDialog() {
    m_controls.ResetList();
    m_controls.AddListEntry("Auto", EntryDevice(0));
    for (int n = 1; n <= kComPorts; ++n) {
        m_controls.AddListEntry(Format("COM%d", n), EntryDevice(n));
    }
    m_controls.SetDeviceList(m_lister());
    // The connection itself takes a missing "Port" as automatic; this dialog offers COM1.
    m_nPort = m_settings.GetProfileInt("Communication", "Port", 1);
    // A stored port outside 0 to 14, say 17, selects nothing.
    m_controls.SelectListEntry(m_nPort >= 0 && m_nPort <= kComPorts ? m_nPort : -1);
    ShowSelection();
    return true;
}

void CComSetup::ShowSelection() {
    const int index = m_controls.GetListSelection();
    const bool com = index >= 1 && index <= kComPorts;
    std::string text = com          ? Format("COM%d is %s", index, DeviceOf(index).c_str())
                       : index == 0 ? "Auto tries COM1 to COM19 in turn."
                                    : "";
    // Said before the user presses OK and waits for a connection that cannot be made.
    if (com) {
        if (const std::string problem = PortPermissionProblem(DeviceOf(index)); !problem.empty()) {
            text += "\n" + problem;
        }
    }
    m_controls.SetText(IDC_PORT_DEVICE, text);
    m_controls.Enable(IDC_USE_DEVICE, com);
    m_controls.Enable(IDC_DEFAULT_DEVICE, com);
}

void CComSetup::OnSelchangePort() {
    m_nPort = m_controls.GetListSelection();
    ShowSelection();
}

void CComSetup::OnUseDevice() {
    const int index = m_controls.GetListSelection();
    const std::string device = m_controls.GetSelectedDevice();
    if (index < 1 || index > kComPorts || device.empty()) {
        return;
    }
    m_mapDevices[index] = device;
    m_controls.SetListEntryDevice(index, EntryDevice(index));
    ShowSelection();
}

void CComSetup::OnDefaultDevice() {
    const int index = m_controls.GetListSelection();
    if (index < 1 || index > kComPorts) {
        return;
    }
    // The entry is emptied, not erased: without it DeviceOf would go back to the device in the
    // settings, and OnOK would leave the stored Com key as it was.
    m_mapDevices[index] = std::string();
    m_controls.SetListEntryDevice(index, EntryDevice(index));
    ShowSelection();
}

void CComSetup::OnOK() {
    m_nPort = m_controls.GetListSelection();
    // A stored port beyond the list leaves nothing selected: the stored value then stays as it
    // is rather than becoming -1, which names no port.
    if (m_nPort >= 0) {
        m_settings.WriteProfileInt("Communication", "Port", m_nPort);
        if (m_nPort == 0) {
            m_settings.WriteProfileInt("Communication", "PortUsed", 0);
        }
    }
    // The map holds just the ports changed here, so other Com keys stay untouched. A port put back
    // to its default is written as an empty string.
    for (const auto& [port, device] : m_mapDevices) {
        m_settings.WriteProfileString("Communication", Format("Com%d", port), device);
    }
    m_controls.EndDialog(IDOK);
}

void CComSetup::OnCancel() {
    m_controls.EndDialog(IDCANCEL);
}
