// Unattended runs against an instrument that makes the line's and the firmware's faults: every
// run must end with one point per step, each the instrument's own reading of the level sent,
// and the instrument's labels stored.

#include "SweepFixture.h"
#include "comm/Instrument.h"

namespace {

const std::vector<SegmentSpec> kSegments = {{-30.0f, -28.0f, 1.0f}, {-27.5f, -26.5f, 0.5f}};
const std::vector<int> kLevels = {-3000, -2900, -2800, -2750, -2700, -2650};

class LineFaultRun : public SweepFixture {
protected:
    // Runs unattended on range 1 and notch 1 and checks the points and the labels.
    void RunAndCheck() {
        Values().m_bUnattended = true;
        Values().m_nUnattendedRange = 1;
        Values().m_nUnattendedNotch = 1;
        WriteDefinition("Test", DefinitionText(kSegments));
        testing::internal::CaptureStderr();
        Open();
        const bool closed = RunUntilClosed();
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
        EXPECT_EQ(doc.m_strFreqRange, c.m_strRangeLabels[0]);
        EXPECT_EQ(doc.m_strNotchFreq, c.m_strNotchLabels[0]);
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

} // namespace
