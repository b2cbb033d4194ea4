// The sweep sequencer against the in-process instrument model on the deterministic event loop:
// whole sweeps, every way of cancelling, the busy wait, out-of-range readings, lost and refused
// connections, the P and N replies, the notch check and the unattended run.

#include "FailingAllocation.h"
#include "SweepFixture.h"
#include "comm/Instrument.h"
#include "setup/NprSetup.h"

#include <cmath>

namespace {

using Sequencer = SweepFixture;

const std::vector<SegmentSpec> kSegments = {
    {-30.0f, -28.0f, 1.0f}, {-27.5f, -26.5f, 0.5f}, {-20.0f, -20.0f, 1.0f}};
// The input powers those segments step through, dBm.
const std::vector<float> kPlanned = {-30.0f, -29.0f, -28.0f, -27.5f, -27.0f, -26.5f, -20.0f};

// The commands of identification and label reading with firmware V3.00.
const std::vector<std::string> kOpening = {"X", "G2000010", "G2023040", "G2027040"};

TEST_F(Sequencer, FullSweepRecordsWhatTheDeviceModelPredicts) {
    const struct {
        const char* units;
        bool temps;
    } cases[] = {{"dBm", false}, {"dBm", true}, {"dBmV/Hz", false}, {"dBuV/Hz", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.units << (c.temps ? " with temperatures" : ""));
        ResetCase();
        WriteDefinition("Test", DefinitionText(kSegments, c.units));
        Settings().WriteProfileInt("Sweep", "Temps", c.temps ? 1 : 0);
        OpenReady();
        StartAndRun();

        EXPECT_EQ(m_ui.m_results, std::vector<int>{IDOK});
        EXPECT_TRUE(m_ui.m_boxes.empty()) << m_ui.BoxTexts().front();

        // On the wire: identification, labels, range and notch, one level command per step
        // (each followed by "T" when temperatures are recorded), end of test, finish.
        std::vector<std::string> expected = kOpening;
        expected.push_back("H110");
        const std::vector<int> levels = Levels();
        for (int level : levels) {
            expected.push_back(Format("R%04X", static_cast<unsigned>(level) & 0xFFFF));
            if (c.temps)
                expected.push_back("T");
        }
        expected.push_back("A031F0000");
        expected.push_back("Q");
        EXPECT_EQ(Commands(), expected);

        // Every step at its planned power, to the hundredth the unit conversion allows.
        ASSERT_EQ(levels.size(), kPlanned.size());
        for (std::size_t i = 0; i < levels.size(); ++i) {
            EXPECT_NEAR(levels[i], kPlanned[i] * 100.0f, 1.0) << "step " << i;
        }
        // And every point exactly as the model answered it.
        const CVorlaneDoc& doc = *m_pDoc;
        ASSERT_EQ(doc.m_nCount, static_cast<int>(levels.size()));
        // A whole sweep: as many points as planned, and the instrument that measured them.
        EXPECT_EQ(doc.m_nPlannedSteps, doc.m_nCount);
        EXPECT_FALSE(doc.IsIncomplete());
        EXPECT_EQ(doc.m_strInstrumentModel, "KVAX 7300");
        EXPECT_EQ(doc.m_strInstrumentSerial, "0012345");
        EXPECT_FALSE(doc.m_strInstrumentFirmware.empty());
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const Reading r = PredictedReading(m_model.Config(), levels[i]);
            const MeasurementPoint& p = doc.m_pPoints[i];
            EXPECT_EQ(p.input, static_cast<float>(r.input) / 100.0f);
            EXPECT_EQ(p.carrier, static_cast<float>(r.carrier) / 100.0f);
            EXPECT_EQ(p.noise, static_cast<float>(r.noise) / 100.0f);
            EXPECT_EQ(p.npr, static_cast<float>(r.npr) / 100.0f);
            if (c.temps) {
                const TemperatureRecord& t = doc.m_pTemps[i];
                const int* want = m_model.Config().m_nTemps;
                EXPECT_EQ(
                    (std::vector<int>{t.NsTmp, t.FsTmp, t.RxTmp, t.DnTmp, t.TxComp, t.RxComp}),
                    (std::vector<int>(want, want + 6)));
            }
        }
        EXPECT_EQ(doc.HasTemperatures(), c.temps);
        EXPECT_EQ(std::string(doc.GetUnitsName()), c.units);
        EXPECT_EQ(m_ui.GetText(IDC_UNITS), c.units);
        EXPECT_EQ(doc.m_fFloor, 0.0f);

        // The dialog's last picture of the sweep.
        EXPECT_EQ(m_ui.GetText(IDC_STATUS), "Test complete.");
        EXPECT_NE(
            std::find(m_ui.m_statusHistory.begin(), m_ui.m_statusHistory.end(), "Sweeping..."),
            m_ui.m_statusHistory.end());
        EXPECT_EQ(m_ui.GetText(IDC_SEGMENT), "3");
        EXPECT_EQ(m_ui.GetText(IDC_SEGMENTS), "3");
        EXPECT_EQ(m_ui.GetText(IDC_STEP), "1");
        EXPECT_EQ(m_ui.GetText(IDC_STEPS), "1");
        EXPECT_EQ(m_ui.GetText(IDC_NPR), Format("%.1f", static_cast<double>(doc.m_pPoints[6].npr)));
        EXPECT_EQ(m_ui.m_nProgressUpper, 7);
        EXPECT_EQ(m_ui.m_nProgressPos, 7);
        EXPECT_EQ(m_ui.GetText(IDC_START), "START");
        EXPECT_FALSE(m_ui.IsEnabled(IDC_START));
    }
}

// An instrument that answers "T" with a bare ACK: the sweep goes on at once to the next step,
// and a point whose temperatures were not read gets none, never an earlier step's.
TEST_F(Sequencer, TemperaturesAnsweredByABareAck) {
    WriteDefinition("Test", DefinitionText(kSegments));
    Settings().WriteProfileInt("Sweep", "Temps", 1);
    m_nByteTimeUs = 1000; // 1 ms a byte: the steps come one after the other in time
    OpenReady();
    const std::uint64_t start = m_loop.NowMs();
    m_pDialog->OnStart();
    // The first "T" gets its reply; from then on the instrument answers "T" with ACK.
    ASSERT_TRUE(RunUntil([this] { return CountOf("T") == 1; }));
    m_model.Config().m_bTReplyAck = true;
    ASSERT_TRUE(RunUntilClosed());
    EXPECT_LT(m_loop.NowMs() - start, 5000u); // no time-out waited for
    EXPECT_EQ(m_ui.m_results, std::vector<int>{IDOK});
    EXPECT_TRUE(m_ui.m_boxes.empty());
    EXPECT_EQ(CountOf("T"), 7);
    ASSERT_EQ(m_pDoc->m_nCount, 7);
    const int* want = m_model.Config().m_nTemps;
    const TemperatureRecord& first = m_pDoc->m_pTemps[0];
    EXPECT_EQ((std::vector<int>{first.NsTmp, first.RxComp}), (std::vector<int>{want[0], want[5]}));
    for (std::size_t i = 1; i < 7; ++i) {
        const TemperatureRecord& t = m_pDoc->m_pTemps[i];
        EXPECT_EQ((std::vector<int>{t.NsTmp, t.FsTmp, t.RxTmp, t.DnTmp, t.TxComp, t.RxComp}),
                  (std::vector<int>(6, 0)))
            << "point " << i;
    }
}

TEST_F(Sequencer, StartHandsTheTestOverToTheDocumentAndTheSettings) {
    const struct {
        bool autoScale;
        float xMin, xMax;       // in the file
        float wantMin, wantMax; // on the document
        std::vector<SegmentSpec> segments;
    } cases[] = {
        {true, -32.3f, 7.2f, -35.0f, 10.0f, {{-30.0f, -29.0f, 1.0f}}},
        {true, -0.4f, 0.35f, -0.4f, 0.4f, {{-0.3f, -0.1f, 0.1f}}},
        {false, -32.3f, 7.2f, -32.3f, 7.2f, {{-30.0f, -29.0f, 1.0f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.xMin << " .. " << c.xMax << (c.autoScale ? " auto" : ""));
        ResetCase();
        WriteDefinition("Test", DefinitionText(c.segments, "dBm", "5:42 MHz", "20 MHz", c.autoScale,
                                               c.xMin, c.xMax));
        // The document still holds the points of an earlier sweep.
        m_pDoc->AddMeasurement(1.0f, 2.0f, 3.0f, 4.0f);
        m_pDoc->AddMeasurement(1.0f, 2.0f, 3.0f, 4.0f);
        int views = 0;
        m_pDoc->AddView([&views] { ++views; });
        OpenReady();
        m_ui.SetText(IDC_TECHNICIAN, "Ann Tech");
        m_ui.SetText(IDC_MODEL, "LNA-7");
        m_ui.SetText(IDC_SERIAL, "SN 0042");
        m_ui.SetText(IDC_NOTES, "first run");
        m_pDialog->OnRangeButton(IDC_RANGE1);
        m_pDialog->OnNotchButton(IDC_NOTCH1);
        StartAndRun();

        const CVorlaneDoc& doc = *m_pDoc;
        EXPECT_EQ(doc.m_nCount, static_cast<int>(Levels().size()));
        EXPECT_GT(views, doc.m_nCount); // cleared, then every point, then the end
        EXPECT_EQ(doc.m_strFreqRange, "5:42 MHz");
        EXPECT_EQ(doc.m_strNotchFreq, "20 MHz");
        EXPECT_EQ(doc.m_nUnits, 0);
        EXPECT_NEAR(doc.GetGraphXMin(), c.wantMin, 0.001);
        EXPECT_NEAR(doc.GetGraphXMax(), c.wantMax, 0.001);
        EXPECT_FLOAT_EQ(doc.GetGraphYMin(), 5.0f);
        EXPECT_FLOAT_EQ(doc.GetGraphYMax(), 45.0f);
        EXPECT_FLOAT_EQ(doc.m_fSpecLimit, 35.0f);
        EXPECT_FLOAT_EQ(doc.m_fRangeLimit, 12.0f);
        EXPECT_EQ(doc.m_strTestName, "Test");
        EXPECT_EQ(doc.m_strTechnician, "Ann Tech");
        EXPECT_EQ(doc.m_strModel, "LNA-7");
        EXPECT_EQ(doc.m_strSerial, "SN 0042");
        EXPECT_EQ(doc.m_strNotes, "first run");

        EXPECT_EQ(Settings().GetProfileInt("Sweep", "Range", 0), 1);
        EXPECT_EQ(Settings().GetProfileInt("Sweep", "Notch", 0), 1);
        EXPECT_EQ(Settings().GetProfileString("Previous", "Technician"), "Ann Tech");
        EXPECT_EQ(Settings().GetProfileString("Previous", "Model"), "LNA-7");
        EXPECT_EQ(Settings().GetProfileString("Previous", "Serial"), "SN 0042");
        EXPECT_EQ(Settings().GetProfileString("Previous", "Notes"), "first run");
        EXPECT_EQ(Settings().GetProfileString("Options", "Range3"), "50:550 MHz");
        EXPECT_EQ(Settings().GetProfileString("Options", "Notch4"), "520 MHz");
    }
}

TEST_F(Sequencer, CancelPaths) {
    enum class When { Identifying, Ready, LevelOutstanding, NothingOutstanding, AnswerNeverComes };
    const struct {
        const char* name;
        When when;
        int result;
        std::vector<std::string> tail; // the last commands on the wire
    } cases[] = {
        {"while identifying", When::Identifying, IDCANCEL, {"X"}},
        {"before START", When::Ready, IDCANCEL, {"G2027040"}},
        {"level command outstanding", When::LevelOutstanding, IDOK, {"RF4AC", "A031F0000", "Q"}},
        // The acknowledgement of the end-of-test command is answered with a second one.
        {"nothing outstanding",
         When::NothingOutstanding,
         IDOK,
         {"T", "A031F0000", "A031F0000", "Q"}},
        {"answer never comes", When::AnswerNeverComes, IDOK, {"RF4AC", "RF4AC", "RF4AC", "RF4AC"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCase();
        WriteDefinition("Test", DefinitionText(kSegments));
        InstrumentConfig& config = m_model.Config();
        switch (c.when) {
        case When::Identifying:
            Open();
            break;
        case When::Ready:
            OpenReady();
            break;
        case When::LevelOutstanding:
            config.m_nMeasureDelayMs = 100;
            OpenReady();
            m_pDialog->OnStart();
            RunUntil([this] { return Levels().size() == 2; });
            break;
        case When::NothingOutstanding: {
            // A temperature request does not count as a command out: cancel while "T" is
            // on its way back.
            Settings().WriteProfileInt("Sweep", "Temps", 1);
            m_nByteTimeUs = 1000; // 1 ms a byte: the reply takes a while to come back
            OpenReady();
            m_pDialog->OnStart();
            RunUntil([this] { return !Commands().empty() && Commands().back() == "T"; });
            ASSERT_TRUE(m_pDialog->IsRunning());
            ASSERT_FALSE(m_pDialog->HasCommandOut());
            break;
        }
        case When::AnswerNeverComes:
            OpenReady();
            config.m_nSilentAfter = static_cast<int>(Commands().size()) + 2; // H and one level
            m_pDialog->OnStart();
            RunUntil([this] { return Levels().size() == 2; });
            break;
        }
        m_pDialog->OnCancel();
        // With nothing outstanding the test ends at once.
        EXPECT_EQ(m_ui.GetText(IDC_STATUS),
                  c.when == When::NothingOutstanding ? "Test complete." : "Cancelling test...");
        EXPECT_FALSE(m_ui.IsEnabled(IDCANCEL));
        ASSERT_TRUE(RunUntilClosed());
        EXPECT_EQ(m_ui.m_results, std::vector<int>{c.result});
        // The last commands, and nothing after them once the dialog is closed.
        m_loop.AdvanceBy(60000);
        EXPECT_EQ(Tail(Commands(), c.tail.size()), c.tail);
        EXPECT_TRUE(m_ui.m_boxes.empty());
    }
}

TEST_F(Sequencer, BusyInstrumentIsAskedAgainEveryFiveSeconds) {
    WriteDefinition("Test", DefinitionText(kSegments));
    m_model.Config().m_nBusyCount = 2;
    Open();
    RunUntil([this] { return m_pDialog->GetPhase() == CPwrSweep::BusyWait; });
    EXPECT_EQ(m_ui.GetText(IDC_STATUS), "KVAX busy on other port, waiting...");
    EXPECT_EQ(m_pDialog->m_nBusyTimer, CPwrSweep::kBusyTimerId);
    m_loop.AdvanceBy(4999);
    EXPECT_EQ(CountOf("X"), 1);
    m_loop.AdvanceBy(1);
    EXPECT_EQ(CountOf("X"), 2);
    EXPECT_NE(
        std::find(m_ui.m_statusHistory.begin(), m_ui.m_statusHistory.end(), "Reconnecting..."),
        m_ui.m_statusHistory.end());

    RunUntil([this] { return m_pDialog->GetPhase() == CPwrSweep::Ready; });
    EXPECT_EQ(CountOf("X"), 3);
    EXPECT_GE(m_loop.NowMs(), 10000u);
    StartAndRun();
    EXPECT_EQ(m_ui.m_results, std::vector<int>{IDOK});
    EXPECT_EQ(m_pDoc->m_nCount, 7);
    EXPECT_TRUE(m_ui.m_boxes.empty());
}

TEST_F(Sequencer, UnusableReadingsAreRepeatedThenTheUserDecides) {
    const int second = -2900; // the level of the second step
    const struct {
        const char* name;
        std::set<int> badSteps;  // level commands counted from 1
        std::set<int> badLevels; // levels that always read out of range
        bool ackOnly;
        std::deque<int> answers;
        int questions;
        std::vector<int> levels;   // sent
        std::vector<float> inputs; // recorded
    } cases[] = {
        {"once",
         {2},
         {},
         false,
         {},
         0,
         {-3000, -2900, -2900, -2800, -2750, -2700, -2650, -2000},
         {-30.0f, -29.0f, -28.0f, -27.5f, -27.0f, -26.5f, -20.0f}},
        {"three times, OK",
         {},
         {second},
         false,
         {IDOK},
         1,
         {-3000, -2900, -2900, -2900, -2800, -2750, -2700, -2650, -2000},
         {-30.0f, -28.0f, -27.5f, -27.0f, -26.5f, -20.0f}},
        {"three times, Cancel",
         {},
         {second},
         false,
         {IDCANCEL},
         1,
         {-3000, -2900, -2900, -2900},
         {-30.0f}},
        // An ACK to a level command carries no measurement: nothing is recorded from it.
        {"ACK without reading, Cancel", {}, {}, true, {IDCANCEL}, 1, {-3000, -3000, -3000}, {}},
        {"ACK without reading, OK",
         {},
         {},
         true,
         {IDOK, IDOK, IDOK, IDOK, IDOK, IDOK, IDOK},
         7,
         {-3000, -3000, -3000, -2900, -2900, -2900, -2800, -2800, -2800, -2750, -2750,
          -2750, -2700, -2700, -2700, -2650, -2650, -2650, -2000, -2000, -2000},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCase();
        m_ui.m_answers = c.answers;
        m_model.Config().m_outOfRangeSteps = c.badSteps;
        m_model.Config().m_outOfRangeLevels = c.badLevels;
        m_model.Config().m_bRAckOnly = c.ackOnly;
        WriteDefinition("Test", DefinitionText(kSegments));
        OpenReady();
        StartAndRun();

        EXPECT_EQ(m_ui.m_results, std::vector<int>{IDOK});
        EXPECT_EQ(Levels(), c.levels);
        ASSERT_EQ(static_cast<int>(m_ui.m_boxes.size()), c.questions);
        for (const auto& box : m_ui.m_boxes) {
            EXPECT_EQ(box.text, "Data out of range, continue with test?");
            EXPECT_EQ(box.title, "Error");
            EXPECT_EQ(box.buttons, MessageButtons::OkCancel);
        }
        ASSERT_EQ(m_pDoc->m_nCount, static_cast<int>(c.inputs.size()));
        for (std::size_t i = 0; i < c.inputs.size(); ++i) {
            EXPECT_FLOAT_EQ(m_pDoc->m_pPoints[i].input, c.inputs[i]);
            EXPECT_LE(m_pDoc->m_pPoints[i].carrier, 320.0f);
        }
        EXPECT_EQ(m_ui.GetText(IDC_STATUS), "Test complete.");
        EXPECT_EQ(Tail(Commands(), 2), (std::vector<std::string>{"A031F0000", "Q"}));
    }
}

TEST_F(Sequencer, RepeatedStepKeepsItsNumberOnScreen) {
    m_model.Config().m_outOfRangeSteps = {2};
    m_model.Config().m_nMeasureDelayMs = 100;
    WriteDefinition("Test", DefinitionText(kSegments));
    OpenReady();
    m_pDialog->OnStart();
    RunUntil([this] { return Levels().size() == 3; }); // the repetition of step 2 is out
    EXPECT_EQ(m_ui.GetText(IDC_STEP), "2");
    EXPECT_EQ(m_ui.GetText(IDC_POWER), "-29.0");
    EXPECT_EQ(m_pDoc->m_nCount, 1);
}

TEST_F(Sequencer, NoResponseOffersConnectAndRecovers) {
    const struct {
        const char* name;
        int silentAfter; // commands answered before the instrument falls silent
        std::uint64_t failsAfterMs;
    } cases[] = {
        {"at opening", 0, 2000},    // "X" sent 4 times, 500 ms each
        {"in the sweep", 7, 40000}, // the third level command, 10 s each
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCase();
        WriteDefinition("Test", DefinitionText(kSegments));
        m_model.Config().m_nSilentAfter = c.silentAfter;
        Open();
        if (c.silentAfter > 0) {
            RunUntil([this] { return m_pDialog->GetPhase() == CPwrSweep::Ready; });
            m_pDialog->OnStart();
        }
        const std::uint64_t start = m_loop.NowMs();
        RunUntil([this] { return m_pDialog->GetPhase() == CPwrSweep::NeedConnect; });
        EXPECT_EQ(m_loop.NowMs() - start, c.failsAfterMs);
        EXPECT_EQ(m_ui.BoxTexts(),
                  std::vector<std::string>{
                      "No response from KVAX 7300. Make sure unit is powered on and connected."});
        EXPECT_EQ(m_ui.GetText(IDC_START), "CONNECT");
        EXPECT_TRUE(m_ui.IsEnabled(IDC_START));
        EXPECT_EQ(m_ui.GetText(IDC_STATUS), "Press CONNECT to try again.");
        EXPECT_FALSE(m_pDialog->IsRunning());
        EXPECT_TRUE(m_ui.m_results.empty());

        // The instrument is back: CONNECT checks the connection, then a whole sweep runs.
        m_model.Config().m_nSilentAfter = -1;
        m_pDialog->OnStart();
        EXPECT_EQ(m_ui.GetText(IDC_START), "START");
        EXPECT_FALSE(m_ui.IsEnabled(IDC_START));
        EXPECT_EQ(m_ui.GetText(IDC_STATUS), "Checking connection...");
        RunUntil([this] { return m_pDialog->GetPhase() == CPwrSweep::Ready; });
        EXPECT_TRUE(m_ui.IsEnabled(IDC_START));
        StartAndRun();
        EXPECT_EQ(m_ui.m_results, std::vector<int>{IDOK});
        EXPECT_EQ(m_pDoc->m_nCount, 7);
    }
}

// A link failure in the middle of a sweep: after CONNECT, START offers to resume it at the
// step where it stopped, keeping its points (range and notch sent again); Cancel starts over.
TEST_F(Sequencer, ASweepStoppedByTheLinkIsResumedAfterConnect) {
    for (int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer == IDOK ? "resume" : "start over");
        ResetCase();
        WriteDefinition("Test", DefinitionText(kSegments));
        m_model.Config().m_nSilentAfter = 7; // the third level command gets no answer
        OpenReady();
        m_pDialog->OnStart();
        RunUntil([this] { return m_pDialog->GetPhase() == CPwrSweep::NeedConnect; });
        ASSERT_EQ(m_pDoc->m_nCount, 2);
        m_model.Config().m_nSilentAfter = -1;
        m_model.ClearLog();
        m_pDialog->OnStart(); // CONNECT
        RunUntil([this] { return m_pDialog->GetPhase() == CPwrSweep::Ready; });
        m_ui.m_boxes.clear();
        m_ui.m_answers = {answer};
        StartAndRun();
        ASSERT_EQ(m_ui.m_boxes.size(), 1u);
        EXPECT_EQ(m_ui.m_boxes[0].text,
                  "The sweep stopped at step 3 of segment 1 when the link failed. Resume it "
                  "there, keeping its 2 points? (Cancel starts it over.)");
        EXPECT_EQ(m_ui.m_results, std::vector<int>{IDOK});
        ASSERT_EQ(m_pDoc->m_nCount, 7);
        for (std::size_t i = 0; i < 7; ++i)
            EXPECT_EQ(m_pDoc->m_pPoints[i].input, kPlanned[i]) << i;
        // After the identification: the range and notch again, then the steps still to do.
        const std::vector<int> levels = Levels();
        EXPECT_EQ(levels.size(), answer == IDOK ? 5u : 7u);
        EXPECT_EQ(CountOf("H110"), 1);
    }
}

TEST_F(Sequencer, FailuresOfTheConnectionAndTheDevice) {
    const struct {
        const char* name;
        void (*configure)(InstrumentConfig&);
        const char* message;
        int phase;
        bool startEnabled;
    } cases[] = {
        {"every command refused", [](InstrumentConfig& c) { c.m_fNakRate = 1.0; },
         "NAK received from KVAX 7300.", CPwrSweep::NeedConnect, true},
        {"every reply garbled", [](InstrumentConfig& c) { c.m_fBadChecksumRate = 1.0; },
         "Error from KVAX 7300 communication driver.", CPwrSweep::NeedConnect, true},
        {"another device", [](InstrumentConfig& c) { c.m_strModel = "ABCD 7300"; },
         "Attached device is not an KVAX. Check device and/or com port.", CPwrSweep::NeedConnect,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCase();
        c.configure(m_model.Config());
        WriteDefinition("Test", DefinitionText(kSegments));
        Open();
        RunUntil([this] { return !m_ui.m_boxes.empty(); });
        m_loop.AdvanceBy(60000);
        ASSERT_EQ(m_ui.m_boxes.size(), 1u);
        EXPECT_EQ(m_ui.m_boxes[0].text, c.message);
        EXPECT_EQ(m_ui.m_boxes[0].title, "Error");
        EXPECT_EQ(m_pDialog->GetPhase(), c.phase);
        EXPECT_EQ(m_ui.IsEnabled(IDC_START), c.startEnabled);
        if (c.startEnabled) {
            EXPECT_EQ(m_ui.GetText(IDC_START), "CONNECT");
            EXPECT_EQ(m_ui.GetText(IDC_STATUS), "Press CONNECT to establish communication.");
        }
        EXPECT_EQ(CountOf("G2023040"), 0); // no labels were asked for
        EXPECT_TRUE(m_ui.m_results.empty());
        // Choosing a definition again changes nothing of that: START is no way round CONNECT
        // or round a device that is not the instrument.
        m_pDialog->OnSelchangeSetupList();
        m_loop.AdvanceBy(60000);
        EXPECT_EQ(m_ui.IsEnabled(IDC_START), c.startEnabled);

        // The fault put right (the instrument on the port at last), CONNECT gets to START.
        m_model.Config() = InstrumentConfig();
        m_pDialog->OnStart();
        RunUntil([this] { return m_pDialog->GetPhase() == CPwrSweep::Ready; });
        EXPECT_EQ(m_ui.GetText(IDC_START), "START");
        EXPECT_TRUE(m_ui.IsEnabled(IDC_START));
        EXPECT_EQ(m_ui.GetText(IDC_STATUS), "Press START to begin.");
    }
}

TEST_F(Sequencer, ChoicesAreFixedWhileTheSweepRunsAndTheWaitIsShown) {
    // The instrument falls silent at the third level command: the sweep waits through the
    // link's repetitions, then offers CONNECT.
    WriteDefinition("Test", DefinitionText(kSegments));
    OpenReady();
    const int choices[] = {IDC_TECHNICIAN, IDC_MODEL,  IDC_SERIAL, IDC_NOTES,  IDC_SETUP_LIST,
                           IDC_REFRESH,    IDC_RANGE1, IDC_RANGE2, IDC_RANGE3, IDC_RANGE4,
                           IDC_NOTCH1,     IDC_NOTCH2, IDC_NOTCH3, IDC_NOTCH4};
    std::map<int, bool> before;
    for (int id : choices) {
        before[id] = m_ui.IsEnabled(id);
    }
    EXPECT_TRUE(before[IDC_SERIAL]);
    EXPECT_TRUE(before[IDC_RANGE2]);

    m_model.Config().m_nSilentAfter = static_cast<int>(Commands().size()) + 3; // H, two levels
    m_ui.SetText(IDC_SERIAL, "SN-1");
    m_pDialog->OnStart();
    RunUntil([this] { return Levels().size() == 3; });
    for (int id : choices) {
        EXPECT_FALSE(m_ui.IsEnabled(id)) << "control " << id;
    }
    EXPECT_TRUE(m_ui.IsEnabled(IDC_EDIT));
    EXPECT_EQ(m_ui.GetText(IDC_SERIAL), "SN-1");

    RunUntil([this] { return m_pDialog->GetPhase() == CPwrSweep::NeedConnect; });
    const std::vector<std::string> waited = {
        "No answer from the instrument, trying again (1 of 3)...",
        "No answer from the instrument, trying again (2 of 3)...",
        "No answer from the instrument, trying again (3 of 3)...", "Press CONNECT to try again."};
    EXPECT_EQ(Tail(m_ui.m_statusHistory, waited.size()), waited);
    for (int id : choices) {
        EXPECT_EQ(m_ui.IsEnabled(id), before[id]) << "control " << id;
    }
}

TEST_F(Sequencer, TimeLeftFollowsThePaceOfTheSteps) {
    WriteDefinition("Test", DefinitionText(kSegments)); // 7 steps
    m_model.Config().m_nMeasureDelayMs = 3000;
    OpenReady();
    m_pDialog->OnStart();
    // Before anything is measured: the estimate for the line speed.
    RunUntil([this] { return Levels().size() == 1; });
    EXPECT_EQ(m_ui.GetText(IDC_TIME_LEFT), "about 1 s left");
    // Two steps took 6 s: five more take 15 s.
    RunUntil([this] { return Levels().size() == 3; });
    EXPECT_EQ(m_ui.GetText(IDC_STEP), "3");
    EXPECT_EQ(m_ui.GetText(IDC_TIME_LEFT), "about 15 s left");
    ASSERT_TRUE(RunUntilClosed());
    EXPECT_EQ(m_ui.GetText(IDC_TIME_LEFT), "");
}

TEST_F(Sequencer, PowerOutsideTheMeasuringRange) {
    // Over range ends the test normally with the points so far; under range offers CONNECT.
    WriteDefinition("Test", DefinitionText(kSegments));
    m_model.Config().m_fOverLimit = -28.5f;
    OpenReady();
    StartAndRun();
    EXPECT_EQ(m_ui.BoxTexts(),
              std::vector<std::string>{"Measured power too high.  Consider inserting "
                                       "attenuation in front of KVAX 7100 Reciever Input."});
    EXPECT_EQ(m_ui.m_results, std::vector<int>{IDOK});
    EXPECT_EQ(m_pDoc->m_nCount, 2);
    EXPECT_EQ(Tail(Commands(), 3), (std::vector<std::string>{"RF510", "A031F0000", "Q"}));

    ResetCase();
    WriteDefinition("Test", DefinitionText(kSegments));
    m_model.Config().m_fUnderLimit = -29.5f;
    OpenReady();
    m_pDialog->OnStart();
    RunUntil([this] { return !m_ui.m_boxes.empty(); });
    m_loop.AdvanceBy(60000);
    EXPECT_EQ(m_ui.BoxTexts(),
              std::vector<std::string>{"Measured power under range.  Check connections."});
    EXPECT_EQ(m_pDialog->GetPhase(), CPwrSweep::NeedConnect);
    EXPECT_EQ(m_ui.GetText(IDC_START), "CONNECT");
    EXPECT_FALSE(m_pDialog->IsRunning());
    EXPECT_TRUE(m_ui.m_results.empty());
    EXPECT_EQ(m_pDoc->m_nCount, 0);
}

TEST_F(Sequencer, NoiseFloorReplyToTheRangeCommand) {
    WriteDefinition("Test", DefinitionText(kSegments));
    m_model.Config().m_bHReplyN = true;
    m_model.Config().m_nNFloor = 0x32;
    OpenReady();
    StartAndRun();
    EXPECT_FLOAT_EQ(m_pDoc->m_fFloor, 5.0f);
    EXPECT_EQ(m_pDoc->m_nCount, 7);
    EXPECT_EQ(std::find(m_ui.m_statusHistory.begin(), m_ui.m_statusHistory.end(), "Sweeping..."),
              m_ui.m_statusHistory.end());
    EXPECT_EQ(m_ui.m_results, std::vector<int>{IDOK});
}

TEST_F(Sequencer, NotchOnTheEdgeOfTheRangeIsRefused) {
    for (const char* notch : {"5 MHz", "42 MHz"}) {
        SCOPED_TRACE(notch);
        ResetCase();
        m_model.Config().m_strNotchLabels[0] = notch;
        WriteDefinition("Test", DefinitionText(kSegments));
        OpenReady();
        m_pDialog->OnStart();
        m_loop.AdvanceBy(60000);
        EXPECT_EQ(m_ui.BoxTexts(),
                  std::vector<std::string>{"Selected notch must be inside the frequency range."});
        EXPECT_TRUE(m_ui.IsEnabled(IDC_START));
        EXPECT_FALSE(m_pDialog->IsRunning());
        EXPECT_EQ(Commands().back(), "G2027040"); // no range command
        EXPECT_TRUE(m_ui.m_results.empty());
    }
}

// An end from outside (a signal, the watchdog) ends the test at the instrument as Cancel does;
// an instrument that takes nothing more still lets the dialog close after the grace time, and a
// second end closes it at once.
TEST_F(Sequencer, AnEndFromOutsideSendsTheEndOfTestCommands) {
    enum class Case { Answering, Silent, SecondEnd };
    for (const Case c : {Case::Answering, Case::Silent, Case::SecondEnd}) {
        SCOPED_TRACE(static_cast<int>(c));
        ResetCase();
        WriteDefinition("Test", DefinitionText(kSegments));
        m_model.Config().m_nMeasureDelayMs = 100;
        OpenReady();
        if (c != Case::Answering) {
            m_model.Config().m_nSilentAfter = static_cast<int>(Commands().size()) + 3;
        }
        m_pDialog->OnStart();
        RunUntil([this] { return Levels().size() == 2; });
        const std::uint64_t start = m_loop.NowMs();
        m_pDialog->EndEarly();
        if (c == Case::SecondEnd) {
            m_pDialog->EndEarly();
            EXPECT_EQ(m_ui.m_results, std::vector<int>{IDCANCEL});
            continue;
        }
        ASSERT_TRUE(RunUntilClosed());
        const std::uint64_t closedAfter = m_loop.NowMs() - start;
        m_loop.AdvanceBy(60000);
        if (c == Case::Answering) {
            EXPECT_EQ(Tail(Commands(), 3), (std::vector<std::string>{"RF4AC", "A031F0000", "Q"}));
            EXPECT_EQ(m_ui.m_results, std::vector<int>{IDOK});
        } else {
            EXPECT_EQ(m_ui.m_results, std::vector<int>{IDCANCEL});
            EXPECT_EQ(closedAfter, CPwrSweep::kEndEarlyGraceMs);
        }
    }
}

// A data folder that takes no file is said at START, as the save would say it, before the
// instrument is asked to drive the device; the unattended run ends there.
TEST_F(Sequencer, ADataFolderThatTakesNoFileIsSaidAtStart) {
    for (const bool unattended : {false, true}) {
        SCOPED_TRACE(unattended ? "unattended" : "interactive");
        ResetCase();
        WriteDefinition("Test", DefinitionText(kSegments));
        const std::string gone = m_dir.Path("Gone/");
        Values().m_strDataDir = gone;
        if (unattended) {
            Values().m_bUnattended = true;
            Values().m_strUnattendedFile = "Amp12";
            Values().m_nUnattendedRange = 1;
            Values().m_nUnattendedNotch = 1;
            Open();
            RunUntilClosed();
        } else {
            OpenReady();
            m_pDialog->OnStart();
            m_loop.AdvanceBy(60000);
            EXPECT_EQ(m_ui.BoxTexts(),
                      std::vector<std::string>{"Could not save the results file " + gone +
                                               "temporary.txt: the directory " + gone +
                                               " does not exist."});
            EXPECT_FALSE(m_pDialog->IsRunning());
        }
        EXPECT_EQ(Levels().size(), 0u);
        EXPECT_EQ(CountOf("H110"), 0); // no range and notch either
        EXPECT_EQ(m_pDoc->m_nCount, 0);
    }
}

TEST_F(Sequencer, UnattendedRunStartsByItself) {
    const struct {
        int range, notch;
        const char* notes;
        std::vector<std::string> tail;
        int points;
        const char* error;     // on standard error: why the run ends without a sweep
        bool noRange4 = false; // the instrument has three ranges
    } cases[] = {
        {2, 2, "Range 5:65 MHz Notch 40 MHz", {"A031F0000", "Q"}, 7, ""},
        // 0 0: the definition's range and notch, named in the notes too.
        {0, 0, "Range 5:42 MHz Notch 20 MHz", {"A031F0000", "Q"}, 7, ""},
        // A notch outside the range: the instrument is finished and the dialog closes with OK.
        {1,
         4,
         "Range 5:42 MHz Notch 520 MHz",
         {"G2027040", "Q"},
         0,
         "Vorlane: Selected notch must be inside the frequency range (RANGE 1 5:42 MHz, NOTCH 4 "
         "520 MHz).\n"},
        // Numbers the instrument does not have are refused the same way, by name.
        {7,
         1,
         "Range  Notch 20 MHz",
         {"G2027040", "Q"},
         0,
         "Vorlane: RANGE 7: this KVAX 7300 has no frequency range 7.\n"},
        {4,
         1,
         "Range N/A Notch 20 MHz",
         {"G2027040", "Q"},
         0,
         "Vorlane: RANGE 4: this KVAX 7300 has no frequency range 4.\n",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notes);
        ResetCase();
        Values().m_bUnattended = true;
        Values().m_nUnattendedRange = c.range;
        Values().m_nUnattendedNotch = c.notch;
        if (c.noRange4) {
            m_model.Config().m_strRangeLabels[3] = "N/A";
        }
        WriteDefinition("Test", DefinitionText(kSegments));
        m_ui.SetText(IDC_NOTES, "typed before");
        testing::internal::CaptureStderr();
        Open();
        const bool closed = RunUntilClosed();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error);
        ASSERT_TRUE(closed);
        EXPECT_EQ(m_ui.m_results, std::vector<int>{IDOK});
        EXPECT_TRUE(m_ui.m_boxes.empty());
        EXPECT_EQ(Tail(Commands(), c.tail.size()), c.tail);
        EXPECT_EQ(m_pDoc->m_nCount, c.points);
        EXPECT_EQ(m_pDoc->m_strNotes, c.notes);
        if (c.points > 0) {
            EXPECT_EQ(CountOf(Format("H%d%d0", std::max(c.range, 1), std::max(c.notch, 1))), 1);
        }
    }
}

TEST_F(Sequencer, ProgressOfASweepLongerThanTheBarsRange) {
    WriteDefinition("Test", DefinitionText({{-60.0f, -10.0f, 0.001f}}));
    m_model.Config().m_nMeasureDelayMs = 10; // so that the loop can stop in the sweep
    OpenReady();
    m_pDialog->OnStart();
    RunUntil([this] { return m_pDoc->m_nCount == 6; });
    const int total = m_pDialog->m_pSetup->m_nTotalSteps;
    ASSERT_GT(total, 32767);
    EXPECT_EQ(m_ui.m_nProgressLower, 0);
    EXPECT_LE(m_ui.m_nProgressUpper, 32767);
    EXPECT_GE(m_ui.m_nProgressUpper * m_pDialog->m_nProgressScale, total);
    EXPECT_EQ(m_ui.m_nProgressPos, 6 / m_pDialog->m_nProgressScale);
    EXPECT_GT(m_ui.m_nProgressPos, 0);
    m_pDialog->OnCancel();
    ASSERT_TRUE(RunUntilClosed());
}

TEST_F(Sequencer, DocumentThatCannotGrowEndsTheSweepWithItsPoints) {
    WriteDefinition("Test", DefinitionText({{-50.0f, 19.0f, 0.5f}})); // 139 steps
    OpenReady();
    {
        // The point storage grows by 64 points of 16 bytes: the third block (3072 bytes, a
        // size no doubling vector or string of the test asks for) cannot be had.
        ScopedFailingAllocation failing(static_cast<std::size_t>(3 * CVorlaneDoc::kGrowBy) *
                                        sizeof(MeasurementPoint));
        StartAndRun();
    }
    const int kept = 2 * CVorlaneDoc::kGrowBy;
    EXPECT_EQ(m_ui.m_results, std::vector<int>{IDOK});
    EXPECT_EQ(m_pDoc->m_nCount, kept);
    EXPECT_EQ(Levels().size(), static_cast<std::size_t>(kept + 1));
    EXPECT_FLOAT_EQ(m_pDoc->m_pPoints[static_cast<std::size_t>(kept - 1)].input, 13.5f);
    EXPECT_EQ(m_ui.GetText(IDC_STATUS), "Test complete.");
    EXPECT_EQ(Tail(Commands(), 2), (std::vector<std::string>{"A031F0000", "Q"}));
}

} // namespace
