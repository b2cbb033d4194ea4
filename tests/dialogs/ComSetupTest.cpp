// The port setup's logic: what it offers, what OK stores, that Cancel stores nothing, and that
// a COM number given a device is the port the next Connect opens.

#include "dialogs/ComSetup.h"

#include "comm/CommPort.h"
#include "platform/Profile.h"
#include "toolkit/TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// Holds in memory what the dialog would show, so a test can look at the list, texts and enabled
// controls after each step. It raises no events by itself.
class ScriptedComSetup : public ComSetupControls {
public:
    void SetText(int id, const std::string& text) override { texts[id] = text; }
    std::string GetText(int id) const override {
        auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second;
    }
    int MessageBox(const std::string&, const std::string&, MessageButtons, MessageKind) override {
        return IDOK;
    }
    void EndDialog(int result) override { results.push_back(result); }
    void ResetList() override {
        entries.clear();
        selection = -1;
    }
    void AddListEntry(const std::string& text, const std::string& device) override {
        entries.emplace_back(text, device);
    }
    void SetListEntryDevice(int index, const std::string& device) override {
        // A bad index throws here and fails the test, instead of being ignored as it is in
        // SelectListEntry.
        entries.at(static_cast<std::size_t>(index)).second = device;
    }
    void SelectListEntry(int index) override {
        // An index outside the list clears the selection. The test with stored port 17 depends on
        // this, since the list ends at 14.
        selection = index >= 0 && index < static_cast<int>(entries.size()) ? index : -1;
    }
    int GetListSelection() const override { return selection; }
    void SetDeviceList(const std::vector<std::string>& list) override { devices = list; }
    std::string GetSelectedDevice() const override { return selectedDevice; }
    void Enable(int id, bool enable) override { enabled[id] = enable; }

    std::map<int, std::string> texts;
    std::map<int, bool> enabled;
    std::vector<std::pair<std::string, std::string>> entries;
    int selection = -1;
    std::vector<std::string> devices;
    std::string selectedDevice;
    std::vector<int> results;
};

class ComSetupTest : public ::testing::Test {
protected:
    // Each call builds a new dialog over the same settings and controls, so a second Open sees
    // what the first one stored, and results gathers the outcome of both. The function passed in
    // supplies a fixed device list, independent of the machine running the test.
    void Open() {
        m_pSetup = std::make_unique<CComSetup>(m_ui, m_settings, [] {
            return std::vector<std::string>{"/dev/serial/by-id/usb-KVAX_adapter-if00-port0",
                                            "/dev/ttyUSB0"};
        });
        m_pSetup->OnInitDialog();
    }
    // Setting the selection does not notify the dialog, so the change handler is called by hand,
    // as a user's click would cause it.
    void Select(int index) {
        m_ui.SelectListEntry(index);
        m_pSetup->OnSelchangePort();
    }
    std::string Stored(const char* key) const {
        return m_settings.GetProfileString("Communication", key, "<none>");
    }

    TempDir m_dir;
    Profile m_settings{m_dir.Path("Vorlane.ini")};
    ScriptedComSetup m_ui;
    std::unique_ptr<CComSetup> m_pSetup;
};

// The list index equals the COM number because Auto takes index 0, giving 1 + 14 = 15 entries.
// Without a stored device, COM n is /dev/ttyS(n-1), so COM14 is /dev/ttyS13.
TEST_F(ComSetupTest, OffersAutoAndFourteenPortsWithTheirDevicesAndSelectsCom1WhenNothingIsStored) {
    m_settings.WriteProfileString("Communication", "Com3", "/dev/ttyUSB0");
    Open();
    ASSERT_EQ(m_ui.entries.size(), 15u);
    EXPECT_EQ(m_ui.entries[0].first, "Auto");
    EXPECT_EQ(m_ui.entries[1], (std::pair<std::string, std::string>{"COM1", "/dev/ttyS0"}));
    EXPECT_EQ(m_ui.entries[3], (std::pair<std::string, std::string>{"COM3", "/dev/ttyUSB0"}));
    EXPECT_EQ(m_ui.entries[14], (std::pair<std::string, std::string>{"COM14", "/dev/ttyS13"}));
    EXPECT_EQ(m_ui.devices.size(), 2u);
    EXPECT_EQ(m_ui.selection, 1);
    EXPECT_EQ(m_ui.texts[CComSetup::IDC_PORT_DEVICE], "COM1 is /dev/ttyS0");
}

// PortUsed starts at 4 so that both outcomes are visible: choosing COM6 leaves it alone, while
// choosing Auto resets it to 0 and so forgets where the last search ended.
TEST_F(ComSetupTest, OkStoresThePortAndForAutoAlsoPortUsedZero) {
    m_settings.WriteProfileInt("Communication", "Port", 4);
    m_settings.WriteProfileInt("Communication", "PortUsed", 4);
    Open();
    EXPECT_EQ(m_ui.selection, 4);
    Select(6);
    m_pSetup->OnOK();
    EXPECT_EQ(Stored("Port"), "6");
    EXPECT_EQ(Stored("PortUsed"), "4");

    Open();
    Select(0);
    EXPECT_FALSE(m_ui.enabled[CComSetup::IDC_USE_DEVICE]);
    m_pSetup->OnOK();
    EXPECT_EQ(Stored("Port"), "0");
    EXPECT_EQ(Stored("PortUsed"), "0");
    EXPECT_EQ(m_ui.results, (std::vector<int>{IDOK, IDOK}));
}

TEST_F(ComSetupTest, CancelStoresNothingNotEvenADeviceChosen) {
    Open();
    Select(5);
    m_ui.selectedDevice = "/dev/ttyUSB0";
    m_pSetup->OnUseDevice();
    // The list shows the new device at once, but it stays with the dialog until OK; the missing
    // Com5 key below proves that.
    EXPECT_EQ(m_ui.entries[5].second, "/dev/ttyUSB0");
    m_pSetup->OnCancel();
    EXPECT_EQ(m_ui.results, std::vector<int>{IDCANCEL});
    EXPECT_EQ(Stored("Port"), "<none>");
    EXPECT_EQ(Stored("Com5"), "<none>");
}

TEST_F(ComSetupTest, ADeviceGivenToAComNumberIsWhatThatPortOpens) {
    m_settings.WriteProfileString("Communication", "Com2", "/dev/ttyACM7");
    Open();
    Select(3);
    m_ui.selectedDevice = "/dev/serial/by-id/usb-KVAX_adapter-if00-port0";
    m_pSetup->OnUseDevice();
    EXPECT_EQ(m_ui.texts[CComSetup::IDC_PORT_DEVICE],
              "COM3 is /dev/serial/by-id/usb-KVAX_adapter-if00-port0");
    // COM2 begins with a stored device, so going back to the default must also undo the stored
    // entry when OK is pressed, not just the text on screen.
    Select(2);
    m_pSetup->OnDefaultDevice();
    EXPECT_EQ(m_ui.entries[2].second, "/dev/ttyS1");
    // OK stores the port selected at that moment, so COM3 has to be selected again after the visit
    // to COM2. The device changes of both ports are stored all the same.
    Select(3);
    m_pSetup->OnOK();
    EXPECT_EQ(Stored("Port"), "3");
    EXPECT_EQ(CCommPort::DevicePath(m_settings, 3),
              "/dev/serial/by-id/usb-KVAX_adapter-if00-port0");
    EXPECT_EQ(CCommPort::DevicePath(m_settings, 2), "/dev/ttyS1");
}

// Opening the dialog and pressing OK without a choice must not overwrite the stored port with the
// missing selection, -1.
TEST_F(ComSetupTest, AStoredPortBeyondTheListSelectsNothingAndOkKeepsIt) {
    m_settings.WriteProfileInt("Communication", "Port", 17);
    Open();
    EXPECT_EQ(m_ui.selection, -1);
    m_pSetup->OnOK();
    EXPECT_EQ(Stored("Port"), "17");
}

} // namespace
