// The station's sweep settings against the in-process instrument with a scripted device: the
// stop at the verdict ("Sweep", "StopAfterFail") and the input limit ("Sweep", "MaxInput").

#include "SweepFixture.h"
#include "comm/Instrument.h"

#include <deque>
#include <set>

namespace {

using InputLimitAtStart = SweepFixture;

// -10 to 0 dBm in 1-dB steps: 11 steps at the levels -1000, -900, ... 0. The definition's NPR
// limit is 35 dB.
const std::vector<SegmentSpec> kPlan = {{-10.0f, 0.0f, 1.0f}};
constexpr int kPlanSteps = 11;

// What the analysis makes of the points: every field it sets.
struct Analysis {
    float minPassing, maxPassing, dynamicRange, minSpecInput, maxSpecInput;
    int minimum, maximum, peak;
    bool pass;
    bool operator==(const Analysis&) const = default;
};

Analysis AnalysisOf(CVorlaneDoc& doc) {
    doc.Analyse();
    return {doc.m_fMinPassing,   doc.m_fMaxPassing,   doc.m_fDynamicRange,
            doc.m_fMinSpecInput, doc.m_fMaxSpecInput, doc.m_nMinimum,
            doc.m_nMaximum,      doc.m_nPeak,         doc.m_bPass};
}

std::ostream& operator<<(std::ostream& os, const Analysis& a) {
    return os << "passing " << a.minPassing << " .. " << a.maxPassing << ", range "
              << a.dynamicRange << ", spec inputs " << a.minSpecInput << " .. " << a.maxSpecInput
              << ", steep " << a.minimum << " .. " << a.maximum << ", peak " << a.peak
              << (a.pass ? ", PASS" : ", FAIL");
}

struct SweepRun {
    std::vector<int> levels; // every level command sent
    std::vector<MeasurementPoint> points;
    Analysis analysis{};
    bool endedAtVerdict = false;
    bool incomplete = false;
    std::vector<std::string> tail; // the last two commands
};

class StopRule : public SweepFixture {
protected:
    // One sweep of kPlan whose device answers step i with the NPR npr[i] (dB), with the R
    // commands `badSteps` (counted from 1) out of range and `answers` to the question.
    SweepRun Sweep(int stopAfterFail, const std::vector<float>& npr, const std::set<int>& badSteps,
                   const std::deque<int>& answers) {
        ResetCase();
        for (int i = 0; i < kPlanSteps; ++i) {
            m_model.Config().m_nprByLevel[-1000 + 100 * i] =
                static_cast<int>(std::lround(npr[static_cast<std::size_t>(i)] * 100.0f));
        }
        m_model.Config().m_outOfRangeSteps = badSteps;
        m_ui.m_answers = answers;
        Settings().WriteProfileInt("Sweep", "StopAfterFail", stopAfterFail);
        WriteDefinition("Test", DefinitionText(kPlan));
        SweepRun run;
        OpenReady();
        m_pDialog->OnStart();
        EXPECT_TRUE(RunUntilClosed());
        EXPECT_EQ(m_ui.m_results, std::vector<int>{IDOK});
        run.levels = Levels();
        run.points.assign(m_pDoc->m_pPoints->begin(),
                          m_pDoc->m_pPoints->begin() + m_pDoc->m_nCount);
        run.analysis = AnalysisOf(*m_pDoc);
        run.endedAtVerdict = m_pDoc->m_bEndedAtVerdict;
        run.incomplete = m_pDoc->IsIncomplete();
        run.tail = Tail(Commands(), 2);
        EXPECT_EQ(m_pDoc->m_nPlannedSteps, kPlanSteps);
        return run;
    }
};

TEST_F(StopRule, EndsAfterTheNthFailingPointAndKeepsTheFullPlansAnalysis) {
    const std::vector<float> passThenFail = {20, 30, 36, 40, 38, 30, 25, 20, 15, 10, 5};
    const std::vector<float> dip = {20, 36, 40, 30, 38, 40, 30, 20, 10, 5, 0};
    const struct {
        const char* name;
        int n;
        std::vector<float> npr;
        std::set<int> badSteps; // R commands out of range, counted from 1
        std::deque<int> answers;
        std::size_t points; // accepted points when the sweep ends
        bool atVerdict;     // it ended at the verdict, before the plan's end
    } cases[] = {
        {"pass then fail, N = 1", 1, passThenFail, {}, {}, 6, true},
        {"pass then fail, N = 3", 3, passThenFail, {}, {}, 8, true},
        {"never passing", 1, {20, 22, 24, 26, 28, 30, 32, 34, 30, 25, 20}, {}, {}, 11, false},
        // Point 0 is only ever the neighbour of point 1: it starts no passing run.
        {"only point 0 passes", 1, {40, 30, 25, 20, 20, 20, 20, 20, 20, 20, 20}, {}, {}, 11, false},
        {"passing to the last step",
         1,
         {20, 30, 36, 37, 38, 39, 40, 41, 42, 43, 44},
         {},
         {},
         11,
         false},
        // The N-th failing point is the plan's last step: the plan simply ends.
        {"third failure at the last step",
         3,
         {20, 30, 36, 40, 38, 36, 36, 36, 30, 25, 20},
         {},
         {},
         11,
         false},
        // A point exactly at the limit passes.
        {"at the limit", 1, {20, 30, 35, 35, 34.99f, 40, 40, 40, 40, 40, 40}, {}, {}, 5, true},
        // The dip's point ends the passing run, as the analysis' scan ends there; the points
        // of a second passing run do not count, the failing ones after it do.
        {"a dip, N = 1", 1, dip, {}, {}, 4, true},
        {"a dip, N = 3", 3, dip, {}, {}, 8, true},
        // Unusable readings are repeated as ever and count for nothing: the step that
        // decides is the one whose reading was accepted.
        {"out of range in the run and at the stop", 1, passThenFail, {4, 7, 8}, {}, 6, true},
        // Three in a row at the deciding step: OK skips it, and the next accepted failing
        // point decides.
        {"deciding step skipped", 1, passThenFail, {6, 7, 8}, {IDOK}, 6, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SweepRun full = Sweep(0, c.npr, c.badSteps, c.answers);
        const SweepRun stopped = Sweep(c.n, c.npr, c.badSteps, c.answers);

        EXPECT_FALSE(full.endedAtVerdict);
        EXPECT_EQ(full.levels.back(), 0); // the full plan reaches its top
        ASSERT_EQ(stopped.points.size(), c.points);
        EXPECT_EQ(stopped.endedAtVerdict, c.atVerdict);
        // Complete either way: a sweep that ended at its verdict is no sweep cut short.
        EXPECT_FALSE(stopped.incomplete);
        // The level commands are the full plan's up to the stop, and none after it.
        ASSERT_LE(stopped.levels.size(), full.levels.size());
        EXPECT_EQ(stopped.levels,
                  std::vector<int>(full.levels.begin(),
                                   full.levels.begin() + static_cast<long>(stopped.levels.size())));
        if (c.atVerdict) {
            EXPECT_LT(stopped.levels.size(), full.levels.size());
        }
        // The points are the full plan's first ones, to the bit, and so is the analysis.
        for (std::size_t i = 0; i < stopped.points.size(); ++i) {
            const MeasurementPoint& a = stopped.points[i];
            const MeasurementPoint& b = full.points[i];
            EXPECT_EQ(std::vector<float>({a.input, a.carrier, a.noise, a.npr}),
                      std::vector<float>({b.input, b.carrier, b.noise, b.npr}))
                << "point " << i;
        }
        EXPECT_EQ(stopped.analysis, full.analysis);
        // Ended as at the end of a plan.
        EXPECT_EQ(stopped.tail, (std::vector<std::string>{"A031F0000", "Q"}));
    }
}

TEST_F(StopRule, OffWithoutTheSettingOrAtZero) {
    const std::vector<float> passThenFail = {20, 30, 36, 40, 38, 30, 25, 20, 15, 10, 5};
    for (int n : {0, -2}) {
        const SweepRun run = Sweep(n, passThenFail, {}, {});
        EXPECT_EQ(run.points.size(), static_cast<std::size_t>(kPlanSteps)) << n;
        EXPECT_FALSE(run.endedAtVerdict);
    }
}

// A sweep cut short before its verdict was decided stays incomplete, stop rule or not.
TEST_F(StopRule, CancelBeforeTheVerdictStaysIncomplete) {
    for (int i = 0; i < kPlanSteps; ++i) {
        m_model.Config().m_nprByLevel[-1000 + 100 * i] = 2000 + 200 * i; // rising, passing late
    }
    m_model.Config().m_nMeasureDelayMs = 100;
    Settings().WriteProfileInt("Sweep", "StopAfterFail", 1);
    WriteDefinition("Test", DefinitionText(kPlan));
    OpenReady();
    m_pDialog->OnStart();
    ASSERT_TRUE(RunUntil([this] { return m_pDoc->m_nCount == 3; }));
    m_pDialog->OnCancel();
    ASSERT_TRUE(RunUntilClosed());
    EXPECT_FALSE(m_pDoc->m_bEndedAtVerdict);
    EXPECT_TRUE(m_pDoc->IsIncomplete());
}

// --- The input limit ------------------------------------------------------------------------

struct LimitCase {
    const char* name;
    const char* units;
    SegmentSpec segment; // dBm, as the file stores it
    const char* maxInput;
    bool refused;
    const char* message; // part of the message when refused
};

const LimitCase kLimitCases[] = {
    // Shown as 8.75 to 48.75 dBmV, sent as -40.00 to 0.00 dBm.
    {"dBmV plan at the limit", "dBmV", {-40.0f, 0.0f, 10.0f}, "0", false, ""},
    {"dBmV plan one hundredth above",
     "dBmV",
     {-40.0f, 0.01f, 40.01f},
     "0",
     true,
     "up to 0.01 dBm, above this station's input limit of 0.00 dBm"},
    {"dBm plan at the limit", "dBm", {-20.0f, -3.5f, 0.5f}, "-3.5 dBm", false, ""},
    {"dBm plan one hundredth above",
     "dBm",
     {-23.49f, -3.49f, 5.0f},
     "-3.50",
     true,
     "up to -3.49 dBm, above this station's input limit of -3.50 dBm"},
    {"not a level",
     "dBm",
     {-20.0f, -10.0f, 5.0f},
     "-1O",
     true,
     "MaxInput=-1O in section [Sweep] of the settings, is not a level in dBm"},
};

TEST_F(InputLimitAtStart, RefusesAPlanAboveTheLimitBeforeAnythingOfTheSweepIsSent) {
    for (const LimitCase& c : kLimitCases) {
        SCOPED_TRACE(c.name);
        ResetCase();
        Settings().WriteProfileString("Sweep", "MaxInput", c.maxInput);
        WriteDefinition("Test", DefinitionText({c.segment}, c.units));
        OpenReady();
        const std::size_t opening = Commands().size();
        m_pDialog->OnStart();
        if (!c.refused) {
            ASSERT_TRUE(RunUntilClosed());
            EXPECT_TRUE(m_ui.m_boxes.empty());
            EXPECT_EQ(m_pDoc->m_nCount, m_pDoc->m_nPlannedSteps);
            continue;
        }
        m_loop.AdvanceBy(60000);
        // Nothing after the labels: no range and notch, no level.
        EXPECT_EQ(Commands().size(), opening);
        ASSERT_EQ(m_ui.m_boxes.size(), 1u);
        EXPECT_NE(m_ui.m_boxes[0].text.find(c.message), std::string::npos) << m_ui.m_boxes[0].text;
        EXPECT_EQ(m_ui.m_boxes[0].title, "Error");
        // START stays usable once the plan or the setting is put right.
        EXPECT_EQ(m_pDialog->GetPhase(), CPwrSweep::Ready);
        EXPECT_TRUE(m_ui.IsEnabled(IDC_START));
        EXPECT_EQ(m_ui.m_results, std::vector<int>{});
    }
}

TEST_F(InputLimitAtStart, UnattendedRunSendsNothingAndSaysWhyOnStandardError) {
    for (const LimitCase& c : kLimitCases) {
        if (!c.refused) {
            continue;
        }
        SCOPED_TRACE(c.name);
        ResetCase();
        Values().m_bUnattended = true;
        Values().m_nUnattendedRange = 1;
        Values().m_nUnattendedNotch = 1;
        Settings().WriteProfileString("Sweep", "MaxInput", c.maxInput);
        WriteDefinition("Test", DefinitionText({c.segment}, c.units));
        testing::internal::CaptureStderr();
        Open();
        const bool closed = RunUntilClosed();
        m_loop.AdvanceBy(60000);
        const std::string errors = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(closed);
        EXPECT_TRUE(Commands().empty()) << Commands().front();
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        EXPECT_EQ(m_ui.m_results, std::vector<int>{IDCANCEL});
        EXPECT_EQ(m_pDoc->m_nCount, 0);
    }
}

// The instrument's own check, where the level command is built, holds even when the sweep's
// check at START was passed (here: the limit lowered under a running sweep): the level above
// it is never sent, the user is told, and the test ends incomplete with its points.
TEST_F(InputLimitAtStart, LevelCommandGuardEndsTheSweepIncomplete) {
    m_model.Config().m_nMeasureDelayMs = 100;
    WriteDefinition("Test", DefinitionText(kPlan));
    OpenReady();
    m_pDialog->OnStart();
    ASSERT_TRUE(RunUntil([this] { return m_pDoc->m_nCount == 4; }));
    Context().m_commObjects.m_pInstrument->m_inputLimit = InputLimitFromText("-5.5");
    ASSERT_TRUE(RunUntilClosed());
    // Steps at -10 .. -6 dBm went out (the one at -6 was already out), -5 and above never.
    const std::vector<int> levels = Levels();
    EXPECT_EQ(levels, (std::vector<int>{-1000, -900, -800, -700, -600}));
    ASSERT_EQ(m_ui.m_boxes.size(), 1u);
    EXPECT_NE(m_ui.m_boxes[0].text.find("The level -5.00 dBm is above this station's input limit "
                                        "of -5.50 dBm"),
              std::string::npos)
        << m_ui.m_boxes[0].text;
    EXPECT_EQ(Tail(Commands(), 2), (std::vector<std::string>{"A031F0000", "Q"}));
    EXPECT_EQ(m_pDoc->m_nCount, 5);
    EXPECT_TRUE(m_pDoc->IsIncomplete());
    EXPECT_FALSE(m_pDoc->m_bEndedAtVerdict);
}

} // namespace
