// An unattended run never waits for a user: every message goes to standard error instead of a
// box, the out-of-range question is answered Cancel, and a failure that would wait for CONNECT
// closes the dialog with Cancel.

#include "SweepFixture.h"

namespace {

using UnattendedRun = SweepFixture;

const char* const kWhole = "whole";
const char* const kHeader = "Version=4\r\nTitle=T\r\nSpecLimit=60.0\r\nRangeLimit=0.0\r\n"
                            "GraphMin=5.00\r\nGraphMax=30.00\r\nXMin=-50.00\r\nXMax=10.00\r\n"
                            "Auto=1\r\nUnits=dBm\r\nFreqRange=R\r\nNotchFreq=N\r\n";

TEST_F(UnattendedRun, MessagesGoToStandardErrorAndNothingWaits) {
    const struct {
        const char* name;
        void (*configure)(InstrumentConfig&);
        const char* definition; // the definition's segment rows; nullptr: no file
        const char* message;
        int result;
        int points;
    } cases[] = {
        {"every command refused", [](InstrumentConfig& c) { c.m_fNakRate = 1.0; }, kWhole,
         "NAK received from KVAX 7300.", IDCANCEL, 0},
        {"no answer", [](InstrumentConfig& c) { c.m_nSilentAfter = 0; }, kWhole,
         "No response from KVAX 7300. Make sure unit is powered on and connected.", IDCANCEL, 0},
        {"another device", [](InstrumentConfig& c) { c.m_strModel = "ABCD 7300"; }, kWhole,
         "Attached device is not an KVAX. Check device and/or com port.", IDCANCEL, 0},
        {"power under range", [](InstrumentConfig& c) { c.m_fUnderLimit = -29.5f; }, kWhole,
         "Measured power under range.  Check connections.", IDCANCEL, 0},
        // The test ends normally with the points so far.
        {"power too high", [](InstrumentConfig& c) { c.m_fOverLimit = -28.5f; }, kWhole,
         "Measured power too high.  Consider inserting attenuation in front of KVAX 7100 Reciever "
         "Input.",
         IDOK, 2},
        // The question is answered Cancel: the test ends after the first point.
        {"unusable readings", [](InstrumentConfig& c) { c.m_outOfRangeLevels = {-2900}; }, kWhole,
         "Data out of range, continue with test?", IDOK, 1},
        // A missing or corrupt definition ends the run before anything is sent.
        {"no definition", [](InstrumentConfig&) {}, nullptr, "Error reading selected setup file.",
         IDCANCEL, 0},
        {"announced rows missing", [](InstrumentConfig&) {}, "Segments=3\r\nMin\tMax\tStep\r\n",
         "Error reading selected setup file.", IDCANCEL, 0},
        {"row not numbers", [](InstrumentConfig&) {},
         "Segments=1\r\nMin\tMax\tStep\r\nabc def ghi\r\n", "Error reading selected setup file.",
         IDCANCEL, 0},
        {"count beyond the table", [](InstrumentConfig&) {},
         "Segments=100000\r\nMin\tMax\tStep\r\n-30.00\t-28.00\t1.00\r\n",
         "Error reading selected setup file.", IDCANCEL, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCase();
        Values().m_bUnattended = true;
        Values().m_nUnattendedRange = 1;
        Values().m_nUnattendedNotch = 1;
        c.configure(m_model.Config());
        if (c.definition == kWhole) {
            WriteDefinition("Test", DefinitionText({{-30.0f, -28.0f, 1.0f}}));
        } else if (c.definition) {
            WriteDefinition("Test", kHeader + std::string(c.definition));
        }
        testing::internal::CaptureStderr();
        Open();
        const bool closed = RunUntilClosed();
        m_loop.AdvanceBy(60000); // nothing more comes out once the dialog is closed
        const std::string errors = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(closed);
        EXPECT_EQ(errors, std::string("Vorlane: ") + c.message + "\n");
        EXPECT_TRUE(m_ui.m_boxes.empty());
        EXPECT_EQ(m_ui.m_results, std::vector<int>{c.result});
        EXPECT_EQ(m_pDoc->m_nCount, c.points);
        if (c.result == IDCANCEL && c.definition != kWhole) {
            EXPECT_TRUE(Commands().empty()) << Commands().front();
        }
    }
}

} // namespace
