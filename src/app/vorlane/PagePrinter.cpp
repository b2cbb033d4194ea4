#include "vorlane/PagePrinter.h"

#include "graph/ReportLayout.h"
#include "graph/VorlaneView.h"
#include "graph/qt/PagePdf.h"
#include "vorlane/AppMessages.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

constexpr int kPdfResolution = 600;
constexpr double kPdfMarginMm = 12.7;

} // namespace

bool HasDefaultPrinter() {
    return !QPrinterInfo::defaultPrinter().isNull() && !QPrinterInfo::availablePrinters().isEmpty();
}

bool PrintPage(CVorlaneView& view, QPrinter& printer) {
    QPainter painter;
    // Without a destination (no CUPS, no file name) the printer does not start.
    if (!painter.begin(&printer))
        return false;
    // Every page of the report, scaled into the printable area, each with its footer.
    const bool drawn = DrawReportPages(view, painter, printer, printer.resolution(),
                                       std::string("Vorlane ") + ProgramVersion());
    return painter.end() && drawn;
}

bool WritePagePdf(CVorlaneView& view, const std::string& path, const std::string& title) {
    return WritePagePdf(view, PathToQt(path),
                        {kPdfResolution, kPdfMarginMm, PathToQt(title), QStringLiteral("Vorlane")});
}
