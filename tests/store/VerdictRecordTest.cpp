#include "results/VorlaneDoc.h"
#include "store/TestRecord.h"
#include "toolkit/VerdictCases.h"

#include <gtest/gtest.h>

namespace {

// The database row of every case of the table: the verdict and cause of the one judgement.
TEST(VerdictRecord, TheRowSaysWhatThePageSays) {
    for (const VerdictCase& c : VerdictCases()) {
        SCOPED_TRACE(c.name);
        CVorlaneDoc doc{Profile()};
        ASSERT_TRUE(LoadVerdictCase(c, doc));
        const TestRecord r = MakeTestRecord(doc, "/data/case.txt", VerdictCaseText(c), {});
        EXPECT_STREQ(VerdictName(r.verdict), c.verdict);
        EXPECT_EQ(r.failureCause, c.cause);
    }
}

// What the program saw of the sweep adds to the file: a sweep that ended before its last step,
// or fewer points than the definition's steps, is INCOMPLETE whatever its analysis.
TEST(VerdictRecord, TheSweepSeenEndingEarlyIsIncomplete) {
    CVorlaneDoc doc{Profile()};
    ASSERT_TRUE(LoadVerdictCase(VerdictCases().front(), doc));
    RecordContext seen;
    seen.allSteps = false;
    RecordContext steps;
    steps.steps = 61;
    for (const RecordContext& context : {seen, steps}) {
        const TestRecord r = MakeTestRecord(doc, "/data/case.txt", "", context);
        EXPECT_EQ(r.verdict, Verdict::Incomplete);
        EXPECT_EQ(r.failureCause, FailureCause::kIncomplete);
    }
    CVorlaneDoc empty{Profile()};
    EXPECT_EQ(MakeTestRecord(empty, "/data/none.txt", "", {}).verdict, Verdict::Incomplete);
}

} // namespace
