// Unattended runs against an instrument that makes the line's and the firmware's faults: every
// run must end with one point per step, each the instrument's own reading of the level sent,
// and the instrument's labels stored.

#include "SweepFixture.h"
#include "comm/Instrument.h"
#include "comm/SerialLink.h"

#include <functional>

namespace {

const std::vector<SegmentSpec> kSegments = {{-30.0f, -28.0f, 1.0f}, {-27.5f, -26.5f, 0.5f}};
const std::vector<int> kLevels = {-3000, -2900, -2800, -2750, -2700, -2650};

class LineFaultRun : public SweepFixture {
protected:
    // Runs unattended on range 1 and notch 1 and checks the points and the labels.
    // `during` runs once the dialog is open, before the run goes on to its end.
    void RunAndCheck(const std::function<void()>& during = {}) {
        Values().m_bUnattended = true;
        Values().m_nUnattendedRange = 1;
        Values().m_nUnattendedNotch = 1;
        WriteDefinition("Test", DefinitionText(kSegments));
        testing::internal::CaptureStderr();
        Open();
        if (during) {
            during();
        }
        const bool closed = RunUntilClosed();
        m_loop.AdvanceBy(1000); // the last command reaches the instrument
        m_strErrors = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(closed);
        EXPECT_EQ(m_ui.m_results, std::vector<int>{IDOK});
        EXPECT_EQ(m_strErrors.find("Vorlane:"), std::string::npos) << m_strErrors;

        const CVorlaneDoc& doc = *m_pDoc;
        ASSERT_EQ(doc.m_nCount, static_cast<int>(kLevels.size()));
        for (std::size_t i = 0; i < kLevels.size(); ++i) {
            const Reading r = PredictedReading(m_model.Config(), kLevels[i]);
            const MeasurementPoint& p = doc.m_pPoints[i];
            EXPECT_EQ(p.input, static_cast<float>(kLevels[i]) / 100.0f) << "step " << i;
            EXPECT_EQ(p.carrier, static_cast<float>(r.carrier) / 100.0f) << "step " << i;
            EXPECT_EQ(p.noise, static_cast<float>(r.noise) / 100.0f) << "step " << i;
            EXPECT_EQ(p.npr, static_cast<float>(r.npr) / 100.0f) << "step " << i;
        }
        const InstrumentConfig& c = m_model.Config();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Settings().GetProfileString("Options", Format("Range%d", i + 1)),
                      c.m_strRangeLabels[i]);
            EXPECT_EQ(Settings().GetProfileString("Options", Format("Notch%d", i + 1)),
                      c.m_strNotchLabels[i]);
        }
        // "M" fields padded with blanks keep them here.
        EXPECT_EQ(TrimRight(doc.m_strFreqRange), c.m_strRangeLabels[0]);
        EXPECT_EQ(TrimRight(doc.m_strNotchFreq), c.m_strNotchLabels[0]);
        EXPECT_EQ(Tail(Commands(), 2), (std::vector<std::string>{"A031F0000", "Q"}));
    }

    const CInstrument& Instrument() const { return *m_pContext->m_commObjects.m_pInstrument; }

    std::string m_strErrors;
};

// Firmware that pads its label fields with NULs: each label ends at its own NUL, and the
// labels after it are still read.
TEST_F(LineFaultRun, NulPaddedLabels) {
    for (const char* version : {"V4.00", "V3.00"}) {
        SCOPED_TRACE(version);
        ResetCase();
        m_model.Config().m_strVersion = version;
        m_model.Config().m_bNulLabels = true;
        RunAndCheck();
        EXPECT_EQ(Instrument().m_nRangeCount, 4);
        EXPECT_EQ(Instrument().m_nNotchCount, 4);
    }
}

// Replies of another command in place of the answer, to every kind of command: each is
// discarded, the command is sent again after its time-out, and its own answer is taken.
TEST_F(LineFaultRun, RepliesWithAnotherLetter) {
    for (char letter : {'N', 'T', 'V', 'X', 'G', 'R'}) {
        SCOPED_TRACE(letter);
        ResetCase();
        InstrumentConfig config;
        config.m_nSeed = 7;
        config.m_fOtherLetterRate = 0.2;
        config.m_cOtherLetter = letter;
        m_model = InstrumentModel(config);
        RunAndCheck();
        EXPECT_NE(m_strErrors.find("discarded, not the answer to \"R"), std::string::npos)
            << m_strErrors;
        EXPECT_GT(Levels().size(), kLevels.size()); // level commands were sent again
    }
}

// Answers that come after their command's time-out: the command went out again, and both
// answers arrive together. The second answers nothing: taken, it would send the identity
// block twice, and the second block would become the range labels.
TEST_F(LineFaultRun, LateAnswers) {
    // The identity reply.
    m_model.Config().m_nLateMs = 700;
    m_model.QueueFaults({SimFault::Late});
    RunAndCheck();
    EXPECT_EQ(CountOf("X"), 2);
    EXPECT_EQ(CountOf("G2000010"), 1);
    EXPECT_NE(m_strErrors.find("KVAX 7300 link: reply \"XKVAX"), std::string::npos) << m_strErrors;

    // The identity block.
    ResetCase();
    m_model.Config().m_nLateMs = 700;
    m_model.QueueFaults({SimFault::None, SimFault::Late});
    RunAndCheck();
    EXPECT_EQ(CountOf("G2000010"), 2);
    EXPECT_NE(m_strErrors.find("KVAX 7300 link: reply \"G"), std::string::npos) << m_strErrors;
}

// A slow instrument answers the identification and the label reads after 600 ms, longer than
// the connection check's time-out: every command goes out again, and the late answer to each
// first try must not become the answer to the next read (the range labels the notch labels).
// The identification completes with the instrument's own labels, and the link has learned to
// wait long enough for those commands.
TEST_F(LineFaultRun, SlowIdentificationStoresTheRightLabels) {
    for (const char* version : {"V3.00", "V4.00"}) {
        SCOPED_TRACE(version);
        ResetCase();
        m_model.Config().m_strVersion = version;
        m_model.Config().m_nLateMs = 600;
        m_model.Config().m_strLateLetters = "XGM";
        RunAndCheck();
        const CSerialLink& link = *m_pContext->m_commObjects.m_pLink;
        EXPECT_GT(link.LearnedTimeout('X'), 600u);
        EXPECT_GT(link.LearnedTimeout(std::string_view(version) == "V4.00" ? 'M' : 'G'), 600u);
    }
}

// Level replies that are no reading of the level sent (fields missing, another input level)
// are not recorded: the step is measured again.
TEST_F(LineFaultRun, LevelRepliesThatAreNoReading) {
    for (bool otherInput : {false, true}) {
        SCOPED_TRACE(otherInput ? "another input level" : "fields missing");
        ResetCase();
        InstrumentConfig config;
        config.m_nSeed = 3; // the seed takes effect when the model is made
        (otherInput ? config.m_fOtherInputRate : config.m_fShortReadingRate) = 0.3;
        m_model = InstrumentModel(config);
        RunAndCheck();
        EXPECT_GT(Levels().size(), kLevels.size()); // steps were measured again
    }
}

// Every level reply without its fields: like out-of-range readings, three of them bring the
// question, which an unattended run answers Cancel; nothing is recorded.
TEST_F(LineFaultRun, NoReadingThreeTimesBringsTheQuestion) {
    Values().m_bUnattended = true;
    Values().m_nUnattendedRange = 1;
    Values().m_nUnattendedNotch = 1;
    WriteDefinition("Test", DefinitionText(kSegments));
    m_model.Config().m_fShortReadingRate = 1.0;
    testing::internal::CaptureStderr();
    Open();
    ASSERT_TRUE(RunUntilClosed());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Vorlane: Data out of range, continue with test?\n");
    EXPECT_EQ(Levels(), (std::vector<int>{-3000, -3000, -3000}));
    EXPECT_EQ(m_pDoc->m_nCount, 0);
    EXPECT_EQ(m_ui.m_results, std::vector<int>{IDOK});
}

// Slow lines: the label replies take longer on the line than the time-out set for checking
// the connection (about 550 ms at 2400 baud against 500 ms), which is made long enough.
TEST_F(LineFaultRun, SlowLines) {
    for (int baud : {2400, 1200, 300}) {
        SCOPED_TRACE(baud);
        for (const char* version : {"V3.00", "V4.00"}) {
            ResetCase();
            Settings().WriteProfileInt("Communication", "Baud", baud);
            m_nByteTimeUs = static_cast<unsigned>(10'000'000 / baud); // 10 bits a byte
            m_model.Config().m_strVersion = version;
            RunAndCheck();
            EXPECT_EQ(CountOf("X"), 1) << version;
        }
    }
}

} // namespace
