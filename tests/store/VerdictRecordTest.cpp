#include "results/VorlaneDoc.h"
#include "store/TestRecord.h"
#include "toolkit/ChildProcess.h"
#include "toolkit/TempDir.h"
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

// The table's files ingested from outside and counted by the lot report: a file marked
// INCOMPLETE counts as incomplete, never as a failure (one that is not marked is judged as
// its points stand: the planned count is the program's, not the file's).
TEST(VerdictRecord, IngestAndTheLotCountIncompleteTestsApart) {
    TempDir dir;
    int i = 0;
    for (const VerdictCase& c : VerdictCases()) {
        const std::string serial = "V" + std::to_string(++i);
        dir.Write("Data/" + serial + ".txt", VerdictCaseText(c, serial));
    }
    const std::string db = dir.Path("lot.sqlite");
    ProcessRun run = RunProcess(VORLANE_CLI, {"ingest", "--db", db, dir.Path("Data")});
    ASSERT_EQ(run.status, 0) << run.err;
    run = RunProcess(VORLANE_CLI, {"lot", "--json", "--db", db});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* expected :
         {"\"tests\": 8", "\"pass\": 3", "\"fail\": 3", "\"incomplete\": 2",
          "\"npr_below_limit\": 1", "\"range_too_narrow\": 1", "\"no_lower_crossing\": 1"})
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << " in " << run.out;
}

} // namespace
