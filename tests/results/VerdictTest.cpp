#include "results/Verdict.h"

#include "results/VorlaneDoc.h"
#include "toolkit/VerdictCases.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The one function through the table: its verdict, cause, sentence and margin.
TEST(Verdict, EveryCaseOfTheTable) {
    for (const VerdictCase& c : VerdictCases()) {
        SCOPED_TRACE(c.name);
        CVorlaneDoc doc{Profile()};
        ASSERT_TRUE(LoadVerdictCase(c, doc));
        const std::optional<TestVerdict> v = JudgeTest(doc);
        ASSERT_TRUE(v);
        EXPECT_STREQ(VerdictName(v->verdict), c.verdict);
        EXPECT_STREQ(FailureCauseKey(v->reason), c.cause);
        EXPECT_EQ(VerdictSentence(*v), c.sentence);
        EXPECT_EQ(MarginText(*v), c.margin);
        // PASS exactly where the analysis passes a whole sweep.
        EXPECT_EQ(v->verdict == Verdict::Pass, doc.m_bPass && !doc.IsIncomplete());
    }
}

TEST(Verdict, NothingToJudgeWithoutPointsOrAnalysis) {
    CVorlaneDoc doc{Profile()};
    doc.m_bAnalysed = true;
    doc.m_bIncomplete = true;
    EXPECT_FALSE(JudgeTest(doc)); // no points
    // A sweep under way: points, the planned steps, no analysis yet.
    doc.m_bAnalysed = false;
    doc.m_bIncomplete = false;
    doc.m_nPlannedSteps = 51;
    doc.AddMeasurement(-40, -25, -60, 35);
    EXPECT_FALSE(JudgeTest(doc));
    doc.Analyse();
    ASSERT_TRUE(JudgeTest(doc));
    EXPECT_EQ(JudgeTest(doc)->verdict, Verdict::Incomplete);
    EXPECT_EQ(VerdictSentence(*JudgeTest(doc)), "INCOMPLETE: 1 of 51 steps measured, not judged");
}

TEST(Verdict, NamesAndCausesBothWays) {
    for (Verdict v : {Verdict::Pass, Verdict::Fail, Verdict::Incomplete}) {
        Verdict back = v == Verdict::Pass ? Verdict::Fail : Verdict::Pass;
        EXPECT_TRUE(ParseVerdict(VerdictName(v), back));
        EXPECT_EQ(back, v);
    }
    Verdict v = Verdict::Fail;
    EXPECT_FALSE(ParseVerdict("pass", v));
    EXPECT_FALSE(ParseVerdict("", v));
    EXPECT_EQ(v, Verdict::Fail);
}

// The page's numbers: one decimal, "−" for a negative value, never "−0.0"; a margin as a
// script reads it stays ASCII. A range that reads as its requirement at one decimal gets two.
TEST(Verdict, NumbersAsThePageAndTheScriptsReadThem) {
    EXPECT_EQ(DecimalText(-0.04f), "0.0");
    EXPECT_EQ(DecimalText(-27.5f), "\u221227.5");
    EXPECT_EQ(DecimalText(4.8f, true), "+4.8");
    EXPECT_EQ(DecimalText(0.0f, true), "0.0");
    TestVerdict v;
    v.verdict = Verdict::Fail;
    v.reason = VerdictReason::RangeTooNarrow;
    v.dynamicRange = 14.96f;
    v.requiredRange = 15.0f;
    v.margin = 14.96f - 15.0f;
    EXPECT_EQ(VerdictSentence(v),
              "FAIL: dynamic range 14.96 dB < 15.00 dB required (margin \u22120.04 dB)");
    EXPECT_EQ(MarginText(v), "0.0");
    v.margin.reset();
    EXPECT_EQ(MarginText(v), "");
}

// The ends of the passing range beyond the measured points, and the dip that ended the
// analysis' passing run while the NPR comes back above the limit.
TEST(Verdict, ExtrapolatedEndsAndTheDip) {
    CVorlaneDoc doc{Profile()};
    doc.m_fSpecLimit = 40;
    doc.m_fRangeLimit = 10;
    // Points 0 and 1 pass: the lower end comes from the line through points 1 and 2, below
    // the first measured input.
    for (auto [in, npr] : {std::pair{-40.0f, 45.0f},
                           {-35.0f, 50.0f},
                           {-30.0f, 55.0f},
                           {-25.0f, 38.0f},
                           {-20.0f, 44.0f},
                           {-15.0f, 46.0f},
                           {-10.0f, 30.0f}}) {
        doc.AddMeasurement(in, in + 15, in + 15 - npr, npr);
    }
    doc.Analyse();
    const std::optional<TestVerdict> v = JudgeTest(doc);
    ASSERT_TRUE(v);
    ASSERT_TRUE(v->minPassing && v->maxPassing);
    EXPECT_FLOAT_EQ(*v->minPassing, -45.0f);
    EXPECT_TRUE(v->minExtrapolated);
    EXPECT_FALSE(v->maxExtrapolated);
    ASSERT_TRUE(v->dipInput && v->againFrom && v->againTo);
    EXPECT_EQ(*v->dipInput, -25.0f);
    EXPECT_EQ(*v->againFrom, -20.0f);
    EXPECT_EQ(*v->againTo, -15.0f);
    // The analysis' peak ends with its run; the highest measured NPR does not.
    EXPECT_EQ(*v->peakNpr, 55.0f);
    EXPECT_EQ(*v->highestNpr, 55.0f);
}

} // namespace
