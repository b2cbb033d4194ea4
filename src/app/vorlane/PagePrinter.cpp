#include "vorlane/PagePrinter.h"

#include "graph/VorlaneView.h"
#include "graph/qt/PagePdf.h"
#include "platform/qt/QtSurface.h"
#include "vorlane/AppMessages.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

constexpr int kPdfResolution = 600;
constexpr double kPdfMarginMm = 12.7;

void DrawOnPrinterPainter(CVorlaneView& view, QPainter& painter, int dpiY, int height) {
    QtSurface surface(painter, dpiY, height);
    view.OnBeginPrinting();
    view.OnPrepareDC(surface, true);
    view.OnDraw(surface);
    view.OnEndPrinting();
}

} // namespace

bool HasDefaultPrinter() {
    return !QPrinterInfo::defaultPrinter().isNull() && !QPrinterInfo::availablePrinters().isEmpty();
}

bool PrintPage(CVorlaneView& view, QPrinter& printer) {
    QPainter painter;
    // Without a destination (no CUPS, no file name) the printer does not start.
    if (!painter.begin(&printer))
        return false;
    DrawOnPrinterPainter(view, painter, printer.resolution(), printer.height());
    return painter.end();
}

bool WritePagePdf(CVorlaneView& view, const std::string& path, const std::string& title) {
    return WritePagePdf(
        view, PathToQt(path),
        {kPdfResolution, kPdfMarginMm, ToQt(title), QStringLiteral("Vorlane")});
}
