// Real fonts and real output: the Qt surface's metrics, and pages rendered by vorlane-cli.

#include "GraphTestSupport.h"
#include "graph/ReportLayout.h"
#include "graph/VorlaneView.h"
#include "graph/qt/PagePdf.h"
#include "platform/Text.h"
#include "platform/qt/QtSurface.h"
#include "results/ResultsFile.h"
#include "testdoubles/RecordingSurface.h"
#include "toolkit/ChildProcess.h"
#include "toolkit/TempDir.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using CliResult = ProcessRun;
using Args = std::vector<std::string>;

// vorlane-cli render with `args`.
CliResult RunCli(const Args& args) {
    // The subcommand goes in front, so a test lists only what follows it; even the bare --help
    // case runs as "render --help".
    Args all = {"render"};
    all.insert(all.end(), args.begin(), args.end());
    return RunProcess(VORLANE_CLI, all);
}

// The arguments of a case, for its message.
std::string Joined(const Args& args) {
    // The blank goes in front of an argument once there is text before it, so {"a", "b"} becomes
    // "a b" with nothing trailing.
    std::string text;
    for (const std::string& a : args) {
        text += (text.empty() ? "" : " ") + a;
    }
    return text;
}

// Holds the fixed metrics of RecordingSurface equal to those of the real fonts. SamplePlotRect
// depends on this: it lays a page out on the recording surface and its rectangle is then used on
// pixels that Qt drew. Sizes are in tenths of a point, so 100, 120 and 160 are 10, 12 and 16
// points.
TEST(QtSurface, MetricsOfThePageFontsAtScreenAndPrinterResolution) {
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int dpi : {96, 1200}) {
        QtSurface qt(painter, dpi, 1000);
        RecordingSurface fixed(dpi);
        for (const char* face : {"Arial", "Arial Bold"}) {
            for (int tenths : {100, 120, 160}) {
                qt.SelectFont(qt.PointFont(tenths, face));
                fixed.SelectFont(fixed.PointFont(tenths, face));
                TextMetrics a = qt.GetTextMetrics(), b = fixed.GetTextMetrics();
                EXPECT_EQ(a.height, b.height) << dpi << face << tenths;
                EXPECT_EQ(a.ascent, b.ascent) << dpi << face << tenths;
                EXPECT_EQ(a.aveCharWidth, b.aveCharWidth) << dpi << face << tenths;
            }
        }
    }
    QtSurface qt(painter, 96, 1000);
    // The weight asked for is normal, so bold can only come from the face name "Arial Bold". The
    // height of -16 has to arrive as a pixel size of 16. QFontInfo tells which font was really
    // matched, not which was requested.
    QFontInfo bold(qt.ToQFont(FontSpec{"Arial Bold", -16, kFontWeightNormal, 0}));
    EXPECT_TRUE(bold.bold());
    EXPECT_EQ(bold.pixelSize(), 16);
}

// The plot rectangle of Sample.txt's page in a 1000 x 900 window, from the recording surface,
// and the span of its X axis.
SurfaceRect SamplePlotRect(int viewMode, std::pair<double, double>* xAxis = nullptr) {
    CVorlaneDoc doc{Profile()};
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so cannot
    // stand in a function that returns a rectangle.
    EXPECT_TRUE(OpenResultsFile(VORLANE_SAMPLE, doc));
    // In these tests 0 is the graph over input power, 1 the table and 2 the carrier view.
    doc.m_viewMode = static_cast<ViewMode>(viewMode);
    FakeHost host;
    CVorlaneView view(doc, host);
    RecordingSurface s;
    view.OnPrepareDC(s, false);
    view.OnDraw(s);
    // The axes are read after OnDraw has laid out the page. Without a graph the caller's pair
    // keeps the values it came with.
    if (xAxis && view.GetGraph())
        *xAxis = {view.GetGraph()->GetXAxis()->m_dMin, view.GetGraph()->GetXAxis()->m_dMax};
    // Point markers are drawn clipped to the plot, so the clip of the first one is the plot
    // rectangle. A page without markers gives an empty rectangle, which callers catch by asserting
    // on its width.
    auto markers = s.OfKind(RecordedPrimitive::Kind::Ellipse);
    return markers.empty() ? SurfaceRect{} : markers[0].clip;
}

// The two counts are independent, and one pixel can add to both: (0, 90, 0) is below 100 in each
// channel and also more than 40 greener than red and blue.
struct PixelCount {
    int dark = 0;   // text, axes
    int series = 0; // the green of series 0
};

// Right and bottom are exclusive, as in SurfaceRect's use elsewhere here: {60, 0, 720, 91} covers
// columns 60 to 719 and rows 0 to 90. The rectangle has to lie within the image.
PixelCount CountPixels(const QImage& image, const SurfaceRect& r) {
    PixelCount n;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            QColor p = image.pixelColor(x, y);
            if (p.red() < 100 && p.green() < 100 && p.blue() < 100)
                ++n.dark;
            // Measured against the other two channels, so white and grey never count however
            // bright they are, while a light green edge pixel such as (180, 230, 180) still does.
            if (p.green() > p.red() + 40 && p.green() > p.blue() + 40)
                ++n.series;
        }
    }
    return n;
}

TEST(Render, EachModeDrawsItsPageIntoThePng) {
    TempDir dir;
    for (const char* mode : {"", "--carrier", "--table"}) {
        // Each mode writes to the same name. The status is therefore asserted before the image is
        // loaded, or a failed run would be judged by the picture of the mode before it.
        const std::string png = dir.Path("page.png");
        Args args = {VORLANE_SAMPLE, "--png", png};
        // The plain graph has no option of its own, and an empty string must not be passed on as
        // an argument.
        if (*mode != '\0') {
            args.push_back(mode);
        }
        CliResult r = RunCli(args);
        ASSERT_EQ(r.status, 0) << mode << r.err;
        QImage image(QString::fromStdString(png));
        // Without --size the window is 1000 x 900, or as high as a longer table.
        const bool table = std::string(mode) == "--table";
        // The table's window grows in lines of 18 pixels: 51 rows of the sample, 17 further lines
        // and the verdict's area. A change to the number of lines around the table changes this
        // figure.
        ASSERT_EQ(image.size(), QSize(1000, table ? (51 + 17 + kVerdictAreaLines) * 18 : 900))
            << mode;
        // The title block is there in every mode.
        EXPECT_GT(CountPixels(image, {60, 0, 720, 91}).dark, 500) << mode;
        if (table) {
            // 51 rows of four numbers below the blocks, down to the last one.
            EXPECT_GT(CountPixels(image, {300, 300, 500, 1100}).dark, 4000) << mode;
            // The large block above could reach its count with the last rows missing. This strip
            // of 20 pixels near the bottom shows that the table was drawn to its end.
            EXPECT_GT(CountPixels(image, {300, 1070, 500, 1090}).dark, 50) << mode;
        } else {
            // The rectangle comes from a 1000 x 900 host window, the size the CLI uses without
            // --size, so its coordinates are pixels of the PNG.
            SurfaceRect plot = SamplePlotRect(std::string(mode) == "--carrier" ? 2 : 0);
            ASSERT_GT(plot.Width(), 400) << mode;
            PixelCount n = CountPixels(image, plot);
            EXPECT_GT(n.series, 200) << mode; // markers and the lines that join them
            EXPECT_GT(n.dark, 100) << mode;   // tick marks and frame
        }
    }
}

TEST(Render, PdfHoldsThePageAsText) {
    if (FindProgram("pdftotext").empty())
        GTEST_SKIP() << "pdftotext missing";
    TempDir dir;
    const std::string pdf = dir.Path("page.pdf"), txt = dir.Path("page.txt");
    CliResult r = RunCli({VORLANE_SAMPLE, "--pdf", pdf, "--overlay", VORLANE_SAMPLE});
    ASSERT_EQ(r.status, 0) << r.err;
    // With -layout, pdftotext keeps what stands on one line of the page on one line of text, which
    // phrases such as "DUT Serial# : A10342" need in order to be found whole.
    ASSERT_EQ(RunProcess(FindProgram("pdftotext"), {"-layout", pdf, txt}).status, 0);
    const std::string text = TempDir::Read(txt);
    for (const char* expected : {"Noise Power Ratio", "Power Sweep Graph", "Input Power (dBm)",
                                 "NPR (dB)", "Dynamic Range : 19.8", "PASS", "DUT Serial# : A10342",
                                 "Sample results shipped with the program"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

// A results file (version 6) of points (input, NPR), carrier = input + 15.
struct ResultsSpec {
    // The defaults suit inputs from -40 to 10 dBm and NPR up to 60 dB, with 40 dB as the limit and
    // 15 dB as the range required. Tests change only the fields their case turns on.
    std::vector<std::pair<double, double>> points;
    double xMin = -40, xMax = 10, yMin = 0, yMax = 60, spec = 40, range = 15;
};

// The results of the analysis are written as placeholders: -1 for minimum, maximum and peak, 0 for
// the passing inputs and the dynamic range. A page that shows 24.2 dB therefore got it from the
// points and not from the file. Numbers are rounded to two decimals on the way, so expectations
// have to allow for that.
std::string WriteResults(const TempDir& dir, const std::string& name, const ResultsSpec& r) {
    std::string text = "Version:\t6\r\nDateSaved:\t03/14/26\r\nTestName:\tBench run\r\n"
                       "Model:\tLA-820\r\nSerial:\tA10342\r\nTechnician:\tBench 2\r\n"
                       "Notes:\tgenerated\r\nFreqRange:\t5:42 MHz\r\nNotchFreq:\t21.4 MHz\r\n";
    text +=
        Format("Samples:\t %d\r\nFloor:\t -62.5\r\nMinimum:\t -1\r\nMaximum:\t -1\r\n"
               "Peak:\t -1\r\nGraphX:\t %.2f\t %.2f\r\nGraphY:\t %.2f\t %.2f\r\n"
               "SpecLimit:\t%.2f\r\nRangeLimit:\t%.2f\r\nMinSpecInput:\t0\r\n"
               "MaxSpecInput:\t0\r\nDynamicRange:\t0\r\nUnits:\tdBm\r\n"
               "Input\tCarrier\tNoise\tNPR\r\n",
               static_cast<int>(r.points.size()), r.xMin, r.xMax, r.yMin, r.yMax, r.spec, r.range);
    // Noise is carrier minus NPR, which keeps the three columns consistent: input -40 with NPR 45
    // gives carrier -25 and noise -70.
    for (auto [input, npr] : r.points)
        text += Format("%.2f\t%.2f\t%.2f\t%.2f\r\n", input, input + 15, input + 15 - npr, npr);
    return dir.Write(name, text);
}

// Options go before the two file names. Passing {} drops -layout, for sentences that wrap on the
// page; passing a list replaces the default rather than adding to it.
std::string PdfText(const std::string& pdf, Args options = {"-layout"}) {
    // The suffix is added to the whole name, so raised.pdf gives raised.pdf.txt and leaves the
    // results file raised.txt in the same directory alone. A second call for the same PDF
    // overwrites the first text.
    const std::string txt = pdf + ".txt";
    options.push_back(pdf);
    options.push_back(txt);
    EXPECT_EQ(RunProcess(FindProgram("pdftotext"), options).status, 0);
    return TempDir::Read(txt);
}

// Asks for both tools even where a test uses just pdftotext, so the tests that call this are
// skipped or run together.
bool HasPdfTools() {
    return !FindProgram("pdftotext").empty() && !FindProgram("pdftoppm").empty();
}

// The rendered PDF of a passing end worked out beyond the measured points, and of a passing
// run that ends at a dip: the verdict's line with "≥" and "−" as characters, the marks and
// the explanation, as a reader of the PDF finds them.
TEST(Render, ExtrapolatedEndAndDipAreSaidOnThePrintedPage) {
    if (!HasPdfTools())
        GTEST_SKIP() << "poppler-utils missing";
    TempDir dir;
    ResultsSpec raised; // points 0 and 1 pass: the lower end lies below -40 dBm
    // NPR rises by 5 dB between the first two points, so the line through them reaches 40 dB at
    // -45. The upper end lies between -25 (50 dB) and -20 (38 dB): -25 + 5 * 10 / 12 = -20.8. That
    // makes 24.2 dB, 14.2 more than the 10 required.
    raised.points = {{-40, 45}, {-35, 50}, {-30, 55}, {-25, 50}, {-20, 38}, {-15, 30}};
    raised.range = 10;
    const std::string pdf = dir.Path("raised.pdf");
    CliResult r = RunCli({WriteResults(dir, "raised.txt", raised), "--pdf", pdf});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string text = PdfText(pdf, {});
    for (const char* expected :
         {"PASS: dynamic range 24.2 dB \u2265 10.0 dB required (margin +14.2 dB)",
          "Min Passing \u221245.0 dBm is extrapolated beyond the measured inputs.",
          "-45.0 extrapolated", "dBm (extrapolated)"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    ResultsSpec dip; // passing from -35 to -30, below at -25, above again from -20 to -15
    // The range around the 50 dB peak runs from -36.7, between 30 and 45 dB, to -26.7, between 50
    // and 35 dB: 10.0 dB. The default requirement of 15 leaves a margin of -5.0. The second
    // stretch from -20 to -15 must not be added to the range.
    dip.points = {{-40, 30}, {-35, 45}, {-30, 50}, {-25, 35}, {-20, 44}, {-15, 46}, {-10, 30}};
    const std::string dipPdf = dir.Path("dip.pdf");
    r = RunCli({WriteResults(dir, "dip.txt", dip), "--pdf", dipPdf});
    // A FAIL verdict still ends with status 0: the status tells whether the page could be made,
    // not whether the device passed.
    ASSERT_EQ(r.status, 0) << r.err;
    // The explanation goes on over two lines: read as one.
    text = PdfText(dipPdf, {});
    std::replace(text.begin(), text.end(), '\n', ' ');
    for (const char* expected :
         {"FAIL: dynamic range 10.0 dB < 15.0 dB required (margin \u22125.0 dB)",
          "The passing range ends at the first point below 40.0 dB, \u221225.0 dBm; NPR is above "
          "the limit again from \u221220.0 to \u221215.0 dBm."})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

TEST(Render, ALongTableGoesOnOverPagesWithItsHeadingsInPdfAndPng) {
    if (!HasPdfTools())
        GTEST_SKIP() << "poppler-utils missing";
    TempDir dir;
    ResultsSpec spec;
    // Inputs go from -40 to -40 + 101 * 0.5 = 10.5 dBm, just past the default axis end of 10,
    // hence the xMax of 11.
    for (int i = 0; i < 102; ++i)
        spec.points.push_back({-40 + i * 0.5, 30 + 20 * std::sin(i / 30.0)});
    spec.xMax = 11;
    const std::string results = WriteResults(dir, "Long.txt", spec);
    const std::string pdf = dir.Path("long.pdf");
    ASSERT_EQ(RunCli({results, "--table", "--pdf", pdf}).status, 0);
    int rows = 0;
    std::string all;
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        // The same number for -f and -l extracts one page, so headings and footer are looked for
        // on each page by itself and cannot be supplied by the other one.
        const std::string text =
            PdfText(pdf, {"-layout", "-f", std::to_string(page), "-l", std::to_string(page)});
        // Each page: the title, the column headings, the footer.
        for (const char* expected : {"Noise Power Ratio", "Input", "Carrier", "Noise", "NPR",
                                     "File: Long.txt", "Test: Bench run"})
            EXPECT_NE(text.find(expected), std::string::npos) << expected;
        EXPECT_NE(text.find(Format("Page %d of 2", page)), std::string::npos) << text;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            double a, b, c, d;
            char extra;
            // A table row is a line of exactly four numbers. The blank before %c skips trailing
            // white space; if anything else follows, sscanf returns 5 and the line is not counted.
            if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %c", &a, &b, &c, &d, &extra) == 4)
                ++rows;
        }
        all += text;
    }
    // The total is taken over both pages, so a row lost or printed twice at the page break changes
    // it. The loop below then looks for each input by its value.
    EXPECT_EQ(rows, 102);
    for (int i = 0; i < 102; ++i)
        EXPECT_NE(all.find(Format(" %.1f ", -40 + i * 0.5)), std::string::npos) << i;

    // The PNG of a window too short for the table: one file per page of its size.
    const std::string png = dir.Path("long.png");
    CliResult r = RunCli({results, "--table", "--png", png, "--size", "1000x800"});
    ASSERT_EQ(r.status, 0) << r.err;
    int pages = 0;
    for (int k = 1; k <= 10; ++k) {
        // The first page has the name given on the command line and later ones get a number:
        // long.png, long-2.png, long-3.png. The first name that cannot be loaded ends the count.
        QImage image(QString::fromStdString(k == 1 ? png : dir.Path(Format("long-%d.png", k))));
        if (image.isNull())
            break;
        ++pages;
        EXPECT_EQ(image.size(), QSize(1000, 800));
        // Column headings and rows under the title block, on every page.
        EXPECT_GT(CountPixels(image, {300, 100, 600, 300}).dark, 500) << k;
    }
    EXPECT_GE(pages, 3); // 102 rows of 16 pixels and more do not fit on two 800-pixel pages
}

TEST(Render, CarrierViewPassingLinesStandWhereTheCurveCrossesTheLimit) {
    TempDir dir;
    const std::string png = dir.Path("carrier.png");
    ASSERT_EQ(RunCli({VORLANE_SAMPLE, "--carrier", "--png", png}).status, 0);
    QImage image(QString::fromStdString(png));
    // The X axis spans the carrier powers, not the definition's input axis.
    std::pair<double, double> axis;
    const SurfaceRect plot = SamplePlotRect(2, &axis);
    ASSERT_GT(plot.Width(), 400);
    EXPECT_GT(axis.first, -40.0); // the lowest carrier is -25 dBm
    // Columns of the plot that are blue from top to bottom: the two passing-range lines.
    std::vector<double> at;
    // The outermost columns are left out, as the frame stands there.
    for (int x = plot.left + 1; x < plot.right - 1; ++x) {
        int blue = 0;
        for (int y = plot.top; y < plot.bottom; ++y) {
            const QColor p = image.pixelColor(x, y);
            blue += p.blue() > 200 && p.red() < 80 && p.green() < 80 ? 1 : 0;
        }
        // Four fifths of the height is enough, since the curve, markers or labels may cover parts
        // of a line, while short blue marks stay far below it. The column is then turned into dBm
        // by its share of the plot's width: a column a quarter of the way across lies a quarter of
        // the way along the axis.
        if (blue > plot.Height() * 8 / 10)
            at.push_back(axis.first + (axis.second - axis.first) * (x - plot.left) / plot.Width());
    }
    // The sample crosses 40 dB at inputs -29.9 and -10.1, carriers 15 dB higher.
    ASSERT_EQ(at.size(), 2u);
    // Exactly two entries also means that each line fills one pixel column; a thicker line would
    // be entered once per column. The tolerance of 0.3 dB covers rounding to whole pixels.
    EXPECT_NEAR(at[0], -14.9, 0.3);
    EXPECT_NEAR(at[1], 4.9, 0.3);
    if (HasPdfTools()) {
        const std::string pdf = dir.Path("carrier.pdf");
        ASSERT_EQ(RunCli({VORLANE_SAMPLE, "--carrier", "--pdf", pdf}).status, 0);
        // The passing range is of input powers, and says so.
        std::string text = PdfText(pdf);
        // With -layout, columns are padded with blanks. Each run of blanks shrinks to one, so the
        // expected text does not depend on the spacing.
        text.erase(std::unique(text.begin(), text.end(),
                               [](char a, char b) { return a == ' ' && b == ' '; }),
                   text.end());
        EXPECT_NE(text.find("Min Passing : -29.9 dBm Input"), std::string::npos) << text;
        EXPECT_NE(text.find("Max Passing : -10.1 dBm Input"), std::string::npos) << text;
    }
}

TEST(Render, PointsAndLimitsOffTheAxesAreSaidNotDrawnOnTheFrame) {
    if (!HasPdfTools())
        GTEST_SKIP() << "poppler-utils missing";
    TempDir dir;
    // A passing device: a peak of 60.5 dB and three points above the 60 dB top.
    ResultsSpec peak;
    // The values form a bell on a base of 45 dB, so every point passes the 40 dB limit. At i = 25
    // it is 60.5, at 24 and 26 about 60.26, at 23 and 27 about 59.56: three points lie above 60.
    for (int i = 0; i < 51; ++i)
        peak.points.push_back({-40.0 + i, 45 + 15.5 * std::exp(-std::pow((i - 25) / 8.0, 2))});
    const std::string pdf = dir.Path("peak.pdf");
    ASSERT_EQ(RunCli({WriteResults(dir, "Peak.txt", peak), "--pdf", pdf}).status, 0);
    EXPECT_NE(PdfText(pdf).find("3 points above the axis"), std::string::npos);

    // A 40 dB limit under a 42..48 dB axis, the lower passing end left of it: arrows with
    // their values, no blue along the frame.
    ResultsSpec narrow;
    // NPR stays between 43 and 47 dB, inside the axis and above the limit. The line through the
    // first two points, 45.00 at -40 and 45.40 at -39, falls to 40 dB near -52.5 dBm, well left of
    // the axis start.
    for (int i = 0; i < 51; ++i)
        narrow.points.push_back({-40.0 + i, 45 + 2 * std::sin(i / 5.0)});
    narrow.yMin = 42;
    narrow.yMax = 48;
    const std::string narrowFile = WriteResults(dir, "Narrow.txt", narrow);
    const std::string narrowPdf = dir.Path("narrow.pdf");
    ASSERT_EQ(RunCli({narrowFile, "--pdf", narrowPdf}).status, 0);
    const std::string text = PdfText(narrowPdf);
    EXPECT_NE(text.find("40.0"), std::string::npos);
    const std::string png = dir.Path("narrow.png");
    ASSERT_EQ(RunCli({narrowFile, "--png", png}).status, 0);
    QImage image(QString::fromStdString(png));
    // SamplePlotRect is tied to the sample file, so the same steps are repeated here for the
    // narrow one to find its plot in the PNG.
    CVorlaneDoc doc{Profile()};
    ASSERT_TRUE(OpenResultsFile(narrowFile, doc));
    FakeHost host;
    CVorlaneView view(doc, host);
    RecordingSurface s;
    view.OnPrepareDC(s, false);
    view.OnDraw(s);
    // Taking the first marker needs at least one to be drawn, which holds because all 51 points
    // lie within the 42 to 48 dB axis.
    const SurfaceRect plot = s.OfKind(RecordedPrimitive::Kind::Ellipse)[0].clip;
    int blueOnBottom = 0, blueArrow = 0;
    for (int x = plot.left; x < plot.right; ++x) {
        // Four rows around the lower frame line. A limit line pushed onto the frame would colour
        // hundreds of pixels here, far more than the 20 allowed below.
        for (int y = plot.bottom - 2; y <= plot.bottom + 1; ++y) {
            const QColor p = image.pixelColor(x, y);
            blueOnBottom += p.blue() > 200 && p.red() < 80 ? 1 : 0;
        }
    }
    // The arrow for the limit below the axis is looked for in the lower left corner, 40 pixels
    // wide and 30 high.
    for (int y = plot.bottom - 30; y < plot.bottom; ++y) {
        for (int x = plot.left; x < plot.left + 40; ++x) {
            const QColor p = image.pixelColor(x, y);
            blueArrow += p.blue() > 200 && p.red() < 80 ? 1 : 0;
        }
    }
    EXPECT_LT(blueOnBottom, 20); // only where the arrow and the passing line meet the frame
    EXPECT_GT(blueArrow, 8);
}

TEST(Render, AFileWithoutPointsPrintsItsHeaderAndFails) {
    if (!HasPdfTools())
        GTEST_SKIP() << "poppler-utils missing";
    TempDir dir;
    const std::string empty = WriteResults(dir, "Empty.txt", ResultsSpec{});
    const std::string pdf = dir.Path("empty.pdf");
    CliResult r = RunCli({empty, "--pdf", pdf});
    // Status 1 does not mean that no output was written: the PDF is read back below, and the PNG
    // run further down also ends with 1 and leaves a picture.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no measured points"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    const std::string text = PdfText(pdf);
    for (const char* expected : {"No measured points", "DUT Serial# : A10342", "Page 1 of 1"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    const std::string png = dir.Path("empty.png");
    EXPECT_EQ(RunCli({empty, "--png", png}).status, 1);
    EXPECT_GT(CountPixels(QImage(QString::fromStdString(png)), {60, 100, 720, 300}).dark, 300);
}

TEST(Render, BadInputAndUsageErrors) {
    TempDir dir;
    const Args sample = {VORLANE_SAMPLE};
    const std::string notResults = dir.Write("notes.txt", "Hello\r\n");
    const std::string missing = dir.Path("missing.txt");
    Args nineOverlays, tenOverlays;
    for (int i = 0; i < 9; ++i) {
        nineOverlays.insert(nineOverlays.end(), {"--overlay", VORLANE_SAMPLE});
    }
    // Nine overlays are the most the command accepts; one more turns the same line into a usage
    // error.
    tenOverlays = nineOverlays;
    tenOverlays.insert(tenOverlays.end(), {"--overlay", VORLANE_SAMPLE});
    const Args png = {"--png", dir.Path("out.png")};
    auto cat = [](std::initializer_list<Args> parts) {
        Args all;
        for (const Args& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    };
    struct Case {
        Args args;
        int status;
        std::string inMessage;
    };
    // Status 1 is a well-formed command line whose file cannot be used, and the message has to
    // name that file. Status 2 is a line that cannot be carried out: no output or two, --size with
    // a PDF, a zero width, two views at once, an unknown option, a second main file or a tenth
    // overlay.
    const Case cases[] = {
        {cat({{missing}, png}), 1, missing},
        {cat({{notResults}, png}), 1, notResults},
        {cat({sample, {"--overlay", missing}, png}), 1, missing},
        {cat({sample, nineOverlays, png}), 0, ""},
        {cat({sample, tenOverlays, png}), 2, "usage: vorlane-cli render"},
        {cat({sample, png, {"--pdf", dir.Path("out.pdf")}}), 2, "usage:"},
        {sample, 2, "usage:"},
        {cat({sample, {"--pdf", "x.pdf", "--size", "10x10"}}), 2, "usage:"},
        {cat({sample, png, {"--size", "0x10"}}), 2, "usage:"},
        {cat({sample, png, {"--table", "--carrier"}}), 2, "usage:"},
        {cat({sample, png, {"--colour"}}), 2, "usage:"},
        {{"--help"}, 0, ""},
        {cat({sample, sample, png}), 2, "usage:"},
    };
    for (const Case& c : cases) {
        CliResult r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status) << Joined(c.args) << "\n" << r.err;
        EXPECT_NE(r.err.find(c.inMessage), std::string::npos) << Joined(c.args) << "\n" << r.err;
        // Scripts get a single line for a file that cannot be used. The usage text is not held to
        // that and may be longer.
        if (c.status == 1) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
}

// The Qt surface with its real fonts, keeping the cell of every straight text it draws and the
// pen of every line (device units), to check a page as it would come out.
class CheckingSurface : public QtSurface {
public:
    using QtSurface::QtSurface;
    // One drawn text with the rectangle it takes up in device units. The alignment is kept because
    // the centred numbers are later picked out as the X labels.
    struct Cell {
        SurfaceRect rect;
        std::string text;
        TextAlign align;
    };
    std::vector<Cell> cells;
    std::vector<int> lineWidths;

protected:
    void DrawDeviceText(SurfacePoint at, const std::string& text, const FontSpec& font,
                        TextAlign align, Rgb color) override {
        // Rotated text is passed over, as the upright rectangle worked out here would not describe
        // the space it takes. It is still drawn.
        if (!text.empty() && font.escapement == 0) {
            const int width = MeasureText(font, text);
            // The point is the left end, the middle or the right end of the text depending on the
            // alignment, and its y is the top. For a text 40 wide at x = 100 the rectangle runs
            // 100 to 140, 80 to 120 or 60 to 100.
            const int left = align == TextAlign::Left     ? at.x
                             : align == TextAlign::Center ? at.x - width / 2
                                                          : at.x - width;
            cells.push_back(
                {{left, at.y, left + width, at.y + MeasureFont(font).height}, text, align});
        }
        // The call goes on to the real surface, because the grey test reads pixels as well as
        // cells.
        QtSurface::DrawDeviceText(at, text, font, align, color);
    }
    void DrawDeviceLine(SurfacePoint from, SurfacePoint to, const PenSpec& pen) override {
        lineWidths.push_back(pen.width);
        QtSurface::DrawDeviceLine(from, to, pen);
    }
};

// Edges that touch do not overlap: 0 to 10 and 10 to 20 are apart, so lines of text may follow
// each other without a gap.
bool Overlap(const SurfaceRect& a, const SurfaceRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The whole text has to be read as a number. "-40" is one; "10 dB" is not, because strtod stops
// before the blank, and neither is an empty text.
bool IsNumber(const std::string& text) {
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0';
}

// A results document whose texts are longer than any column: a page that must still show every
// text apart from every other, inside the page.
std::unique_ptr<CVorlaneDoc> LongTextsDoc(int units, int viewMode, const std::string& name) {
    auto doc = MakeFivePointDoc(100.0f, 8.0f, std::string(60, 'F') + name + ".txt");
    for (int i = 0; i < 3; ++i)
        doc->AddMeasurement(-15.0f + 2.0f * i, 0.0f, -130.0f, 115.0f + i); // NPR above 100
    // The X axis spans 60 dB, from -50 to 10. The count of X labels in the test below is built on
    // that span.
    doc->m_fGraphXMin = -50;
    doc->m_fGraphXMax = 10;
    doc->m_fGraphYMax = 120;
    // The test finds these texts by how they begin, and their cut second lines by the letters that
    // fill them, so the words and fill letters here have to match its list.
    doc->m_strTestName = "Long test name " + std::string(120, 'T');
    doc->m_strTechnician = std::string(80, 'W');
    doc->m_strModel = "Model " + std::string(80, 'M');
    doc->m_strNotes = "Notes " + std::string(200, 'N');
    doc->m_nUnits = units;
    doc->m_viewMode = static_cast<ViewMode>(viewMode);
    // MakeFivePointDoc has already analysed the first five points. The three added since then
    // count only after a second pass.
    doc->Analyse();
    return doc;
}

TEST(PageOnPaper, NoTextCoversAnotherNoTickIsLostNothingRunsOffAndNoHairlines) {
    // The page is far larger than this image. That does no harm, since the checks use the recorded
    // rectangles and widths and never the pixels.
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    struct Case {
        const char* name;
        int units, viewMode, overlays;
    };
    const Case cases[] = {
        {"dBmV/Hz graph, nine overlays", 3, 0, 9},
        {"dBuV/Hz graph", 4, 0, 1},
        {"dBmV/Hz table", 3, 1, 0},
        {"dBm graph", 0, 0, 3},
    };
    for (const Case& k : cases) {
        for (int dpi : {96, 1200}) {
            SCOPED_TRACE(std::string(k.name) + Format(" at %d dpi", dpi));
            auto doc = LongTextsDoc(k.units, k.viewMode, "main");
            FakeHost host;
            host.client = {0, 0, 1000, 500}; // short: the graph gets its least height
            CVorlaneView view(*doc, host);
            for (int i = 0; i < k.overlays; ++i) {
                auto overlay = LongTextsDoc(k.units, k.viewMode, Format("overlay%d", i + 1));
                ASSERT_TRUE(view.AddOverlay(std::move(overlay)));
            }
            CheckingSurface surface(painter, dpi, dpi * 5); // a page five inches high
            const bool printing = dpi > 96;
            // The order matters: printing is announced first, then the surface is prepared, then
            // the page is drawn. The 96 dpi pass takes the window's path and leaves out the first
            // step.
            if (printing)
                view.OnBeginPrinting();
            view.OnPrepareDC(surface, printing);
            view.OnDraw(surface);
            const int L = view.m_nPageLeft, R = view.m_nPageRight;

            const auto& cells = surface.cells;
            for (std::size_t a = 0; a < cells.size(); ++a) {
                EXPECT_GE(cells[a].rect.left, L) << cells[a].text;
                EXPECT_LE(cells[a].rect.right, R) << cells[a].text;
                // Starting after a compares each pair once and never a text with itself.
                for (std::size_t b = a + 1; b < cells.size(); ++b) {
                    EXPECT_FALSE(Overlap(cells[a].rect, cells[b].rect))
                        << "\"" << cells[a].text << "\" and \"" << cells[b].text << "\"";
                }
            }
            // The long texts are there: the header's over two lines, the second cut, the
            // legend's cut (only where the page has one).
            std::vector<std::pair<const char*, const char*>> cutTexts = {{"Long test name", "TTT"},
                                                                         {"Model ", "MMM"}};
            if (k.viewMode != 1)
                cutTexts.insert(cutTexts.end(), {{"Notes ", "Notes "}, {"FFFFF", "FFFFF"}});
            // Each pair holds how the text begins and how its cut line begins. The test name
            // breaks into a line with its words and a second one of T's that ends in dots. The
            // notes are cut on their first line, so both parts are the same.
            for (auto [start, cutStart] : cutTexts) {
                auto has = [&](auto predicate) {
                    return std::any_of(cells.begin(), cells.end(), predicate);
                };
                // rfind with position 0 can match only at the very start, which makes it a test
                // for a prefix.
                EXPECT_TRUE(has([&](const CheckingSurface::Cell& c) {
                    return c.text.rfind(start, 0) == 0;
                })) << start;
                EXPECT_TRUE(has([&](const CheckingSurface::Cell& c) {
                    return c.text.rfind(cutStart, 0) == 0 && c.text.ends_with("...");
                })) << cutStart;
            }
            if (k.viewMode == 0) {
                // A span of 60 in steps of 10, whatever the units: six or seven X labels
                // (centred) on round values ten apart.
                std::vector<double> x;
                for (const auto& c : cells)
                    if (c.align == TextAlign::Center && IsNumber(c.text))
                        x.push_back(std::strtod(c.text.c_str(), nullptr));
                // Seven labels fit when the ends themselves are multiples of ten, as from -50 to
                // 10. Shifted by 3 dB for another unit, -47 to 13 holds just -40 to 10, which is
                // six.
                ASSERT_GE(x.size(), 6u);
                ASSERT_LE(x.size(), 7u);
                for (std::size_t i = 0; i < x.size(); ++i)
                    EXPECT_EQ(std::fmod(x[i], 10.0), 0.0) << x[i];
                // Relies on the labels being drawn from left to right. It catches one lost in the
                // middle: -50 to 10 without -20 has six labels but spans 60, not 50.
                EXPECT_EQ(x.back() - x.front(), 10.0 * static_cast<double>(x.size() - 1));
            }
            // The least width is 0.2 mm, rounded up to whole device units: 96 * 0.2 / 25.4 = 0.76
            // gives 1, and 1200 * 0.2 / 25.4 = 9.4 gives 10.
            const int thinnest = static_cast<int>(std::ceil(dpi * 0.2 / 25.4));
            for (int width : surface.lineWidths)
                EXPECT_GE(width, thinnest);
        }
    }
}

TEST(Render, VorlanePdfStaysInsideItsMarginsWithTheFooterOnEveryPage) {
    if (!HasPdfTools())
        GTEST_SKIP() << "poppler-utils missing";
    TempDir dir;
    for (int viewMode : {0, 1}) {
        SCOPED_TRACE(viewMode);
        CVorlaneDoc doc{Profile()};
        ASSERT_TRUE(OpenResultsFile(VORLANE_SAMPLE, doc));
        doc.m_viewMode = static_cast<ViewMode>(viewMode);
        doc.m_strInstrumentModel = "NP-2";
        doc.m_strInstrumentSerial = "004711";
        doc.m_strInstrumentFirmware = "3.07";
        FakeHost host;
        CVorlaneView view(doc, host);
        // As the application writes its report: 600 dpi, half-inch margins.
        const std::string pdf = dir.Path(Format("vorlane%d.pdf", viewMode));
        ASSERT_TRUE(
            WritePagePdf(view, QString::fromStdString(pdf),
                         {600, 12.7, QStringLiteral("Sample.txt"), QStringLiteral("Vorlane")}));
        // Every word inside the margins of 36 points on an A4 page of 595 x 842 points.
        const std::string bbox = PdfText(pdf, {"-bbox"});
        // Counted so that a text without any words cannot pass by skipping the loop.
        std::size_t words = 0;
        for (std::size_t at = bbox.find("<word"); at != std::string::npos;
             at = bbox.find("<word", at + 1)) {
            double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
            // All four coordinates have to be read, as the zeros set before would otherwise be
            // judged as a position.
            ASSERT_EQ(std::sscanf(bbox.c_str() + at,
                                  "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"",
                                  &xMin, &yMin, &xMax, &yMax),
                      4);
            EXPECT_GE(xMin, 36 - 0.5);
            EXPECT_LE(xMax, 595.28 - 36 + 0.5);
            EXPECT_GE(yMin, 36 - 0.5);
            EXPECT_LE(yMax, 841.89 - 36 + 0.5);
            ++words;
        }
        EXPECT_GT(words, 100u);
        // Nothing inked in the margins either (rules, graph, picture), and the page centred.
        ASSERT_EQ(RunProcess(FindProgram("pdftoppm"),
                             {"-r", "72", "-f", "1", "-l", "1", "-png", pdf, dir.Path("page")})
                      .status,
                  0);
        // At 72 dpi one pixel is one point, so the 12.7 mm margin is 36 pixels and the limits
        // below are the same as for the words.
        QImage image(QString::fromStdString(dir.Path("page-1.png")));
        ASSERT_FALSE(image.isNull());
        int left = image.width(), right = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Darker than 200 counts as ink, which leaves out the faintest edges of smoothed
                // lines.
                if (qGray(image.pixel(x, y)) < 200) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        EXPECT_GE(left, 36);
        EXPECT_LE(right, 595 - 36);
        // The last column of the page is 594, so 595 - 1 - right is the blank width on the right.
        // With left at 40 and right at 554, both margins are 40.
        EXPECT_NEAR(left, 595 - 1 - right, 3);

        // The footer: file, definition, instrument, program, ISO 8601 time, page of pages.
        const std::string text = PdfText(pdf, {"-f", "1", "-l", "1"});
        for (const char* expected :
             {"File: Sample.txt", "Test: Sample", "Instrument: NP-2 SN 004711 firmware 3.07",
              "Vorlane 2.13", viewMode == 1 ? "Page 1 of 2" : "Page 1 of 1"})
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
        const std::size_t printed = text.find("Printed ");
        ASSERT_NE(printed, std::string::npos);
        int year, month, day, hour, minute, second;
        // A result of 6 shows that date and time are all there in the form 2026-03-14T09:05:07;
        // the values themselves depend on the clock and are not checked.
        EXPECT_EQ(std::sscanf(text.c_str() + printed, "Printed %4d-%2d-%2dT%2d:%2d:%2d", &year,
                              &month, &day, &hour, &minute, &second),
                  6)
            << text.substr(printed, 40);
    }
}

TEST(Render, OverlayLinesStayApartInGrey) {
    // Ten files on one page: each legend line, in grey, a pattern of its own.
    auto doc = MakeFivePointDoc();
    FakeHost host;
    host.client = {0, 0, 1000, 1400};
    CVorlaneView view(*doc, host);
    for (int k = 1; k <= 9; ++k)
        ASSERT_TRUE(view.AddOverlay(MakeFivePointDoc(40, 8, Format("Overlay%d.txt", k))));
    // The image has the size of the host window, so the view's coordinates can be used as pixel
    // positions when the legend is read.
    QImage image(1000, 1400, QImage::Format_RGB32);
    image.fill(Qt::white);
    std::vector<CheckingSurface::Cell> cells;
    {
        // The painter has to be finished before the image is read, hence the block. The cells are
        // copied out because the surface ends with it.
        QPainter painter(&image);
        CheckingSurface surface(painter, 96, 1400);
        view.OnPrepareDC(surface, false);
        view.OnDraw(surface);
        cells = surface.cells;
    }
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    std::vector<std::string> patterns;
    for (int k = 0; k <= 9; ++k) {
        const std::string name = k == 0 ? "Run1.txt" : Format("Overlay%d.txt", k);
        // The text has to be the file name alone, as it stands in the legend; a footer text such
        // as "File: Run1.txt" does not match.
        auto cell = std::find_if(cells.begin(), cells.end(),
                                 [&](const CheckingSurface::Cell& c) { return c.text == name; });
        ASSERT_NE(cell, cells.end()) << name;
        const int c = view.m_nCharWidth;
        const int y = cell->rect.top + view.m_nLineHeight / 2;
        std::string pattern;
        // The line runs 10 characters from a character after the name; the marker in the middle
        // is left out.
        for (int x = cell->rect.right + c + 1; x < cell->rect.right + 11 * c - 1; ++x) {
            // With c = 8 and a name ending at 200, x runs from 209 to 286 and the marker at 240 to
            // 256 is skipped, which leaves 61 samples. They start at the same distance from each
            // name, so equal dashes would give equal strings.
            if (std::abs(x - (cell->rect.right + 6 * c)) <= c)
                continue;
            // The limit of 235 is close to white, so that a light colour still counts as line once
            // it has turned grey.
            pattern += qGray(grey.pixel(x, y)) < 235 ? '#' : '.';
        }
        // The main file's line is solid and has no gap at all; each overlay has to show at least
        // one.
        EXPECT_EQ(pattern.find('.') == std::string::npos, k == 0) << name << " " << pattern;
        // Compared with the patterns of all lines before it, so after ten lines each pair has been
        // checked.
        for (const std::string& other : patterns)
            EXPECT_NE(pattern, other) << name;
        patterns.push_back(pattern);
    }
}

} // namespace
