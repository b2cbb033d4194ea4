#pragma once
// The arithmetic of the report page: graph height in text lines, scroll sizes, the clipboard
// bitmap, the axis steps; and the measures that keep the page readable on paper: line widths
// and texts cut to the room they have.

#include "platform/DrawSurface.h"

#include <string>
#include <vector>

// The graph area never grows beyond 30 text lines. Nor does it shrink below 10: a short window
// (or a page with many overlays) still gets a small graph rather than none.
constexpr int kMaxGraphLines = 30;
constexpr int kMinGraphLines = 10;

// Graph lines of a screen or printer draw: page height / line height, less the overlay count
// and the 16 lines of the rest of the page.
int GraphLinesForPage(int pageHeight, int lineHeight, int overlayCount);

// Graph lines of the clipboard copy, which has no title block: client height / line height,
// less the overlay count and 10 lines.
int GraphLinesForCopy(int clientHeight, int lineHeight, int overlayCount);

// The clipboard bitmap: 120 characters wide, (graph lines + overlay count + 12) lines high,
// with the graph lines of the last draw.
SurfaceSize CopyBitmapSize(int charWidth, int lineHeight, int graphLines, int overlayCount);

// The lines the verdict, its reason and its notes take above the graph or the table, as the
// scroll size counts them.
constexpr int kVerdictAreaLines = 4;

// Scroll sizes of the view (text mapping, pixels): 750 wide and 18 pixels a line, lines =
// point count + 17 in the table mode, graph lines + 14 otherwise, and the verdict's lines.
SurfaceSize ReportScrollSize(int pointCount, bool table, int graphLines);

// The tick step of an axis by its span (maximum - minimum, single precision): 0.1 below 1.1,
// 0.5 below 5.5, 1 below 11, 2 below 22, 5 below 55, else 10.
double AxisStepForSpan(float span);

// The next tick step after `step` in the series 1, 2, 5 times a power of ten (0.5 gives 1, 10
// gives 20, 20 gives 50).
double NextAxisStep(double step);

// Lines on paper are at least 0.2 mm wide (a hairline at 1200 dpi is 1/1200 inch): that width
// in logical units of the surface's current mapping, at least 1.
int MinLineWidth(const DrawSurface& surface);

// A pen no thinner than MinLineWidth.
PenSpec AtLeastMinWidth(const DrawSurface& surface, PenSpec pen);

// The text, or as much of its start as fits into `width` (logical units, the selected font)
// followed by "..." when the whole does not. A text of valid UTF-8 is cut between characters.
std::string FitText(const DrawSurface& surface, const std::string& text, int width);

// The text in lines of at most `width` (logical units, the selected font), broken after a space
// where the line has one in its second half, else between characters; at most `maxLines`
// lines, the last of them cut with "..." when the text goes on. An empty text is no line.
std::vector<std::string> WrapText(const DrawSurface& surface, const std::string& text, int width,
                                  int maxLines);

// A text for one line of the page: tabs and line breaks become spaces (a tab would print as a
// wide gap).
std::string Printable(std::string text);

// The program's version, as the footer of a printed page names it.
const char* ProgramVersion();
