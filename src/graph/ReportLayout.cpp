#include "graph/ReportLayout.h"

#include <algorithm>

namespace {

int LimitGraphLines(int lines) {
    return std::clamp(lines, kMinGraphLines, kMaxGraphLines);
}

} // namespace

int GraphLinesForPage(int pageHeight, int lineHeight, int overlayCount) {
    if (lineHeight <= 0) return kMaxGraphLines;
    return LimitGraphLines(pageHeight / lineHeight - overlayCount - 16);
}

int GraphLinesForCopy(int clientHeight, int lineHeight, int overlayCount) {
    if (lineHeight <= 0) return kMaxGraphLines;
    return LimitGraphLines(clientHeight / lineHeight - overlayCount - 10);
}

SurfaceSize CopyBitmapSize(int charWidth, int lineHeight, int graphLines, int overlayCount) {
    return {120 * charWidth, (graphLines + overlayCount + 12) * lineHeight};
}

SurfaceSize ReportScrollSize(int pointCount, int viewMode, int graphLines) {
    int lines = viewMode == 1 ? pointCount + 17 : graphLines + 14;
    return {750, 18 * lines};
}

double AxisStepForSpan(float span) {
    if (span < 1.1f) return 0.1;
    if (span < 5.5f) return 0.5;
    if (span < 11.0f) return 1.0;
    if (span < 22.0f) return 2.0;
    if (span < 55.0f) return 5.0;
    return 10.0;
}
