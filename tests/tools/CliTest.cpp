/*
 * Runs the built vorlane-cli as a child process and checks what a user or script would see of it:
 * exit status, standard output, standard error and the files it leaves. The fixture gives each
 * test a temporary directory holding a copy of the program, and a test puts its inputs there or
 * names a shared fixture file. Run then returns the finished process's result for comparison. JSON
 * output is first parsed by a small recursive checker, because the text searches that follow could
 * succeed on malformed output too. Across the tests status 1 goes with input that cannot be used
 * and status 2 with a wrong command line.
 */
#include "toolkit/ChildProcess.h"
#include "toolkit/TempDir.h"
#include "toolkit/VerdictCases.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace {

using CliResult = ProcessRun;

// A checker of JSON syntax (RFC 8259), enough to prove the output parses.
class JsonChecker {
public:
    explicit JsonChecker(const std::string& text) : m_text(text) {}
    // Accepts exactly one value with optional space around it; text left over after the value
    // fails the end check. The position is not reset, so a checker serves for one call.
    bool Valid() {
        SkipSpace();
        if (!Value()) {
            return false;
        }
        SkipSpace();
        return m_pos == m_text.size();
    }

private:
    // Picks the rule from the first character and leaves the position just after the value.
    // Container and String are entered with the position still on the opening character, which
    // they step over themselves.
    bool Value() {
        SkipSpace();
        if (m_pos >= m_text.size()) {
            return false;
        }
        char c = m_text[m_pos];
        if (c == '{') {
            return Container('}', true);
        }
        if (c == '[') {
            return Container(']', false);
        }
        if (c == '"') {
            return String();
        }
        // A word is matched as a prefix only: "truex" consumes "true" here, and the caller then
        // fails on the "x".
        for (const char* word : {"true", "false", "null"}) {
            if (m_text.compare(m_pos, std::strlen(word), word) == 0) {
                m_pos += std::strlen(word);
                return true;
            }
        }
        // Whatever is left must be a number. Bare nan or inf fails here, since neither starts with
        // a digit or a minus sign.
        return Number();
    }
    // Reads an object or an array, which differ only in the closing character and in the key and
    // colon before each value. Nested containers come back here through Value.
    bool Container(char close, bool object) {
        ++m_pos;
        SkipSpace();
        // An empty container has to be taken before the loop, because the loop demands a value on
        // every pass.
        if (Peek() == close) {
            ++m_pos;
            return true;
        }
        for (;;) {
            if (object) {
                SkipSpace();
                if (Peek() != '"' || !String()) {
                    return false;
                }
                SkipSpace();
                if (Peek() != ':') {
                    return false;
                }
                ++m_pos;
            }
            if (!Value()) {
                return false;
            }
            SkipSpace();
            // After a comma the loop requires another element, so a trailing comma is refused: in
            // "[1,]" Value meets the "]" and finds no digits.
            if (Peek() == ',') {
                ++m_pos;
                continue;
            }
            if (Peek() == close) {
                ++m_pos;
                return true;
            }
            return false;
        }
    }
    bool String() {
        ++m_pos;
        while (m_pos < m_text.size()) {
            // The cast matters where char is signed: a byte of 0x80 or more would be negative and
            // be taken for a control character by the test below.
            auto c = static_cast<unsigned char>(m_text[m_pos++]);
            if (c == '"') {
                return true;
            }
            if (c < 0x20) {
                return false;
            }
            if (c == '\\') {
                // At the end of the text Peek gives a zero character, so a string that stops after
                // its backslash is refused.
                char e = Peek();
                ++m_pos;
                if (e == 'u') {
                    for (int i = 0; i < 4; ++i) {
                        if (!std::isxdigit(static_cast<unsigned char>(Peek()))) {
                            return false;
                        }
                        ++m_pos;
                    }
                } else if (std::string("\"\\/bfnrt").find(e) == std::string::npos || e == 0) {
                    return false;
                }
            }
        }
        return false;
    }
    // Takes an optional minus, an integer part, then an optional fraction and exponent, each of
    // which needs at least one digit: "-", "1." and "1e+" all fail.
    bool Number() {
        size_t start = m_pos;
        if (Peek() == '-') {
            ++m_pos;
        }
        // A leading zero stands alone. For "012" only the "0" is consumed, and the caller fails on
        // the "12" that remains.
        if (Peek() == '0') {
            ++m_pos;
        } else if (!Digits()) {
            return false;
        }
        if (Peek() == '.') {
            ++m_pos;
            if (!Digits()) {
                return false;
            }
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++m_pos;
            if (Peek() == '+' || Peek() == '-') {
                ++m_pos;
            }
            if (!Digits()) {
                return false;
            }
        }
        return m_pos > start;
    }
    bool Digits() {
        size_t start = m_pos;
        while (std::isdigit(static_cast<unsigned char>(Peek()))) {
            ++m_pos;
        }
        return m_pos > start;
    }
    // The zero character stands for the end of the text, so callers can compare without checking
    // the bounds first.
    char Peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
    void SkipSpace() {
        while (m_pos < m_text.size() && std::strchr(" \t\r\n", m_text[m_pos])) {
            ++m_pos;
        }
    }

    // A reference, not a copy: the text has to outlive the checker. The tests pass the output of a
    // result they still hold.
    const std::string& m_text;
    size_t m_pos = 0;
};

// Each test runs its own copy of vorlane-cli, so the "Vorlane.ini" beside it is the test's.
class Cli : public ::testing::Test {
protected:
    // The directory is a member, so it exists before this runs. The owner is given execute
    // permission explicitly, so that starting the copy does not depend on the mode it was copied
    // with.
    void SetUp() override {
        m_program = m_dir.Path("vorlane-cli");
        std::filesystem::copy_file(VORLANE_CLI, m_program);
        std::filesystem::permissions(m_program, std::filesystem::perms::owner_all);
    }

    CliResult Run(const std::vector<std::string>& args) { return RunProcess(m_program, args); }

    // Counts newline characters, so a last line without its newline does not count; a message
    // expected to be one line must also end properly.
    static int Lines(const std::string& text) {
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }

    TempDir m_dir;
    std::string m_program;
};

// The journal a killed Vorlane left: its points go into NAME_recovered.txt, read INCOMPLETE;
// a line the crash cut short is not taken; the journal is gone afterwards.
TEST_F(Cli, RecoverSavesAnInterruptedSweepAsIncomplete) {
    // Four P lines, but the last stops in the middle of its second number, so 3 of the 21 planned
    // steps are expected back.
    const std::string journal = m_dir.Write(
        "Data/Amp12.4242.journal",
        "Vorlane sweep journal\t1\nName\tAmp12\nDefinition\tSample\nRange\t1\nNotch\t1\n"
        "Steps\t21\nFreqRange\t5:42 MHz\nNotchFreq\t20 MHz\nUnits\t0\nGraphX\t-50\t10\n"
        "GraphY\t5\t30\nLimits\t35\t12\nTestName\tSample\nTechnician\t\nModel\tLA-1\n"
        "Serial\tS 9\nNotes\tRange 5:42 MHz Notch 20 MHz\nP\t-30\t-20\t-60\t40\n"
        "P\t-29\t-19\t-59\t40\nP\t-28\t-18\t-58\t40\nP\t-27\t-1");
    CliResult r = Run({"recover", m_dir.Path("Data")});
    const std::string recovered = m_dir.Path("Data/Amp12_recovered.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Amp12: 3 of 21 steps recovered into " + recovered + " (INCOMPLETE)\n");
    EXPECT_FALSE(std::filesystem::exists(journal));
    const std::string text = TempDir::Read(recovered);
    EXPECT_NE(text.find("Notes:\tINCOMPLETE - Range 5:42 MHz Notch 20 MHz\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Samples:\t 3\r\n"), std::string::npos) << text;

    // The first run removed the journal, so the same command now finds nothing to do, and that is
    // a success, not an error. The message shows the folder with a trailing slash although the
    // argument had none.
    r = Run({"recover", m_dir.Path("Data")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "no interrupted sweep in " + m_dir.Path("Data/") + "\n");

    // --help is no folder; an option or a missing folder is refused.
    r = Run({"recover", "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "usage: vorlane-cli recover DIR\n");
    EXPECT_EQ(Run({"recover", "-x"}).status, 2);
    r = Run({"recover", m_dir.Path("Gone")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vorlane-cli: " + m_dir.Path("Gone") + " is not a folder\n");
}

// SAMPLE_DATA is joined to the text after it by the compiler, so it must be a string literal; the
// same holds for the other fixture macros.
TEST_F(Cli, AnalyseShowsTheVerdictOfTheShippedSample) {
    CliResult r = Run({"analyse", SAMPLE_DATA "Data/Sample.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("Points:            51\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Result:            PASS\n"), std::string::npos) << r.out;
}

// vorlane-cli analyse of every case of the verdict table, as text and as JSON.
TEST_F(Cli, AnalyseSaysTheVerdictOfEveryCase) {
    for (const VerdictCase& c : VerdictCases()) {
        SCOPED_TRACE(c.name);
        // A file does not keep the planned count: what the program saw end early, a file of
        // its points alone (not marked) does not know.
        const char* verdict = c.plannedSteps == 0 ? c.verdict : "PASS";
        // The same file is overwritten for each case, so nothing of an earlier case is left for
        // the next one.
        const std::string file = m_dir.Write("case.txt", VerdictCaseText(c));
        CliResult r = Run({"analyse", file});
        // Status 0 is expected for FAIL and INCOMPLETE too: analyse reports that the file could be
        // read, not how the test came out. The table's exitStatus belongs to unattended runs and
        // is not compared here.
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(std::string("Result:            ") + verdict + "\n"),
                  std::string::npos)
            << r.out;
        // The table's sentence for a planned count says "25 of 51 steps", which the file alone
        // cannot supply. Its points end at -16 dBm with the NPR still at 45.2 dB, and yet PASS is
        // expected, whereas the same points with an INCOMPLETE note stay INCOMPLETE.
        if (c.plannedSteps == 0) {
            EXPECT_NE(r.out.find(std::string("Verdict:           ") + c.sentence + "\n"),
                      std::string::npos)
                << r.out;
        }
        r = Run({"analyse", "--json", file});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(JsonChecker(r.out).Valid()) << r.out;
        EXPECT_NE(r.out.find(std::string("\"verdict\": \"") + verdict + "\""), std::string::npos)
            << r.out;
        EXPECT_NE(
            r.out.find(std::string("\"cause\": \"") + (c.plannedSteps == 0 ? c.cause : "") + "\""),
            std::string::npos)
            << r.out;
    }
}

TEST_F(Cli, AnalyseTextShowsTheFilesUnits) {
    CliResult r = Run({"analyse", RESULTS_FIXTURES "v5.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    // dBmV: +48.75 dB on every power shown.
    EXPECT_NE(r.out.find("Units:             dBmV\n"), std::string::npos) << r.out;
    // Only the power is shifted: -25 dBm is shown as 23.75 dBmV, while the NPR is a ratio and
    // stays 50.00 dB.
    EXPECT_NE(r.out.find("Peak:              point 3, input 23.75 dBmV, NPR 50.00 dB\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Minimum passing:   17.08 dBmV\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Maximum passing:   27.08 dBmV\n"), std::string::npos) << r.out;
    // The two passing inputs above lie 27.08 - 17.08 = 10.00 dB apart, less than the 12.00 dB
    // required, hence the FAIL below.
    EXPECT_NE(r.out.find("Required range:    12.00 dB\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Result:            FAIL\n"), std::string::npos) << r.out;
}

TEST_F(Cli, AnalyseJsonHoldsEveryFieldInDbm) {
    CliResult r = Run({"analyse", "--json", RESULTS_FIXTURES "v4.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(JsonChecker(r.out).Valid()) << r.out;
    // The whole line is compared, so a new, renamed or reordered field fails here. The passing
    // inputs are interpolated at the 40 dB limit: NPR rises from 30 to 45 between -35 and -30 dBm,
    // which gives -35 + 10/3 = -31.67, and falls from 50 to 35 between -25 and -20, which gives
    // -25 + 10/3 = -21.67. The numbers stay in dBm although the file's units are dBuV/Hz.
    EXPECT_EQ(r.out,
              "{\"version\": 4, \"date\": \"01/02/99\", \"test_name\": \"Old\", \"model\": \"M1\", "
              "\"serial\": \"S1\", \"technician\": \"T1\", \"notes\": \"leading space\", "
              "\"freq_range\": \"5:42 MHz\", \"notch_freq\": \"21.4 MHz\", "
              "\"units\": \"dBuV/Hz\", \"count\": 5, \"peak\": 3, \"minimum\": 1, "
              "\"maximum\": 3, \"min_spec_input\": -30, \"max_spec_input\": -25, "
              "\"min_passing\": -31.666666, \"max_passing\": -21.666666, "
              "\"dynamic_range\": 10, \"spec_limit\": 40, \"range_limit\": 0, \"floor\": -60, "
              "\"pass\": true, \"verdict\": \"PASS\", \"cause\": \"\", \"margin\": 10, "
              "\"verdict_text\": \"PASS: dynamic range 10.0 dB \\u2265 0.0 dB required (margin "
              "+10.0 dB)\", \"min_passing_extrapolated\": false, "
              "\"max_passing_extrapolated\": false, \"steps_planned\": null, "
              "\"points\": [[-40, -25, -45, 20], [-35, -20, -50, 30], "
              "[-30, -15, -60, 45], [-25, -10, -60, 50], [-20, -5, -40, 35]]}\n");

    // No passing point: the sentinels as the document holds them.
    std::string text = TempDir::Read(RESULTS_FIXTURES "v4.txt");
    // A limit of 90 dB is far above the fixture's peak of 50 dB. If the fixture lost this line,
    // find would return npos and replace would throw, so the test cannot go on with unchanged
    // text.
    text.replace(text.find("SpecLimit:\t40.00"), 16, "SpecLimit:\t90.00");
    r = Run({"analyse", m_dir.Write("high.txt", text), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The signs differ between the pairs: the spec inputs hold 32000 and then -32000, the passing
    // inputs -32000 and then 32000.
    EXPECT_NE(r.out.find("\"min_spec_input\": 32000, \"max_spec_input\": -32000, "
                         "\"min_passing\": -32000, \"max_passing\": 32000, "
                         "\"dynamic_range\": 0"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\"pass\": false"), std::string::npos);
}

TEST_F(Cli, JsonEscapesTextsAndWritesNullForNonFiniteNumbers) {
    std::string text = TempDir::Read(RESULTS_FIXTURES "v4.txt");
    // The notes get a quote, a backslash, a control character and bytes above 0x7F, among them a
    // pair that would be valid UTF-8 and a triple that would not.
    text.replace(text.find("leading space"), 13,
                 "\"q\" \\ \x01 caf\xe9 \xc2\xb5V \x80 \xed\xa0\x80 end");
    // 1e39 is a finite number in the text but exceeds the largest float, about 3.4e38, so it is
    // expected as null like the other three.
    text.replace(text.find("-20.00\t-5.00\t-40.00\t35.00"), 25, "nan\tinf\t-inf\t1e39");
    CliResult r = Run({"analyse", m_dir.Write("odd.txt", text), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(JsonChecker(r.out).Valid()) << r.out;
    // Every byte is one character of the files' code page, UTF-8 look-alikes too.
    EXPECT_NE(r.out.find("\"notes\": \"\\\"q\\\" \\\\ \\u0001 caf\\u00e9 \\u00c2\\u00b5V \\u20ac "
                         "\\u00ed\\u00a0\\u20ac end\""),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("[null, null, null, null]"), std::string::npos) << r.out;
}

// Each case pairs a command with the file its message must name. In the last one the input is good
// and the output folder does not exist, so the output path is expected.
TEST_F(Cli, BadInputGivesOneLineNamingTheFile) {
    const std::string missing = m_dir.Path("missing.txt");
    const std::string empty = m_dir.Write("empty.txt", "");
    struct Case {
        std::vector<std::string> args;
        std::string file;
    } cases[] = {
        {{"analyse", missing}, missing},
        {{"analyse", empty}, empty},
        {{"analyse", "--json", RESULTS_FIXTURES "noversion.txt"}, RESULTS_FIXTURES "noversion.txt"},
        {{"analyse", m_dir.Dir()}, m_dir.Dir()},
        {{"convert", missing, m_dir.Path("out.txt")}, missing},
        {{"plan", SETUP_FIXTURES "noversion.swp"}, SETUP_FIXTURES "noversion.swp"},
        {{"plan", empty}, empty},
        {{"plan-convert", missing, m_dir.Path("out.swp")}, missing},
        {{"convert", RESULTS_FIXTURES "v1.txt", m_dir.Path("no/dir/out.txt")},
         m_dir.Path("no/dir/out.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        CliResult r = Run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(r.err.rfind("vorlane-cli: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
    }
    // The convert case with a missing input must not leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path("out.txt")));
}

TEST_F(Cli, UsageErrorsPrintTheUsageAndExit2) {
    const std::string v1 = RESULTS_FIXTURES "v1.txt";
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"analyse"},
        {"analyse", v1, v1},
        {"analyse", "--csv", v1},
        {"convert", v1},
        {"convert", v1, "a", "b"},
        {"plan"},
        {"plan-convert", SETUP_FIXTURES "v1.swp"},
    };
    for (const auto& args : cases) {
        // The first case has no arguments at all, so there is no first element to name in the
        // trace.
        SCOPED_TRACE(args.empty() ? "(none)" : args[0]);
        CliResult r = Run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("usage: vorlane-cli"), std::string::npos) << r.err;
    }
    CliResult help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    // The space after "plan" keeps the line for plan-convert from satisfying the search for plan.
    for (const char* name : {"analyse", "convert", "plan ", "plan-convert"}) {
        EXPECT_NE(help.out.find(std::string("vorlane-cli ") + name), std::string::npos) << name;
    }
}

// The input is named as the output in three ways: the same path, a symbolic link to it and a path
// with "./" in it. Comparing the two arguments as text would catch only the first.
TEST_F(Cli, ConvertingNeverWritesTheInput) {
    const std::string original = TempDir::Read(RESULTS_FIXTURES "v1.txt");
    const std::string in = m_dir.Write("in.txt", original);
    std::filesystem::create_symlink(in, m_dir.Path("link.txt"));
    for (const std::string& out : {in, m_dir.Path("link.txt"), m_dir.Dir() + "./in.txt"}) {
        CliResult r = Run({"convert", in, out});
        EXPECT_EQ(r.status, 2) << out;
        EXPECT_NE(r.err.find("usage: vorlane-cli convert"), std::string::npos);
    }
    const std::string plan = m_dir.Write("in.swp", TempDir::Read(SETUP_FIXTURES "v2.swp"));
    EXPECT_EQ(Run({"plan-convert", plan, plan}).status, 2);
    // The refusal alone does not prove that the file was left as it was, for it could have been
    // emptied before the check; so the contents are compared as well.
    EXPECT_EQ(TempDir::Read(in), original);
    EXPECT_EQ(TempDir::Read(plan), TempDir::Read(SETUP_FIXTURES "v2.swp"));
}

// The output is compared byte for byte with a stored file, line ends included, since Read opens
// files in binary mode.
TEST_F(Cli, ConvertWritesVersion6AndPlanConvertVersion4) {
    CliResult r = Run({"convert", RESULTS_FIXTURES "v1.txt", m_dir.Path("v6.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(TempDir::Read(m_dir.Path("v6.txt")),
              TempDir::Read(RESULTS_FIXTURES "v1-as-v6.golden.txt"));

    r = Run({"plan-convert", SETUP_FIXTURES "v1.swp", m_dir.Path("v4.swp")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(TempDir::Read(m_dir.Path("v4.swp")),
              TempDir::Read(SETUP_FIXTURES "v1-as-v4.golden.swp"));
}

TEST_F(Cli, PlanShowsSegmentsAndBothStepCounts) {
    CliResult r = Run({"plan", SETUP_FIXTURES "v2.swp", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(JsonChecker(r.out).Valid()) << r.out;
    // The two counts differ here: from -30 to 0 in steps of 0.1 there are 300 intervals, but the
    // sweep measures both ends and so runs 301 levels.
    EXPECT_EQ(r.out, "{\"version\": 2, \"title\": \"Two = halves\", \"units\": \"dBm\", "
                     "\"spec_limit\": 45.5, \"range_limit\": 0, \"graph_min\": 10, "
                     "\"graph_max\": 55, \"xmin\": -50, \"xmax\": 10, \"auto\": 1, "
                     "\"freq_range\": \"N/A\", \"notch_freq\": \"N/A\", "
                     "\"segments\": [[-30, 0, 0.1]], \"total_steps\": 300, "
                     "\"sweep_steps\": [301]}\n");

    r = Run({"plan", SETUP_FIXTURES "v4.swp"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Units:             dBmV\n"), std::string::npos) << r.out;
    // Each segment in dBm and in the definition's units (+48.75 dB), with the sweep's count.
    EXPECT_NE(r.out.find("  1    -40.00    -20.00      2.00         8.75        28.75     11\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Total steps:       54 (sweep runs 54)\n"), std::string::npos) << r.out;
}

// Which levels a station's input limit refuses, in dBm as the level commands carry them: the
// limit given on the command line, else the station's own setting. The definition is shown in
// dBmV (its top, 58.75 dBmV, sends 10.00 dBm).
TEST_F(Cli, PlanShowsTheLevelsAnInputLimitRefuses) {
    // The limit equals the highest level, and nothing is refused: a level has to be above the
    // limit.
    CliResult r = Run({"plan", SETUP_FIXTURES "v4.swp", "--max-input", "10"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Highest level:     10.00 dBm (segment 3)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Input limit:       10.00 dBm (--max-input)\n"
                         "Refused:           none; a station with this limit sweeps it\n"),
              std::string::npos)
        << r.out;

    // Just 0.01 dB lower, the top step alone is refused. This run also covers the form with "="
    // and the option placed before the file.
    r = Run({"plan", "--max-input=9.99", SETUP_FIXTURES "v4.swp"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Refused:           1 of 54 steps; a station with this limit refuses the "
                         "plan\n  segment 3, step 4: 10.00 dBm to 10.00 dBm\n"),
              std::string::npos)
        << r.out;

    // Without the option the limit comes from this file. At 0 dBm all four steps of segment 3
    // listed below, from 1.00 to 10.00 dBm, are too high.
    m_dir.Write("Vorlane.ini", "[Sweep]\r\nMaxInput=0\r\n");
    r = Run({"plan", SETUP_FIXTURES "v4.swp", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(JsonChecker(r.out).Valid()) << r.out;
    EXPECT_NE(r.out.find("\"highest_level\": 10.00, \"max_input\": 0.00, \"refused_steps\": 4, "
                         "\"refused\": [{\"segment\": 3, \"first_step\": 1, \"last_step\": 4, "
                         "\"first_level\": 1.00, \"last_level\": 10.00}]}"),
              std::string::npos)
        << r.out;

    // A missing value and a repeated option are usage errors with status 2, while a value that is
    // not a number, tested after the loop, gives status 1 and a message. The vector type is
    // spelled out because the loop cannot deduce it from nested braces.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"plan", SETUP_FIXTURES "v4.swp", "--max-input"},
          std::vector<std::string>{"plan", SETUP_FIXTURES "v4.swp", "--max-input", "1",
                                   "--max-input", "2"}}) {
        EXPECT_EQ(Run(args).status, 2);
    }
    r = Run({"plan", SETUP_FIXTURES "v4.swp", "--max-input", "ten"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vorlane-cli: --max-input ten: not a level in dBm\n");
}

TEST_F(Cli, ReadsTheSettingsBesideTheProgram) {
    m_dir.Write("Vorlane.ini", "[Graph]\r\nSpecLimit=40.5\r\n[NPR Range]\r\nLimit=250\r\n"
                               "[Options]\r\nRange1=10:100 MHz\r\n");
    CliResult r = Run({"analyse", RESULTS_FIXTURES "v1.txt", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Version 1: SpecLimit is the setting read as an integer; the slope threshold is 2.50.
    EXPECT_NE(r.out.find("\"minimum\": 2, \"maximum\": 2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"min_passing\": -31.666666"), std::string::npos) << r.out;
    // The comma ends the number, so 40.5 would not match: the results file takes the setting
    // without its fraction, while the plan below keeps it.
    EXPECT_NE(r.out.find("\"spec_limit\": 40,"), std::string::npos) << r.out;

    r = Run({"plan", SETUP_FIXTURES "v1.swp", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"spec_limit\": 40.5"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"freq_range\": \"10:100 MHz\""), std::string::npos) << r.out;
}

} // namespace

namespace {

// Width and height from a PNG file's header chunk; 0, 0 when it is not a PNG.
std::pair<unsigned, unsigned> PngSize(const std::string& bytes) {
    // Both numbers lie in bytes 16 to 23, so 24 bytes are the least that can be read. A file that
    // was never written reads as empty and ends here too.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return {0, 0};
    // PNG stores numbers with the highest byte first: 00 00 02 D0 gives 2 * 256 + 208 = 720.
    // Without the cast a byte such as D0 could be negative and spoil the bits above it.
    const auto be32 = [&bytes](std::size_t at) {
        unsigned v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

TEST_F(Cli, RenderCopyWritesTheClipboardPageAsPng) {
    const std::string out = m_dir.Path("copy.png");
    // The overlay file adds one line to the page, so the expected height is (30 + 1 + 12) * 15 =
    // 645 pixels; without it the sum would be 630.
    CliResult r = Run({"render", RESULTS_FIXTURES "v6-lf.txt", "--overlay",
                       RESULTS_FIXTURES "v5.txt", "--copy", out});
    ASSERT_EQ(r.status, 0) << r.err;
    // 120 average widths of the 10-point Arial (6 pixels at 96 dpi) by (30 graph lines + one
    // overlay + 12) lines of 15 pixels.
    EXPECT_EQ(PngSize(TempDir::Read(out)), (std::pair<unsigned, unsigned>{720, 645}));
    // The two kinds of output exclude each other, so asking for both is a usage error.
    EXPECT_EQ(Run({"render", RESULTS_FIXTURES "v6-lf.txt", "--copy", out, "--png", out}).status, 2);
}

} // namespace
