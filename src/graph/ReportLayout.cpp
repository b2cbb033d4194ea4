/*
 * Turns page, font and data measures into the numbers the report is laid out by, and cuts or wraps
 * text to a given width. Nothing is remembered between calls. The functions that take a surface
 * measure with the font and mapping it has at that moment, so the caller must select those first.
 */
#include "graph/ReportLayout.h"

#include "VorlaneVersion.h"

#include <algorithm>
#include <cmath>

namespace {

int LimitGraphLines(int lines) {
    return std::clamp(lines, kMinGraphLines, kMaxGraphLines);
}

} // namespace

int GraphLinesForPage(int pageHeight, int lineHeight, int overlayCount) {
    if (lineHeight <= 0)
        return kMaxGraphLines;
    // With a page of 600, lines of 18 and 2 overlays: 33 - 2 - 16 = 15 lines.
    return LimitGraphLines(pageHeight / lineHeight - overlayCount - 16);
}

int GraphLinesForCopy(int clientHeight, int lineHeight, int overlayCount) {
    if (lineHeight <= 0)
        return kMaxGraphLines;
    return LimitGraphLines(clientHeight / lineHeight - overlayCount - 10);
}

SurfaceSize CopyBitmapSize(int charWidth, int lineHeight, int graphLines, int overlayCount) {
    return {120 * charWidth, (graphLines + overlayCount + 12) * lineHeight};
}

SurfaceSize ReportScrollSize(int pointCount, bool table, int graphLines) {
    // A table of 51 points takes 51 + 17 + 4 = 72 lines, so 1296 pixels.
    int lines = (table ? pointCount + 17 : graphLines + 14) + kVerdictAreaLines;
    return {750, 18 * lines};
}

double AxisStepForSpan(float span) {
    // Each limit up to 55 is eleven times its step, so such an axis spans fewer than about eleven
    // steps.
    if (span < 1.1f)
        return 0.1;
    if (span < 5.5f)
        return 0.5;
    if (span < 11.0f)
        return 1.0;
    if (span < 22.0f)
        return 2.0;
    if (span < 55.0f)
        return 5.0;
    return 10.0;
}

double NextAxisStep(double step) {
    if (!(step > 0) || !std::isfinite(step))
        return 1.0;
    const double power = std::pow(10.0, std::floor(std::log10(step)));
    // The mantissa is about 1, 2 or 5 for steps of the series; limits between those values absorb
    // rounding errors. For 20 the power is 10 and the mantissa 2, which gives 50.
    const double mantissa = step / power;
    if (mantissa < 1.5)
        return 2 * power;
    if (mantissa < 3.5)
        return 5 * power;
    return 10 * power;
}

int MinLineWidth(const DrawSurface& surface) {
    // 0.2 mm in device units, rounded up, then in logical units of the current mapping.
    const int device = static_cast<int>(std::ceil(surface.GetDpiY() * 0.2 / 25.4));
    const SurfaceSize window = surface.GetWindowExt(), viewport = surface.GetViewportExt();
    if (viewport.cx == 0)
        return std::max(device, 1);
    // At 600 dpi the device width is 5; a window twice the viewport's extent makes that 10 logical
    // units.
    const double logical =
        std::ceil(static_cast<double>(device) * std::abs(window.cx) / std::abs(viewport.cx));
    // The cap comes before the cast, as converting a double beyond the int range is undefined.
    return std::max(static_cast<int>(std::min(logical, 1e6)), 1);
}

PenSpec AtLeastMinWidth(const DrawSurface& surface, PenSpec pen) {
    pen.width = std::max(pen.width, MinLineWidth(surface));
    return pen;
}

std::string FitText(const DrawSurface& surface, const std::string& text, int width) {
    if (text.empty() || surface.GetTextWidth(text) <= width)
        return text;
    static const std::string kEllipsis = "...";
    auto isContinuation = [&text](std::size_t i) {
        return i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    };
    // Steps back to the first byte of a character, so a cut never splits a UTF-8 sequence.
    auto start = [&](std::size_t n) {
        while (n > 0 && isContinuation(n))
            --n;
        return text.substr(0, n) + kEllipsis;
    };
    // The longest start that fits with the ellipsis (a text grows with every character).
    std::size_t lo = 0, hi = text.size() - 1;
    // The middle is rounded up so that lo = mid always advances; rounded down, the loop would hang
    // at hi = lo + 1.
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (surface.GetTextWidth(start(mid)) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    if (lo == 0 && surface.GetTextWidth(kEllipsis) > width)
        return "";
    return start(lo);
}

std::vector<std::string> WrapText(const DrawSurface& surface, const std::string& text, int width,
                                  int maxLines) {
    std::vector<std::string> lines;
    std::string rest = text;
    auto isContinuation = [](const std::string& t, std::size_t i) {
        return i < t.size() && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80;
    };
    while (!rest.empty()) {
        if (static_cast<int>(lines.size()) + 1 >= maxLines || surface.GetTextWidth(rest) <= width) {
            lines.push_back(FitText(surface, rest, width));
            break;
        }
        // The longest start that fits, at least one character.
        std::size_t lo = 1, hi = rest.size();
        // Takes in the whole first character, so every pass consumes text even when the width is
        // too small for it.
        while (isContinuation(rest, lo))
            ++lo;
        while (lo < hi) {
            std::size_t mid = (lo + hi + 1) / 2;
            while (isContinuation(rest, mid))
                --mid;
            if (mid <= lo) {
                hi = lo;
                break;
            }
            if (surface.GetTextWidth(rest.substr(0, mid)) <= width)
                lo = mid;
            else
                hi = mid - 1;
        }
        std::size_t cut = lo;
        while (isContinuation(rest, cut))
            --cut;
        const std::size_t space = rest.rfind(' ', cut);
        // A space in the first half is ignored, as breaking there would leave the line mostly
        // empty: with a cut at 20, a space at 15 is used, one at 8 is not.
        if (space != std::string::npos && space > cut / 2 && space > 0)
            cut = space;
        lines.push_back(rest.substr(0, cut));
        rest = rest.substr(cut);
        // Drops the spaces at the break so that the next line starts with a word; if only spaces
        // remain, no further line follows.
        const std::size_t start = rest.find_first_not_of(' ');
        rest = start == std::string::npos ? std::string() : rest.substr(start);
    }
    return lines;
}

std::string Printable(std::string text) {
    for (char& ch : text) {
        if (ch == '\t' || ch == '\r' || ch == '\n')
            ch = ' ';
    }
    return text;
}

const char* ProgramVersion() {
    return kVorlaneVersion;
}
