// vorlane-cli ingest and lot as a user runs them: a copy of the program in a folder of the
// test's own (so its data directory, and the queue in it, are the test's), an SQLite file,
// the HTML lot report loaded in headless Chromium and the PDF lot report read back with
// poppler's tools.

#include "platform/Text.h"
#include "store/ResultsText.h"
#include "toolkit/ChildProcess.h"
#include "toolkit/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class CliStore : public ::testing::Test {
protected:
    void SetUp() override {
        m_cli = m_dir.Path("vorlane-cli");
        fs::copy_file(VORLANE_CLI, m_cli);
        m_db = m_dir.Path("lot.sqlite");
    }

    // Runs the program with `args`, one argument per blank-separated word (the test's paths
    // have no blanks); its standard output and error land in m_out and m_err.
    int Run(const std::string& args) {
        std::vector<std::string> words;
        std::istringstream in(args);
        for (std::string word; in >> word;) {
            words.push_back(word);
        }
        const ProcessRun run = RunProcess(m_cli, words);
        m_out = run.out;
        m_err = run.err;
        return run.status;
    }

    // A small lot: SN1 fails (range too narrow) and passes on its retest, SN2 passes, SN3's
    // NPR never reaches the limit, SN4 has no lower crossing (only its last point passes).
    void WriteLot() {
        auto add = [this](const std::string& name, ResultsTextOptions o) {
            m_dir.Write("Data/" + name, ResultsText(o));
        };
        ResultsTextOptions o;
        o.serial = "SN1";
        o.peak = 50; // dynamic range 15
        add("SN1.txt", o);
        o.peak = 56; // 24
        add("SN1_001.txt", o);
        o.serial = "SN2";
        o.peak = 58; // 27
        add("SN2.txt", o);
        o.serial = "SN3";
        o.peak = 35;
        add("SN3.txt", o);
        o.serial = "SN4";
        o.points = 31; // the sweep ends at the peak, and only the last point passes
        o.peak = 40.5;
        add("SN4.txt", o);
    }

    // The text of a PDF (pdftotext -layout) and its page count and size (pdfinfo).
    std::string PdfText(const std::string& pdf) {
        const std::string txt = m_dir.Path("pdf.txt");
        EXPECT_EQ(RunProcess(FindProgram("pdftotext"), {"-layout", pdf, txt}).status, 0);
        return TempDir::Read(txt);
    }
    std::string PdfInfo(const std::string& pdf) {
        const ProcessRun info = RunProcess(FindProgram("pdfinfo"), {pdf});
        EXPECT_EQ(info.status, 0) << info.err;
        return info.out;
    }

    TempDir m_dir;
    std::string m_cli, m_db, m_out, m_err;
};

bool HasPdfTools() {
    return !FindProgram("pdftotext").empty() && !FindProgram("pdfinfo").empty();
}

int PageCount(const std::string& info) {
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

TEST_F(CliStore, IngestIsIdempotentAndRefusesWhatIsNoResultsFile) {
    WriteLot();
    m_dir.Write("Data/notes.txt", "shopping list\r\n");
    m_dir.Write("Data/empty.txt", "");
    m_dir.Write("Data/temporary.txt", ResultsText({})); // a safety copy: skipped
    m_dir.Write("Data/old/v1.txt", TempDir::Read(std::string(RESULTS_FIXTURES) + "v1.txt"));
    EXPECT_EQ(Run("ingest --db " + m_db + " " + m_dir.Path("Data")), 1);
    EXPECT_NE(m_out.find("imported 6, already there 0, refused 2"), std::string::npos) << m_out;
    EXPECT_NE(m_err.find("refused " + m_dir.Path("Data/notes.txt") + ": not a results file"),
              std::string::npos)
        << m_err;
    EXPECT_NE(m_err.find("empty.txt: the file is empty"), std::string::npos) << m_err;
    EXPECT_EQ(Run("ingest --db " + m_db + " " + m_dir.Path("Data/SN2.txt") + " " +
                  m_dir.Path("Data/old")),
              0);
    EXPECT_NE(m_out.find("imported 0, already there 2, refused 0"), std::string::npos) << m_out;
    EXPECT_EQ(Run("ingest --db " + m_db), 2); // no file: the usage line
}

TEST_F(CliStore, LotReportsCountsYieldsCausesAndFilters) {
    WriteLot();
    ASSERT_EQ(Run("ingest --db " + m_db + " " + m_dir.Path("Data")), 0) << m_err;
    ASSERT_EQ(Run("lot --json --db " + m_db), 0) << m_err;
    for (const char* expected :
         {"\"tests\": 5", "\"pass\": 2", "\"fail\": 3", "\"incomplete\": 0", "\"units\": 4",
          "\"first_pass_yield\": 0.25", "\"final_yield\": 0.5", "\"range_too_narrow\": 1",
          "\"npr_below_limit\": 1", "\"no_lower_crossing\": 1", "\"required\": 20", "\"mean\": 14",
          "\"never_reached\": 1", "\"max\": 27", "\"min\": 0",
          "\"first_pass_per_day\": [{\"day\": \"2026-12-14\", \"tests\": 4, \"pass\": 1"}) {
        EXPECT_NE(m_out.find(expected), std::string::npos) << expected << " in " << m_out;
    }
    ASSERT_EQ(Run("lot --db " + m_db + " --serial SN1 --csv"), 0) << m_err;
    EXPECT_EQ(std::count(m_out.begin(), m_out.end(), '\n'), 3) << m_out; // header + 2 tests
    ASSERT_EQ(Run("lot --db " + m_db + " --since 12/14/2026 --until 2026-12-31"), 0) << m_err;
    EXPECT_EQ(Run("lot --db " + m_db + " --json --csv"), 2);
}

// A lot that selects nothing says so (and which models there are) instead of drawing a page of
// dashes; a date it cannot read is refused, not shown as a filter and ignored; a mistyped
// database is neither created nor shown with its password.
TEST_F(CliStore, LotFiltersAndDatabasesThatCannotMislead) {
    WriteLot();
    ASSERT_EQ(Run("ingest --db " + m_db + " " + m_dir.Path("Data")), 0) << m_err;
    EXPECT_EQ(Run("lot --db " + m_db + " --until 2000-01-01"), 1);
    EXPECT_NE(m_err.find("no recorded test"), std::string::npos) << m_err;
    EXPECT_EQ(Run("lot --db " + m_db + " --model amp-7 --html " + m_dir.Path("x.html")), 1);
    EXPECT_NE(m_err.find("models recorded: AMP-7"), std::string::npos) << m_err;
    EXPECT_FALSE(fs::exists(m_dir.Path("x.html")));
    for (const char* date : {"12.07.2026", "2026-13-01", "yesterday", "2026-12-7"}) {
        EXPECT_EQ(Run("lot --db " + m_db + " --since " + date), 2) << date;
        EXPECT_NE(m_err.find("is no date"), std::string::npos) << m_err;
    }
    EXPECT_EQ(Run("lot --db " + m_dir.Path("mistyped.sqlite")), 1);
    EXPECT_FALSE(fs::exists(m_dir.Path("mistyped.sqlite")));
    EXPECT_EQ(Run("lot --db postgresq://line:s3cret@dbhost/npr"), 1);
    EXPECT_EQ(m_err.find("s3cret"), std::string::npos) << m_err;
    EXPECT_NE(m_err.find("postgresq://line:***@dbhost/npr"), std::string::npos) << m_err;
}

// The HTML report is one file that a browser shows without anything from elsewhere: loaded in
// headless Chromium, its text and its three pictures are there, and a screenshot is taken.
TEST_F(CliStore, HtmlReportShowsInChromium) {
    const char* chromium = "/usr/bin/chromium";
    if (access(chromium, X_OK) != 0) {
        GTEST_SKIP() << "chromium is not installed (scripts/deps.sh installs it)";
    }
    WriteLot();
    ASSERT_EQ(Run("ingest --db " + m_db + " " + m_dir.Path("Data")), 0) << m_err;
    const std::string html = m_dir.Path("lot.html");
    ASSERT_EQ(Run("lot --db " + m_db + " --html " + html), 0) << m_err;
    const std::string page = TempDir::Read(html);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("src="), std::string::npos);

    auto browse = [&](const std::string& what) {
        return RunProcess(chromium,
                          {"--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                           "--no-first-run", "--user-data-dir=" + m_dir.Path("profile"),
                           "--window-size=1400,1800", what, "file://" + html});
    };
    const ProcessRun dom = browse("--dump-dom");
    ASSERT_EQ(dom.status, 0) << dom.err;
    const std::string& shown = dom.out;
    EXPECT_NE(shown.find("Lot report"), std::string::npos);
    EXPECT_NE(shown.find("required 20.0 dB"), std::string::npos);
    EXPECT_NE(shown.find("limit 40.0 dB"), std::string::npos);
    EXPECT_NE(shown.find("NPR never reached the limit"), std::string::npos);
    std::size_t svgs = 0;
    for (std::size_t at = shown.find("<svg"); at != std::string::npos;
         at = shown.find("<svg", at + 1)) {
        ++svgs;
    }
    EXPECT_EQ(svgs, 3u);
    const std::string png = m_dir.Path("lot.png");
    ASSERT_EQ(browse("--screenshot=" + png).status, 0);
    EXPECT_GT(fs::file_size(png), 20000u); // a page with pictures, not a blank one
    if (const char* keep = std::getenv("VORLANE_KEEP_SCREENSHOT")) {
        fs::copy_file(png, keep, fs::copy_options::overwrite_existing);
    }
}

// The PDF report holds the HTML report's content on A4 pages: a whole PDF file with the text
// and the pictures' labels; a long list of failed tests goes on over further pages with its
// headings, and no test is lost between pages.
TEST_F(CliStore, PdfReportHoldsTheLotOnA4Pages) {
    if (!HasPdfTools()) {
        GTEST_SKIP() << "poppler-utils is not installed (scripts/deps.sh installs it)";
    }
    WriteLot();
    ASSERT_EQ(Run("ingest --db " + m_db + " " + m_dir.Path("Data")), 0) << m_err;
    const std::string pdf = m_dir.Path("lot.pdf");
    ASSERT_EQ(Run("lot --db " + m_db + " --model AMP-7 --pdf " + pdf), 0) << m_err;
    const std::string bytes = TempDir::Read(pdf);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    EXPECT_NE(bytes.find("%%EOF", bytes.size() - 16), std::string::npos);
    std::string info = PdfInfo(pdf);
    EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;
    const int shortPages = PageCount(info);
    std::string text = PdfText(pdf);
    const std::string firstPage = "Page 1 of " + std::to_string(shortPages);
    for (const char* expected :
         {"Lot report", "Filters: model AMP-7", "First-pass yield", "25.0 % (1 units)",
          "range narrower than required", "NPR never reached the limit", "capability",
          "required 20.0 dB", "limit 40.0 dB", "median, shaded 5-95 %", "passing dynamic range",
          "First-pass yield per day", "Per station", "Failed tests", "SN4.txt",
          firstPage.c_str()}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    }

    // 120 more failed units: the failed list takes further pages, each with its headings.
    ResultsTextOptions o;
    o.peak = 35;
    for (int i = 0; i < 120; ++i) {
        o.serial = Format("FAILED%03d", i);
        m_dir.Write("More/" + o.serial + ".txt", ResultsText(o));
    }
    ASSERT_EQ(Run("ingest --db " + m_db + " " + m_dir.Path("More")), 0) << m_err;
    ASSERT_EQ(Run("lot --db " + m_db + " --pdf " + pdf), 0) << m_err;
    info = PdfInfo(pdf);
    const int pages = PageCount(info);
    EXPECT_GE(pages, shortPages + 2) << info;
    text = PdfText(pdf);
    for (int i = 0; i < 120; ++i) {
        EXPECT_NE(text.find(Format("FAILED%03d.txt", i)), std::string::npos) << i;
    }
    const std::size_t last = text.rfind("Failed tests (continued)");
    ASSERT_NE(last, std::string::npos) << text;
    EXPECT_NE(text.find("saved (UTC)", last), std::string::npos);
    EXPECT_NE(text.find(Format("Page %d of %d", pages, pages), last), std::string::npos);
}

// A report that cannot be written says why, with exit status 1, and leaves no file behind that
// could be taken for the report: a missing folder, a directory in the way, a disk that fills
// (the PDF is not whole).
TEST_F(CliStore, PdfReportThatCannotBeWrittenSaysWhy) {
    WriteLot();
    ASSERT_EQ(Run("ingest --db " + m_db + " " + m_dir.Path("Data")), 0) << m_err;
    EXPECT_EQ(Run("lot --db " + m_db + " --pdf " + m_dir.Path("missing/lot.pdf")), 1);
    EXPECT_NE(m_err.find("cannot write " + m_dir.Path("missing/lot.pdf") + ": the directory"),
              std::string::npos)
        << m_err;
    EXPECT_NE(m_err.find("does not exist"), std::string::npos) << m_err;
    EXPECT_EQ(Run("lot --db " + m_db + " --pdf " + m_dir.Path("Data")), 1);
    EXPECT_NE(m_err.find("it is a directory"), std::string::npos) << m_err;
    EXPECT_TRUE(fs::is_directory(m_dir.Path("Data")));
    if (access("/dev/full", W_OK) == 0) {
        EXPECT_EQ(Run("lot --db " + m_db + " --pdf /dev/full"), 1);
        EXPECT_NE(m_err.find("cannot write /dev/full: the file could not be written"),
                  std::string::npos)
            << m_err;
    }
    const std::string pdf = m_dir.Path("a.pdf");
    EXPECT_EQ(Run("lot --db " + m_db + " --pdf " + pdf + " --html " + m_dir.Path("a.html")), 2);
    EXPECT_EQ(Run("lot --db " + m_db + " --json --pdf " + pdf), 2);
    EXPECT_NE(m_err.find("[--json | --csv | --html FILE | --pdf FILE]"), std::string::npos);
    EXPECT_FALSE(fs::exists(pdf));
}

} // namespace
