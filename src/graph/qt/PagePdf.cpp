#include "graph/qt/PagePdf.h"

#include "graph/ReportLayout.h"
#include "graph/VorlaneView.h"
#include "platform/qt/QtSurface.h"

#include <QDateTime>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

std::string PrintTimeNow() {
    const QDateTime now = QDateTime::currentDateTime();
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate).toStdString();
}

bool DrawReportPages(CVorlaneView& view, QPainter& painter, QPagedPaintDevice& device, int dpi,
                     const std::string& software) {
    const int width = device.width(), height = device.height();
    // The page's text runs from 10 to 120 average character widths of the 10-point "Arial":
    // that width is centred in the printable area, scaled down when it is wider.
    int c = 1;
    {
        QtSurface probe(painter, dpi, height);
        probe.SelectFont(probe.PointFont(100, "Arial"));
        c = std::max(probe.GetTextMetrics().aveCharWidth, 1);
    }
    const double content = 110.0 * c;
    const double scale = width > 0 ? std::min(1.0, width / content) : 1.0;
    const double offset = (width - content * scale) / 2 - 10.0 * c * scale;
    const int pageHeight = static_cast<int>(height / scale);
    const PageFooterInfo footer{software, PrintTimeNow()};

    bool ok = true;
    view.OnBeginPrinting();
    int pages = 1;
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !device.newPage()) {
            ok = false;
            break;
        }
        painter.save();
        painter.translate(offset, 0);
        painter.scale(scale, scale);
        {
            QtSurface surface(painter, dpi, pageHeight);
            view.OnPrepareDC(surface, true);
            if (page == 0)
                pages = view.CountPages(surface);
            view.DrawPrintedPage(surface, page, footer);
        }
        painter.restore();
    }
    view.OnEndPrinting();
    return ok;
}

bool WritePagePdf(CVorlaneView& view, const QString& path, const PagePdfOptions& options) {
    QPdfWriter writer(path);
    writer.setResolution(options.dpi);
    const double m = options.marginMm;
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(m, m, m, m), QPageLayout::Millimeter));
    writer.setTitle(options.title);
    // The creator and the footer name the program and its version alike ("Vorlane 2.13").
    const std::string software = options.creator.toStdString() + " " + ProgramVersion();
    writer.setCreator(QString::fromStdString(software));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    const bool drawn = DrawReportPages(view, painter, writer, options.dpi, software);
    return painter.end() && drawn;
}
