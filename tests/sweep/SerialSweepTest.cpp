// One whole sweep through the real serial driver against kvax-sim on a pseudo-terminal at
// 9600 baud. Real time: the bounds are generous, the definition short.

#include "SweepFixture.h"
#include "toolkit/SimProcess.h"
#include "toolkit/TempDir.h"

#include <unistd.h>

namespace {

class SerialSweep : public SweepFixture {
protected:
    EventLoop& ContextLoop() override { return m_realLoop; }

    // The dialog opened on the comm objects of the settings, as Vorlane opens it.
    void OpenDialog() {
        CreateCommObjects(Context(), kNoWindow);
        m_pDialog = std::make_unique<CPwrSweep>(m_ui, m_pDoc.get(), Context());
        m_pDialog->OnInitDialog();
    }
    // Until the instrument has answered and START may be pressed.
    void RunUntilReady() {
        ASSERT_TRUE(m_realLoop.RunUntil(
            [this] {
                return m_pDialog->GetPhase() == CPwrSweep::Ready && m_ui.IsEnabled(IDC_START);
            },
            30000))
            << m_ui.GetText(IDC_STATUS);
    }
    // START, and the whole sweep until the dialog closes.
    void StartAndRunToTheEnd() {
        m_pDialog->OnStart();
        ASSERT_TRUE(m_realLoop.RunUntil([this] { return m_pDialog->GetResult() != 0; }, 60000))
            << m_ui.GetText(IDC_STATUS);
    }

    TestEventLoop m_realLoop{true}; // the program runs on it instead of the virtual loop
};

TEST_F(SerialSweep, SweepThroughTheDriverRecordsWhatTheDeviceModelPredicts) {
    SimProcess sim({"--baud", "9600", "--delay", "20", "--temps", "250,260,270,280,290,300"});
    ASSERT_TRUE(sim.Ready());
    Settings().WriteProfileString("Communication", "Com1", sim.Link());
    Settings().WriteProfileInt("Communication", "Port", 1);
    Settings().WriteProfileInt("Sweep", "Temps", 1);
    WriteDefinition("Test", DefinitionText({{-30.0f, -28.0f, 1.0f}, {-25.5f, -25.0f, 0.5f}}));

    OpenDialog();
    ASSERT_NO_FATAL_FAILURE(RunUntilReady());
    ASSERT_NO_FATAL_FAILURE(StartAndRunToTheEnd());

    EXPECT_EQ(m_ui.m_results, std::vector<int>{IDOK});
    EXPECT_TRUE(m_ui.m_boxes.empty());
    // The simulator's device model with its defaults, as the in-process model computes it.
    const int levels[] = {-3000, -2900, -2800, -2550, -2500};
    ASSERT_EQ(m_pDoc->m_nCount, 5);
    for (int i = 0; i < 5; ++i) {
        const Reading r = PredictedReading(InstrumentConfig{}, levels[i]);
        const MeasurementPoint& p = m_pDoc->m_pPoints[static_cast<size_t>(i)];
        EXPECT_EQ(p.input, static_cast<float>(levels[i]) / 100.0f) << i;
        EXPECT_EQ(p.carrier, static_cast<float>(r.carrier) / 100.0f) << i;
        EXPECT_EQ(p.noise, static_cast<float>(r.noise) / 100.0f) << i;
        EXPECT_EQ(p.npr, static_cast<float>(r.npr) / 100.0f) << i;
        const TemperatureRecord& t = m_pDoc->m_pTemps[static_cast<size_t>(i)];
        EXPECT_EQ(t.NsTmp, 250);
        EXPECT_EQ(t.RxComp, 300);
    }
    EXPECT_EQ(Settings().GetProfileString("Options", "Range1"), "5:42 MHz");
}

// An instrument that answers the identification and the label reads after 600 ms, longer than
// the 500 ms the connection check allows: the late answer to a read is never taken for the
// next read, so the labels stored are the instrument's own, and the identification completes.
TEST_F(SerialSweep, SlowIdentificationStoresTheInstrumentsLabels) {
    SimProcess sim({"--baud", "9600", "--late-letters", "XG", "--late", "600"});
    ASSERT_TRUE(sim.Ready());
    Settings().WriteProfileString("Communication", "Com1", sim.Link());
    Settings().WriteProfileInt("Communication", "Port", 1);
    WriteDefinition("Test", DefinitionText({{-30.0f, -29.0f, 1.0f}}));

    OpenDialog();
    ASSERT_NO_FATAL_FAILURE(RunUntilReady());
    const InstrumentConfig defaults;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Settings().GetProfileString("Options", Format("Range%d", i + 1)),
                  defaults.m_strRangeLabels[i]);
        EXPECT_EQ(Settings().GetProfileString("Options", Format("Notch%d", i + 1)),
                  defaults.m_strNotchLabels[i]);
    }
    EXPECT_TRUE(m_ui.m_boxes.empty());
}

// At 2400 baud the four labels take about 550 ms on the line, longer than the 500 ms the
// connection check allows: the time-out follows the line's rate.
TEST_F(SerialSweep, IdentificationAndSweepAt2400Baud) {
    SimProcess sim({"--baud", "2400", "--delay", "20", "--fw-version", "V4.00"});
    ASSERT_TRUE(sim.Ready());
    Settings().WriteProfileString("Communication", "Com1", sim.Link());
    Settings().WriteProfileInt("Communication", "Port", 1);
    Settings().WriteProfileInt("Communication", "Baud", 2400);
    Settings().WriteProfileInt("Communication", "Retries", 0); // no second chance
    WriteDefinition("Test", DefinitionText({{-30.0f, -29.0f, 1.0f}}));

    OpenDialog();
    ASSERT_NO_FATAL_FAILURE(RunUntilReady());
    EXPECT_EQ(Settings().GetProfileString("Options", "Notch4"), "520 MHz");
    ASSERT_NO_FATAL_FAILURE(StartAndRunToTheEnd());
    EXPECT_EQ(m_ui.m_results, std::vector<int>{IDOK});
    EXPECT_TRUE(m_ui.m_boxes.empty());
    ASSERT_EQ(m_pDoc->m_nCount, 2);
    EXPECT_EQ(m_pDoc->m_pPoints[1].input, -29.0f);
}

// The instrument's port was not there when the dialog opened (adapter not plugged in, the
// simulator not started): once it is, CONNECT opens it afresh and the sweep can start. The
// port name stays the same; only what it leads to appears.
TEST_F(SerialSweep, ConnectOpensThePortAfresh) {
    TempDir dir;
    const std::string port = dir.Path("ttyKVAX");
    Settings().WriteProfileString("Communication", "Com1", port);
    Settings().WriteProfileInt("Communication", "Port", 1);
    WriteDefinition("Test", DefinitionText({{-30.0f, -29.0f, 1.0f}}));

    OpenDialog();
    ASSERT_TRUE(m_realLoop.RunUntil(
        [this] { return m_pDialog->GetPhase() == CPwrSweep::NeedConnect; }, 30000));
    EXPECT_EQ(m_ui.GetText(IDC_START), "CONNECT");

    SimProcess sim({"--baud", "9600", "--delay", "20"});
    ASSERT_TRUE(sim.Ready());
    ASSERT_EQ(::symlink(sim.Link().c_str(), port.c_str()), 0);
    m_pDialog->OnStart(); // CONNECT
    ASSERT_NO_FATAL_FAILURE(RunUntilReady());
    ASSERT_NO_FATAL_FAILURE(StartAndRunToTheEnd());
    EXPECT_EQ(m_ui.m_results, std::vector<int>{IDOK});
    EXPECT_EQ(m_pDoc->m_nCount, 2);
}

} // namespace
