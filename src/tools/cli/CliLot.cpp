// vorlane-cli lot [--db DB] [filters] [--json | --csv | --html FILE | --pdf FILE]   the
// figures of a lot from the results database: tests and units, PASS/FAIL/INCOMPLETE,
// first-pass and final yield, failure causes, the dynamic range against the required range,
// per day and per station, and the failed tests with their files (kHelp below says it to the
// user). The summary lets the database count and reads no point; only the reports' NPR curves
// read the points (of the newest tests only). The PDF report is the HTML report's content on
// A4 pages (LotReportPages), written by render --pdf's writer.

#include "CliCommands.h"
#include "CliJson.h"
#include "CliRender.h"
#include "CliSupport.h"
#include "LotReportPages.h"
#include "LotText.h"
#include "fileformat/FileIo.h"
#include "platform/Text.h"
#include "store/LotStats.h"
#include "store/Recorder.h"
#include "store/StoreText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <tuple>

namespace {

// Declared ahead because the two need each other: kLot holds the address of RunLot, and the body
// of RunLot passes kLot to CliUsageError.
int RunLot(const CliContext& context, const std::vector<std::string>& args);

} // namespace

// The option list here, the text of kHelp and the option chain in RunLot are kept in step by hand;
// a new option has to go into all three.
const CliCommand kLot{"lot",
                      "[--db SQLITE-FILE|postgresql://...] [--since DATE] [--until DATE] "
                      "[--model M] [--definition D] [--station S] [--serial S] "
                      "[--json | --csv | --html FILE | --pdf FILE]",
                      &RunLot};

namespace {

// Printed only when --help or -h is the sole argument. Beside other options, either of them falls
// through RunLot's option chain and ends as a usage error.
constexpr const char* kHelp =
    "usage: vorlane-cli lot [--db SQLITE-FILE|postgresql://...] [--since DATE] [--until DATE]\n"
    "           [--model M] [--definition D] [--station S] [--serial S]\n"
    "           [--json | --csv | --html FILE | --pdf FILE]\n"
    "\n"
    "The figures of the recorded tests that pass the filters (dates in UTC, YYYY-MM-DD or\n"
    "MM/DD/YYYY; texts as recorded, UTF-8): tests\n"
    "and units, PASS, FAIL, INCOMPLETE, first-pass and final yield per serial number, failure\n"
    "causes, the dynamic range against the required range, per day and per station, and the\n"
    "failed tests with their files. --db names another database than the settings do.\n"
    "  (none)  a table on the terminal.\n"
    "  --json  one object with the counts, yields and figures.\n"
    "  --csv   one line per test, for a spreadsheet.\n"
    "  --html  one self-contained page with the pictures: the dynamic-range histogram with\n"
    "          the required range, the yield per day, the lot's NPR (median, 5-95 % band,\n"
    "          limit).\n"
    "  --pdf   the same report on A4 pages (vector drawing with real text); tables too long\n"
    "          for a page go on over the next with their headings, each page says \"Page k\n"
    "          of N\". A file that is not a whole PDF afterwards is removed.\n"
    "One output at a time.\n"
    "\n"
    "Exit status 0; 1 when no test matches the filters, the database cannot be read or the\n"
    "report cannot be written; 2 on a usage error (a date that is not YYYY-MM-DD among them).\n";

// The reports' curves use the points of at most this many of the newest tests.
constexpr int kCurveTests = 2000;

// A figure as a JSON number with at most six decimals. A missing value and a non-finite one both
// become null, since JSON can write neither infinity nor NaN.
std::string JNum(const std::optional<double>& v) {
    if (!v || !std::isfinite(*v)) {
        return "null";
    }
    std::string s = Format("%.6f", *v);
    // The "%.6f" text has a decimal point, and the loop stops there at the latest, so zeros before
    // it stay: 0.950000 becomes 0.95, and 100.000000 becomes "100." and then 100, not 1.
    while (s.back() == '0') {
        s.pop_back();
    }
    if (s.back() == '.') {
        s.pop_back();
    }
    // A tiny negative such as -0.0000001 rounds to "-0.000000" and is trimmed to "-0"; the sign is
    // dropped so that it reads as plain zero.
    return s == "-0" ? "0" : s;
}

// Escapes text for element content and for attributes in double quotes. The single quote passes
// unchanged, so the result does not belong in an attribute written with single quotes. Apply it
// once per text: a second pass would turn "&amp;" into "&amp;amp;".
std::string Html(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a"b,c becomes "a""b,c". Other texts, the empty one included, go out as they are.
std::string Csv(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) {
        return s;
    }
    std::string out = "\"";
    for (char c : s) {
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return out + "\"";
}

// Writes the terminal form straight to stdout. The column widths in the formats are minimums: a
// longer name pushes the rest of its line to the right and is not cut.
void PrintTable(const LotStats& s, const std::string& database) {
    std::printf("Lot from %s\n\n", database.c_str());
    std::printf("Tests:              %d (PASS %d, FAIL %d, INCOMPLETE %d)\n", s.tests, s.pass,
                s.fail, s.incomplete);
    std::printf("Units:              %d\n", s.units);
    std::printf("First-pass yield:   %s (%d units)\n", LotPercent(s.firstPassYield).c_str(),
                s.unitsFirstPass);
    std::printf("Final yield:        %s (%d units)\n\n", LotPercent(s.finalYield).c_str(),
                s.unitsFinalPass);
    std::printf("Failure causes:\n");
    for (const char* c : kLotCauseOrder) {
        // at() throws for a key that is absent, so the statistics need an entry for each cause in
        // kLotCauseOrder, also for a cause that counted zero. The JSON and HTML writers read the
        // map the same way and rest on the same rule.
        std::printf("  %-30s %d\n", LotCauseText(c), s.causes.at(c));
    }
    std::printf("\nDynamic range (n = %d units' first complete tests; %d never reached the "
                "NPR limit), dB:\n",
                s.drCount, s.neverReached);
    std::printf("  mean %s  sd %s  min %s  max %s\n", LotNumber(s.drMean).c_str(),
                LotNumber(s.drSd).c_str(), LotNumber(s.drMin).c_str(), LotNumber(s.drMax).c_str());
    std::printf("  p5 %s  p25 %s  median %s  p75 %s  p95 %s\n", LotNumber(s.drP5).c_str(),
                LotNumber(s.drP25).c_str(), LotNumber(s.drMedian).c_str(),
                LotNumber(s.drP75).c_str(), LotNumber(s.drP95).c_str());
    std::printf("  required %s  margin %s  capability %s\n\n", LotNumber(s.requiredRange).c_str(),
                LotNumber(s.margin).c_str(), LotNumber(s.capability).c_str());
    // Shared by the tables that count tests. The first-pass table per day is printed by a loop of
    // its own, because its numbers are units and its headings have to say so.
    auto groups = [](const char* title, const std::vector<GroupYield>& g) {
        std::printf("%-24s %7s %7s %8s\n", title, "tests", "pass", "yield");
        for (const GroupYield& y : g) {
            std::printf("%-24s %7d %7d %8s\n", y.key.c_str(), y.tests, y.pass,
                        LotPercent(y.Yield()).c_str());
        }
        std::printf("\n");
    };
    // The split is left out when there are no groups, and the figures above then stand alone. In a
    // mixed lot each row sets its model's mean, margin and capability against that row's own
    // required range.
    if (!s.groups.empty()) {
        std::printf("The lot mixes models or required ranges; each against its own:\n");
        std::printf("%-16s %9s %6s %6s %10s %5s %8s %8s %10s %6s\n", "Model", "required", "tests",
                    "units", "first pass", "n", "mean", "margin", "capability", "never");
        for (const LotGroup& g : s.groups) {
            std::printf("%-16s %9s %6d %6d %10s %5d %8s %8s %10s %6d\n",
                        g.model.empty() ? "(none)" : g.model.c_str(),
                        LotNumber(g.requiredRange).c_str(), g.tests, g.units,
                        LotPercent(g.firstPassYield).c_str(), g.drCount,
                        LotNumber(g.drMean).c_str(), LotNumber(g.margin).c_str(),
                        LotNumber(g.capability).c_str(), g.neverReached);
        }
        std::printf("\n");
    }
    groups("Day (all tests)", s.perDay);
    std::printf("%-24s %7s %7s %8s\n", "Day of first test", "units", "pass", "first pass");
    // GroupYield is used again here with another meaning: its tests member holds the number of
    // units first tested on that day, not the number of tests.
    for (const GroupYield& y : s.perDayFirstPass) {
        std::printf("%-24s %7d %7d %8s\n", y.key.c_str(), y.tests, y.pass,
                    LotPercent(y.Yield()).c_str());
    }
    std::printf("\n");
    groups("Station", s.perStation);
    std::printf("Failed tests:\n");
    // The file path stands last on the line, so its length cannot disturb the columns before it.
    for (const TestRow& r : s.failed) {
        std::printf("  %-12s %s %-10s %-28s %s\n",
                    r.serial.empty() ? "(no serial)" : r.serial.c_str(), r.savedAt.c_str(),
                    VerdictName(r.verdict), LotCauseText(r.failureCause), r.filePath.c_str());
    }
}

// A JSON string of a database text (UTF-8, the JSON's own encoding): controls escaped, every
// other character as it is.
std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (const char c : AsStoreText(text)) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are copied, which keeps a multi-byte UTF-8 character whole.
        // JsonString would read each byte as a Windows-1252 character of its own, so the two bytes
        // C3 A9 of one accented letter would come out as two wrong characters.
        if (u >= 0x80 || (u >= 0x20 && u != 0x7F && c != '"' && c != '\\')) {
            out += c;
        } else {
            // JsonString returns the escape with its quotes, for a newline the four characters
            // "\n" with both quotes counted. substr(1) drops the opening quote and pop_back the
            // closing one, which leaves the bare escape.
            out += JsonString(std::string(1, c)).substr(1, std::string::npos);
            out.pop_back();
        }
    }
    return out + "\"";
}

// Builds the whole object in one string before writing it. Figures that do not exist are written
// as null and empty lists as [], so the same top-level keys appear for any lot and a reading
// program need not test for them.
void PrintJson(const LotStats& s, const std::string& database) {
    std::string o = "{";
    // The value must already be JSON, as it is appended unchanged; texts need JsonText or
    // JsonString first. Anything beyond the opening brace means a member is already there, hence
    // the comma when the size is above 1. The lists and the causes object below use the same test.
    auto field = [&o](const char* key, const std::string& value) {
        if (o.size() > 1) {
            o += ", ";
        }
        o += JsonString(key) + ": " + value;
    };
    // The database's description goes through JsonText because it may hold UTF-8, for example in a
    // path; JsonString would take those bytes for Windows-1252.
    field("database", JsonText(database));
    field("tests", std::to_string(s.tests));
    field("pass", std::to_string(s.pass));
    field("fail", std::to_string(s.fail));
    field("incomplete", std::to_string(s.incomplete));
    field("units", std::to_string(s.units));
    field("first_pass_yield", JNum(s.firstPassYield));
    field("final_yield", JNum(s.finalYield));
    std::string causes = "{";
    for (const char* c : kLotCauseOrder) {
        causes +=
            (causes.size() > 1 ? ", " : "") + JsonString(c) + ": " + std::to_string(s.causes.at(c));
    }
    field("failure_causes", causes + "}");
    field("dynamic_range",
          "{\"count\": " + std::to_string(s.drCount) +
              ", \"never_reached\": " + std::to_string(s.neverReached) +
              ", \"mean\": " + JNum(s.drMean) + ", \"sd\": " + JNum(s.drSd) +
              ", \"min\": " + JNum(s.drMin) + ", \"max\": " + JNum(s.drMax) +
              ", \"p5\": " + JNum(s.drP5) + ", \"p25\": " + JNum(s.drP25) +
              ", \"median\": " + JNum(s.drMedian) + ", \"p75\": " + JNum(s.drP75) +
              ", \"p95\": " + JNum(s.drP95) + ", \"required\": " + JNum(s.requiredRange) +
              ", \"margin\": " + JNum(s.margin) + ", \"capability\": " + JNum(s.capability) + "}");
    // Builds one array; keyName names the member that holds the group's key, "day" or "station".
    auto groups = [](const std::vector<GroupYield>& g, const char* keyName) {
        std::string a = "[";
        for (const GroupYield& y : g) {
            a += (a.size() > 1 ? ", " : "") + std::string("{") + JsonString(keyName) + ": " +
                 JsonText(y.key) + ", \"tests\": " + std::to_string(y.tests) +
                 ", \"pass\": " + std::to_string(y.pass) + ", \"yield\": " + JNum(y.Yield()) + "}";
        }
        return a + "]";
    };
    field("per_day", groups(s.perDay, "day"));
    // The objects have the same shape as those of per_day, so here the member called "tests" holds
    // the day's units.
    field("first_pass_per_day", groups(s.perDayFirstPass, "day"));
    std::string split = "[";
    for (const LotGroup& g : s.groups) {
        split +=
            (split.size() > 1 ? ", " : "") + std::string("{\"model\": ") + JsonText(g.model) +
            ", \"required\": " + JNum(g.requiredRange) + ", \"tests\": " + std::to_string(g.tests) +
            ", \"units\": " + std::to_string(g.units) +
            ", \"first_pass_yield\": " + JNum(g.firstPassYield) +
            ", \"count\": " + std::to_string(g.drCount) +
            ", \"never_reached\": " + std::to_string(g.neverReached) +
            ", \"mean\": " + JNum(g.drMean) + ", \"sd\": " + JNum(g.drSd) +
            ", \"margin\": " + JNum(g.margin) + ", \"capability\": " + JNum(g.capability) + "}";
    }
    // Written also when there is no split, as an empty array, whereas the terminal table and the
    // HTML page leave that section out.
    field("per_model", split + "]");
    field("per_station", groups(s.perStation, "station"));
    std::string failed = "[";
    for (const TestRow& r : s.failed) {
        failed += (failed.size() > 1 ? ", " : "") + std::string("{\"serial\": ") +
                  JsonText(r.serial) + ", \"saved_at\": " + JsonText(r.savedAt) +
                  ", \"station\": " + JsonText(r.station) +
                  ", \"verdict\": " + JsonString(VerdictName(r.verdict)) +
                  ", \"cause\": " + JsonString(r.failureCause) +
                  ", \"file\": " + JsonText(r.filePath) + "}";
    }
    field("failed", failed + "]");
    o += "}\n";
    // The text is written by its length and never used as a format, so a percent sign in a file
    // name or serial number stays what it is.
    std::fwrite(o.data(), 1, o.size(), stdout);
}

// The heading and the row format list the same fourteen columns in the same order: nine texts,
// three figures with two decimals, the number of points and the file. A column added to one must
// be added to the other at the same place.
void PrintCsv(const std::vector<TestRow>& rows) {
    std::printf("saved_at,station,serial,model,definition,test_name,technician,verdict,cause,"
                "dynamic_range,required_range,spec_limit,points,file\n");
    for (const TestRow& r : rows) {
        std::printf("%s,%s,%s,%s,%s,%s,%s,%s,%s,%.2f,%.2f,%.2f,%d,%s\n", Csv(r.savedAt).c_str(),
                    Csv(r.station).c_str(), Csv(r.serial).c_str(), Csv(r.model).c_str(),
                    Csv(r.definition).c_str(), Csv(r.testName).c_str(), Csv(r.technician).c_str(),
                    VerdictName(r.verdict), Csv(r.failureCause).c_str(), r.dynamicRange,
                    r.rangeLimit, r.specLimit, r.pointCount, Csv(r.filePath).c_str());
    }
}

// --- HTML report: inline SVG pictures, nothing fetched from elsewhere ----------------------

struct Frame {
    // Maps data values to picture coordinates. Both ranges must have a width above zero, because X
    // and Y divide by it; the pictures below see to that before they fill in a Frame. They set
    // these four values and leave the plot area at its defaults.
    double x0, x1, y0, y1; // data ranges
    // The plot area inside the 660 by 290 picture of SvgOpen. It spans 60 to 620 across and 20 to
    // 240 down, which leaves 60 on the left for the vertical scale and its title, and 50 below for
    // tick labels and the axis title.
    double left = 60, top = 20, width = 560, height = 220;
    double X(double v) const { return left + (v - x0) / (x1 - x0) * width; }
    // SVG counts y downwards, so the data value is subtracted from the bottom edge. On a scale of
    // 0 to 100, the value 0 lands at 240, 50 at 130 and 100 at 20.
    double Y(double v) const { return top + height - (v - y0) / (y1 - y0) * height; }
};

// Returns an element that is still open: each picture has to append "</svg>" itself, on its early
// exits too. The title goes into the attribute unescaped, so it has to be a fixed text without
// quotes or markup.
std::string SvgOpen(const char* title) {
    // The view box lets a narrow screen (a phone, 390 px) scale the picture down whole.
    return Format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"660\" height=\"290\" "
                  "viewBox=\"0 0 660 290\" role=\"img\" aria-label=\"%s\"><rect width=\"660\" "
                  "height=\"290\" "
                  "fill=\"#fff\"/>",
                  title);
}

// Draws the frame, the tick labels and the horizontal grid lines. The tick arguments count
// intervals, not labels: 6 gives seven labels, the two ends included. Each must be at least 1,
// since the step divides by it. Call this before drawing the data, because SVG paints in order and
// later shapes cover earlier ones.
std::string Axes(const Frame& f, const char* xLabel, const char* yLabel, int xTicks, int yTicks) {
    std::string s = Format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" "
                           "fill=\"none\" stroke=\"#444\"/>",
                           f.left, f.top, f.width, f.height);
    for (int i = 0; i <= xTicks; ++i) {
        const double v = f.x0 + (f.x1 - f.x0) * i / xTicks;
        s += Format("<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" text-anchor=\"middle\">%.1f"
                    "</text>",
                    f.X(v), f.top + f.height + 14, v);
    }
    for (int i = 0; i <= yTicks; ++i) {
        const double v = f.y0 + (f.y1 - f.y0) * i / yTicks;
        s += Format("<line x1=\"%.1f\" x2=\"%.1f\" y1=\"%.1f\" y2=\"%.1f\" stroke=\"#ddd\"/>"
                    "<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" text-anchor=\"end\">%.4g</text>",
                    f.left, f.left + f.width, f.Y(v), f.Y(v), f.left - 4, f.Y(v) + 4, v);
    }
    s += Format("<text x=\"%.1f\" y=\"%.1f\" font-size=\"12\" text-anchor=\"middle\">%s</text>",
                f.left + f.width / 2, f.top + f.height + 32, xLabel);
    s += Format("<text x=\"14\" y=\"%.1f\" font-size=\"12\" text-anchor=\"middle\" "
                "transform=\"rotate(-90 14 %.1f)\">%s</text>",
                f.top + f.height / 2, f.top + f.height / 2, yLabel);
    return s;
}

// Draws the distribution as stacked bars with the required range as a dashed line. With no dynamic
// ranges to show it returns a complete picture holding a short notice, and the bins are not
// computed at all.
std::string Histogram(const LotStats& s) {
    std::string svg = SvgOpen("Dynamic range histogram");
    if (s.dynamicRanges.empty()) {
        return svg + "<text x=\"330\" y=\"140\" text-anchor=\"middle\">no complete tests</text>"
                     "</svg>";
    }
    // The same axis, ticks and bins as the PDF's picture.
    const LotHistogram hist = ComputeLotHistogram(s);
    Frame f{hist.lo, hist.hi, 0, hist.yMax};
    // The axis ends are meant to lie a whole number of steps apart, but the division may give
    // 3.9999999, which a plain cast would cut to 3 intervals. Rounding keeps the labels on the
    // steps: 40 to 60 in steps of 5 gives 4.
    svg += Axes(f, "passing dynamic range, dB", "tests",
                static_cast<int>(std::lround((hist.hi - hist.lo) / hist.xStep)),
                static_cast<int>(std::lround(hist.yMax / hist.yStep)));
    for (int b = 0; b < hist.Bins(); ++b) {
        const double a = hist.Edge(b);
        const double e = hist.Edge(b + 1);
        const int red = hist.below[static_cast<std::size_t>(b)];
        const int blue = hist.above[static_cast<std::size_t>(b)];
        // The two parts of a bin are stacked: with 2 tests below and 3 above, red runs from 0 to 2
        // and blue from 2 to 5, so the full height is the bin's count. A part without tests is
        // skipped, as it would be a rectangle of no height.
        for (const auto& [from, to, colour] :
             {std::tuple{0, red, "#d9534f"}, std::tuple{red, red + blue, "#4a7ebb"}}) {
            if (to > from) {
                svg +=
                    Format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" "
                           "fill=\"%s\"/>",
                           f.X(a) + 0.5, f.Y(to), f.X(e) - f.X(a) - 1, f.Y(from) - f.Y(to), colour);
            }
        }
    }
    // Drawn after the bars so that the line stays visible across them. Without one required range
    // for the lot there is no line.
    if (s.requiredRange) {
        const double x = f.X(*s.requiredRange);
        svg += Format("<line x1=\"%.1f\" x2=\"%.1f\" y1=\"%.1f\" y2=\"%.1f\" stroke=\"#c00\" "
                      "stroke-width=\"2\" stroke-dasharray=\"6 3\"/><text x=\"%.1f\" y=\"%.1f\" "
                      "font-size=\"11\" fill=\"#c00\">required %.1f dB</text>",
                      x, x, f.top, f.top + f.height, x + 4, f.top + 12, *s.requiredRange);
    }
    return svg + "</svg>";
}

// First-pass yield by the day of each unit's first test, with the number of units of the day.
std::string YieldPerDay(const LotStats& s) {
    std::string svg = SvgOpen("First-pass yield per day");
    const std::vector<GroupYield>& days = s.perDayFirstPass;
    if (days.empty()) {
        return svg + "<text x=\"330\" y=\"140\" text-anchor=\"middle\">no tests</text></svg>";
    }
    // The horizontal scale counts places in the list, with day i filling i to i + 1. Days are
    // spaced evenly by their position, whatever the distance between their dates.
    Frame f{0, static_cast<double>(days.size()), 0, 100};
    svg += Format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"none\" "
                  "stroke=\"#444\"/>",
                  f.left, f.top, f.width, f.height);
    for (int i = 0; i <= 4; ++i) {
        svg += Format("<line x1=\"%.1f\" x2=\"%.1f\" y1=\"%.1f\" y2=\"%.1f\" stroke=\"#ddd\"/>"
                      "<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" text-anchor=\"end\">%d %%"
                      "</text>",
                      f.left, f.left + f.width, f.Y(i * 25), f.Y(i * 25), f.left - 4,
                      f.Y(i * 25) + 4, i * 25);
    }
    const std::size_t n = days.size();
    // Thins out the date labels: 40 days give a label at every fifth bar, up to 15 days give one
    // at each. The lower bound of 1 matters below 8 days, where n / 8 is 0 and the modulo further
    // down would divide by zero.
    const std::size_t labelEvery = std::max<std::size_t>(1, n / 8);
    for (std::size_t i = 0; i < n; ++i) {
        const GroupYield& g = days[i];
        const double y = g.Yield() * 100;
        const double x0 = f.X(static_cast<double>(i)) + 2;
        // Two units are kept free on each side of a bar. From 140 days on, a day has 4 units or
        // less and the rest is zero or negative, which SVG would not draw; the rectangle therefore
        // gets a width of at least 1.
        const double w = f.X(static_cast<double>(i + 1)) - f.X(static_cast<double>(i)) - 4;
        // The count sits just above its bar but never higher than 9 units below the frame's top
        // edge. At 100 % the bar reaches 20, so the text goes to 29, inside the bar, and not to
        // 17, outside the frame. A day at 0 % has a bar of no height and still shows its count.
        svg += Format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" "
                      "fill=\"#5cb85c\"><title>%s: %d of %d units</title></rect>"
                      "<text x=\"%.1f\" y=\"%.1f\" font-size=\"9\" text-anchor=\"middle\">n=%d"
                      "</text>",
                      x0, f.Y(y), std::max(w, 1.0), f.Y(0) - f.Y(y), g.key.c_str(), g.pass, g.tests,
                      x0 + w / 2, std::max(f.Y(y) - 3, f.top + 9), g.tests);
        if (i % labelEvery == 0) {
            // Cuts the year and its dash from the key, so 2026-12-07 is shown as 12-07. The key
            // must have at least five characters, because substr throws when the start lies past
            // the end.
            svg += Format("<text x=\"%.1f\" y=\"%.1f\" font-size=\"10\" text-anchor=\"middle\">"
                          "%s</text>",
                          x0 + w / 2, f.top + f.height + 14, g.key.substr(5).c_str());
        }
    }
    svg += Format("<text x=\"%.1f\" y=\"%.1f\" font-size=\"12\" text-anchor=\"middle\">day "
                  "(UTC)</text>",
                  f.left + f.width / 2, f.top + f.height + 32);
    return svg + "</svg>";
}

// Draws the median as a line over the shaded span from p5 to p95. The bands must come in rising
// order of input: the first and last one give the ends of the axis, and both outlines follow the
// order of the list.
std::string NprBand(const std::vector<CurveBand>& bands, const std::optional<double>& limit) {
    std::string svg = SvgOpen("NPR curves of the lot");
    if (bands.empty()) {
        return svg + "<text x=\"330\" y=\"140\" text-anchor=\"middle\">no points</text></svg>";
    }
    auto [ylo, yhi] = LotBandSpan(bands, limit);
    // Widens the scale to multiples of 5 and adds 5 more at the top. A span of 31.2 to 47.9
    // becomes 30 to 55. The extra step also keeps the range above zero when both ends meet: 40 to
    // 40 becomes 40 to 45.
    ylo = std::floor(ylo / 5) * 5;
    yhi = std::ceil(yhi / 5) * 5 + 5;
    double xlo = bands.front().input;
    double xhi = bands.back().input;
    // Points at a single input level would give an axis of no width, and Frame::X would divide by
    // zero.
    if (xhi <= xlo) {
        xhi = xlo + 1;
    }
    Frame f{xlo, xhi, ylo, yhi};
    svg += Axes(f, "input power, dBm", "NPR, dB", 6, 5);
    // The outline runs forward along p95 and then back along p5. Going forward twice would make
    // the shape cross itself. No L is needed in the first loop, as SVG reads further pairs after M
    // as lines.
    std::string band = "M";
    for (const CurveBand& b : bands) {
        band += Format(" %.1f %.1f", f.X(b.input), f.Y(b.p95));
    }
    for (auto it = bands.rbegin(); it != bands.rend(); ++it) {
        band += Format(" L %.1f %.1f", f.X(it->input), f.Y(it->p5));
    }
    svg += "<path d=\"" + band + " Z\" fill=\"#4a7ebb\" fill-opacity=\"0.25\" stroke=\"none\"/>";
    std::string median;
    for (const CurveBand& b : bands) {
        median += Format("%s%.1f,%.1f", median.empty() ? "" : " ", f.X(b.input), f.Y(b.median));
    }
    svg += "<polyline points=\"" + median +
           "\" fill=\"none\" stroke=\"#1f4e8c\" "
           "stroke-width=\"2\"/>";
    if (limit) {
        svg += Format("<line x1=\"%.1f\" x2=\"%.1f\" y1=\"%.1f\" y2=\"%.1f\" stroke=\"#c00\" "
                      "stroke-width=\"2\" stroke-dasharray=\"6 3\"/><text x=\"%.1f\" y=\"%.1f\" "
                      "font-size=\"11\" fill=\"#c00\">limit %.1f dB</text>",
                      f.left, f.left + f.width, f.Y(*limit), f.Y(*limit), f.left + 4,
                      f.Y(*limit) - 4, *limit);
    }
    svg += Format("<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\">median, shaded 5-95 %%</text>",
                  f.left + f.width - 150, f.top + 14);
    return svg + "</svg>";
}

// Builds the whole page in memory and opens the file only at the end. Texts that come from the
// database or the command line pass through Html; fixed words and formatted numbers go in
// directly. Returns false when the file could not be opened or written, and leaves the message to
// the caller.
bool WriteHtml(const std::string& path, const LotStats& s, const std::vector<CurveBand>& bands,
               const std::string& database, const LotFilter& filter) {
    // Plain concatenation, not Format: the style rules hold percent signs, which a format string
    // would take for directives.
    std::string h =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>Lot report</title><style>body{font-family:sans-serif;margin:24px;color:#222}"
        "table{border-collapse:collapse;margin:8px 0 16px}td,th{border:1px solid #ccc;"
        "padding:3px 8px;text-align:right}th{background:#f0f0f0}td.l,th.l{text-align:left}"
        ".figs{display:flex;flex-wrap:wrap;gap:12px}figure{margin:0;max-width:100%}"
        "svg{max-width:100%;height:auto}table{display:block;overflow-x:auto;max-width:100%}"
        "figcaption{font-weight:bold;"
        "margin:4px 0}</style></head><body>\n<h1>Lot report</h1>\n";
    const std::string filters = Html(LotFilterText(filter));
    // The semicolon belongs to the filter text and is dropped with it when no filter is set.
    h += "<p>" + Html(database) + (filters.empty() ? "" : "; " + filters) + "</p>\n";
    h += Format("<table><tr><th class=\"l\">Tests</th><td>%d</td></tr><tr><th class=\"l\">PASS"
                "</th><td>%d</td></tr><tr><th class=\"l\">FAIL</th><td>%d</td></tr><tr><th "
                "class=\"l\">INCOMPLETE</th><td>%d</td></tr><tr><th class=\"l\">Units</th><td>%d"
                "</td></tr>",
                s.tests, s.pass, s.fail, s.incomplete, s.units);
    h += "<tr><th class=\"l\">First-pass yield</th><td>" + LotPercent(s.firstPassYield) +
         "</td></tr><tr><th class=\"l\">Final yield</th><td>" + LotPercent(s.finalYield) +
         "</td></tr></table>\n";
    h += "<h2>Dynamic range</h2><table><tr><th>tests</th><th>mean</th><th>sd</th><th>min</th>"
         "<th>p5</th><th>median</th><th>p95</th><th>max</th><th>required</th><th>margin</th>"
         "<th>capability</th></tr><tr>";
    h += "<td>" + std::to_string(s.drCount) + "</td>";
    // The order must follow the heading cells above, from mean to capability, since nothing else
    // ties a figure to its column. The quartiles p25 and p75 are shown by the terminal and JSON
    // forms only.
    for (const auto& v : {s.drMean, s.drSd, s.drMin, s.drP5, s.drMedian, s.drP95, s.drMax,
                          s.requiredRange, s.margin, s.capability}) {
        h += "<td>" + LotNumber(v) + "</td>";
    }
    h += Format("</tr></table>\n<p>Each unit's first complete test (n = %d); %d never reached "
                "the NPR limit and have no dynamic range.</p>\n",
                s.drCount, s.neverReached);
    if (!s.groups.empty()) {
        h += "<h2>Per model and required range</h2><table><tr><th class=\"l\">model</th>"
             "<th>required</th><th>tests</th><th>units</th><th>first pass</th><th>n</th>"
             "<th>mean</th><th>margin</th><th>capability</th><th>never reached</th></tr>";
        for (const LotGroup& g : s.groups) {
            h += "<tr><td class=\"l\">" + Html(g.model) + "</td><td>" + LotNumber(g.requiredRange) +
                 "</td><td>" + std::to_string(g.tests) + "</td><td>" + std::to_string(g.units) +
                 "</td><td>" + LotPercent(g.firstPassYield) + "</td><td>" +
                 std::to_string(g.drCount) + "</td><td>" + LotNumber(g.drMean) + "</td><td>" +
                 LotNumber(g.margin) + "</td><td>" + LotNumber(g.capability) + "</td><td>" +
                 std::to_string(g.neverReached) + "</td></tr>";
        }
        h += "</table>\n";
    }
    h += "<div class=\"figs\">";
    h += "<figure><figcaption>Dynamic range</figcaption>" + Histogram(s) + "</figure>";
    h += "<figure><figcaption>First-pass yield per day</figcaption>" + YieldPerDay(s) + "</figure>";
    // The limit line uses the lot's specLimit, a limit on NPR, and not the required dynamic range
    // that the histogram marks.
    h += "<figure><figcaption>NPR of the lot</figcaption>" + NprBand(bands, s.specLimit) +
         "</figure></div>\n";
    h += "<h2>Failure causes</h2><table>";
    for (const char* c : kLotCauseOrder) {
        h += Format("<tr><th class=\"l\">%s</th><td>%d</td></tr>", LotCauseText(c), s.causes.at(c));
    }
    h += "</table>\n";
    // The title serves twice, in the heading "Per day" or "Per station" and as the name of the
    // first column. It is not escaped, so pass fixed words.
    auto groups = [&h](const char* title, const std::vector<GroupYield>& g) {
        h += Format("<h2>Per %s</h2><table><tr><th class=\"l\">%s</th><th>tests</th><th>pass"
                    "</th><th>yield</th></tr>",
                    title, title);
        for (const GroupYield& y : g) {
            h += "<tr><td class=\"l\">" + Html(y.key) + "</td><td>" + std::to_string(y.tests) +
                 "</td><td>" + std::to_string(y.pass) + "</td><td>" + LotPercent(y.Yield()) +
                 "</td></tr>";
        }
        h += "</table>\n";
    };
    groups("day", s.perDay);
    h += "<h2>First-pass yield per day</h2><table><tr><th class=\"l\">day of first test</th>"
         "<th>units</th><th>pass</th><th>first pass</th></tr>";
    // Written separately from the groups helper because the second column counts units here, under
    // headings of its own.
    for (const GroupYield& y : s.perDayFirstPass) {
        h += "<tr><td class=\"l\">" + Html(y.key) + "</td><td>" + std::to_string(y.tests) +
             "</td><td>" + std::to_string(y.pass) + "</td><td>" + LotPercent(y.Yield()) +
             "</td></tr>";
    }
    h += "</table>\n";
    groups("station", s.perStation);
    h += "<h2>Failed tests</h2><table><tr><th class=\"l\">serial</th><th class=\"l\">saved (UTC)"
         "</th><th class=\"l\">verdict</th><th class=\"l\">cause</th><th class=\"l\">file</th>"
         "</tr>";
    for (const TestRow& r : s.failed) {
        h += "<tr><td class=\"l\">" + Html(r.serial) + "</td><td class=\"l\">" + Html(r.savedAt) +
             "</td><td class=\"l\">" + VerdictName(r.verdict) + "</td><td class=\"l\">" +
             LotCauseText(r.failureCause) + "</td><td class=\"l\">" + Html(r.filePath) +
             "</td></tr>";
    }
    h += "</table>\n</body></html>\n";
    // Binary mode keeps the line ends as single newlines on Windows too. An existing file at this
    // path is replaced.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << h;
    // Closed before the state is tested: part of the text may still be in the stream's buffer, and
    // an error in writing it shows only on close. If the file never opened, the stream has already
    // failed and the result is false as well.
    out.close();
    return static_cast<bool>(out);
}

// The PDF report. It counts only when the whole file is there ("%PDF-" at its start, "%%EOF"
// at its end): a full disk leaves a file cut short that the writer may not report, and such
// a file is removed rather than left to be mistaken for the report.
int WritePdf(const std::string& path, const LotStats& stats, std::vector<CurveBand> bands,
             const std::string& database, const LotFilter& filter) {
    LotReportPages pages(stats, std::move(bands), database, LotFilterText(filter));
    const bool written = WritePrintedPagesPdf(pages, path, "Lot report");
    // The file is checked only after the writer reports success; its own failure already decides
    // the outcome and has its reason looked up below.
    if (written && IsWholePdf(path)) {
        return 0;
    }
    const std::string why = written ? "the file could not be written whole (is the disk full?)"
                                    : WriteFailureReason(path);
    std::error_code ec;
    // Only a regular file is removed. The path may name a directory or a device, and remove would
    // delete an empty directory. The error_code forms do not throw, so a removal that fails still
    // ends in the message below.
    if (std::filesystem::is_regular_file(path, ec)) {
        std::filesystem::remove(path, ec);
    }
    return CliInputError("cannot write " + path + ": " + why);
}

// A date filter as the database compares it: "2026-12-07", or a UTC time
// "2026-12-07T08:00:00Z"; the reports' own form "12/07/2026" is taken too. False for anything
// else: a filter that is shown but not applied would mislead.
bool LotDate(const std::string& text, std::string& iso) {
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    char tail = 0;
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before it is used as an index, so month 0 or 13 stops the chain and does
    // not read outside the table.
    auto valid = [&] {
        return y >= 1900 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= days[m - 1];
    };
    char buf[80];
    // The extra %c catches anything after the day: it would raise the count to 4 and the form
    // would be refused. Because %d skips blanks, "2026- 1- 7" passes the length and dash tests;
    // writing the date again from its numbers turns it into 2026-01-07, which compares correctly
    // as text.
    if (text.size() == 10 && std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) == 3 &&
        text[4] == '-' && text[7] == '-' && valid()) {
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    } else if (text.size() == 20 &&
               std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ%c", &y, &m, &d, &hh, &mm, &ss,
                           &tail) == 6 &&
               text.back() == 'Z' && valid() && hh < 24 && mm < 60 && ss < 60 && hh >= 0 &&
               mm >= 0 && ss >= 0) {
        // The Z is tested on its own above because sscanf counts converted values and not literal
        // characters: it returns 6 whether or not the Z was there. The tests against negative
        // numbers are needed since %2d accepts "-1".
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", y, m, d, hh, mm, ss);
    } else if (text.size() == 10 &&
               std::sscanf(text.c_str(), "%2d/%2d/%4d%c", &m, &d, &y, &tail) == 3 &&
               text[2] == '/' && text[5] == '/' && valid()) {
        // In the form with slashes the month comes first: 12/07/2026 becomes 2026-12-07. A text
        // such as 13/07/2026 fails on the month and is not tried the other way round.
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    } else {
        return false;
    }
    // Set only on success and after the last look at text. RunLot passes the same string for both
    // parameters, so on failure the user's own words are still there for the error message.
    iso = buf;
    return true;
}

// Why nothing was selected, for a filter on a name: the names the other filters find (a
// model typed in the wrong case, a station's name misremembered).
std::string KnownNames(ResultsStore& store, const LotFilter& filter, const char* column,
                       std::string LotFilter::*field, const char* what) {
    // A name that was not filtered on cannot be the reason for an empty selection, so it adds
    // nothing to the message.
    if ((filter.*field).empty()) {
        return {};
    }
    LotFilter others = filter;
    // Only this one filter is lifted. With a model and a station given, the hint for the model
    // lists the models recorded at that station.
    others.*field = {};
    std::vector<std::string> names;
    std::string error;
    // The column name becomes part of the SQL text, so it must be a fixed name from the code and
    // never something the user typed. The result is not checked: this is a mere hint, and a failed
    // query that delivered no rows simply leaves it out.
    store.QueryFiltered(
        std::string("SELECT DISTINCT ") + column + " FROM tests {WHERE} ORDER BY " + column, others,
        [&names](const SqlCursor& row) {
            // Keeps a few more names than the ten that are shown, which is how the end of the
            // function knows to add the dots: eleven names give ten and ", ...".
            if (names.size() < 12) {
                names.emplace_back(row.Text(0));
            }
        },
        error);
    if (names.empty()) {
        return {};
    }
    std::string out = std::string("; ") + what + " recorded: ";
    for (std::size_t i = 0; i < names.size() && i < 10; ++i) {
        out += (i > 0 ? ", " : "") + (names[i].empty() ? std::string("(none)") : names[i]);
    }
    return out + (names.size() > 10 ? ", ..." : "");
}

// Checks the whole command line first, so a usage error is reported before any database is opened.
// After that the CSV form reads the rows of the tests, while the other forms share one reading of
// the statistics. The value returned is the exit status.
int RunLot(const CliContext& context, const std::vector<std::string>& args) {
    std::string db;
    LotFilter filter;
    bool json = false;
    bool csv = false;
    std::string html;
    std::string pdf;
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        // Maps an option that takes a value to the string that receives it; the flags and unknown
        // words give nullptr. An option given twice keeps the later value.
        std::string* target = a == "--db"           ? &db
                              : a == "--since"      ? &filter.since
                              : a == "--until"      ? &filter.until
                              : a == "--model"      ? &filter.model
                              : a == "--definition" ? &filter.definition
                              : a == "--station"    ? &filter.station
                              : a == "--serial"     ? &filter.serial
                              : a == "--html"       ? &html
                              : a == "--pdf"        ? &pdf
                                                    : nullptr;
        // The next argument is taken as the value whatever it looks like, so "--model --json"
        // filters on a model called --json. An option at the end without its value matches neither
        // flag and reaches the usage error.
        if (target && hasValue) {
            *target = args[++i];
        } else if (a == "--json") {
            json = true;
        } else if (a == "--csv") {
            csv = true;
        } else {
            return CliUsageError(kLot);
        }
    }
    // An output file counts as asked for when its path is not empty. More than one output is
    // refused, so the branches further down need not settle which one goes first.
    if ((json ? 1 : 0) + (csv ? 1 : 0) + (html.empty() ? 0 : 1) + (pdf.empty() ? 0 : 1) > 1) {
        return CliUsageError(kLot);
    }
    // Each date is checked and rewritten in place, so from here on the filter holds the ISO form
    // whichever way it was typed. An empty date means no bound and is skipped.
    for (auto [name, date] : {std::pair{"--since", &filter.since}, {"--until", &filter.until}}) {
        if (!date->empty() && !LotDate(*date, *date)) {
            std::fprintf(stderr,
                         "vorlane-cli: %s \"%s\" is no date: give YYYY-MM-DD (or MM/DD/YYYY, "
                         "the reports' form)\n",
                         name, date->c_str());
            return 2;
        }
    }
    // Filters typed on the command line are UTF-8, as the database's texts.
    for (std::string* text : {&filter.model, &filter.definition, &filter.station, &filter.serial}) {
        *text = AsStoreText(*text);
    }
    const StoreConfig config = StationStoreConfig(context.m_settings, context.m_values, db);
    std::string error;
    std::unique_ptr<ResultsStore> store = OpenResultsStore(config.target, error, false);
    if (!store) {
        return CliInputError(error);
    }
    // An empty selection is said, not drawn as a report of dashes.
    auto nothing = [&] {
        const std::string filters = LotFilterText(filter);
        // The texts from KnownNames and Describe are temporaries that live until the end of this
        // statement, so their c_str() pointers hold for the call. They must not be stored in
        // pointers beforehand.
        std::fprintf(
            stderr, "vorlane-cli: no recorded test in %s%s%s%s%s\n", store->Describe().c_str(),
            filters.empty() ? "" : " matches ", filters.c_str(),
            KnownNames(*store, filter, "model", &LotFilter::model, "models").c_str(),
            KnownNames(*store, filter, "station", &LotFilter::station, "stations").c_str());
        return 1;
    };
    if (csv) {
        std::vector<TestRow> rows;
        if (!store->SelectTests(filter, false, 0, rows, error)) {
            return CliInputError(error);
        }
        // Tested before PrintCsv, so an empty selection leaves stdout without even the heading
        // line.
        if (rows.empty()) {
            return nothing();
        }
        PrintCsv(rows);
        return 0;
    }
    LotStats stats;
    if (!ReadLotStats(*store, filter, stats, error)) {
        return CliInputError(error);
    }
    // Stands before the outputs, so an empty selection does not create a report or overwrite an
    // earlier one.
    if (stats.tests == 0) {
        return nothing();
    }
    if (json) {
        PrintJson(stats, store->Describe());
    } else if (!html.empty() || !pdf.empty()) {
        std::vector<CurvePoint> points;
        // The limit applies to the curves alone. In a lot of more than kCurveTests tests the
        // counts and yields still cover the whole selection, while the NPR picture shows the
        // newest part of it.
        if (!store->SelectCurves(filter, kCurveTests, points, error)) {
            return CliInputError(error);
        }
        // WritePdf prints its own message and returns the exit status; WriteHtml returns just
        // success or failure, so its message is made here.
        if (!pdf.empty()) {
            return WritePdf(pdf, stats, ComputeCurveBands(points), store->Describe(), filter);
        }
        if (!WriteHtml(html, stats, ComputeCurveBands(points), store->Describe(), filter)) {
            return CliInputError("cannot write " + html);
        }
    } else {
        PrintTable(stats, store->Describe());
    }
    return 0;
}

} // namespace
