#include "graph/qt/PagePdf.h"

#include "graph/PrintedPages.h"
#include "graph/ReportLayout.h"
#include "graph/VorlaneView.h"
#include "platform/qt/QtSurface.h"

#include <QDateTime>
#include <QFile>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

std::string PrintTimeNow() {
    const QDateTime now = QDateTime::currentDateTime();
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate).toStdString();
}

namespace {

// The report of a results document as printed pages: the view prepares the surface for print.
class ViewPages : public PrintedPages {
public:
    explicit ViewPages(CVorlaneView& view) : m_view(view) {}
    void BeginPrinting() override { m_view.OnBeginPrinting(); }
    void EndPrinting() override { m_view.OnEndPrinting(); }
    int CountPages(DrawSurface& surface) override {
        m_view.OnPrepareDC(surface, true);
        return m_view.CountPages(surface);
    }
    void DrawPage(DrawSurface& surface, int page, const PageFooterInfo& footer) override {
        m_view.OnPrepareDC(surface, true);
        m_view.DrawPrintedPage(surface, page, footer);
    }

private:
    CVorlaneView& m_view;
};

} // namespace

bool DrawPages(PrintedPages& pages, QPainter& painter, QPagedPaintDevice& device, int dpi,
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
    pages.BeginPrinting();
    int count = 1;
    for (int page = 0; page < count; ++page) {
        if (page > 0 && !device.newPage()) {
            ok = false;
            break;
        }
        painter.save();
        painter.translate(offset, 0);
        painter.scale(scale, scale);
        {
            QtSurface surface(painter, dpi, pageHeight);
            if (page == 0)
                count = pages.CountPages(surface);
            pages.DrawPage(surface, page, footer);
        }
        painter.restore();
    }
    pages.EndPrinting();
    return ok;
}

bool DrawReportPages(CVorlaneView& view, QPainter& painter, QPagedPaintDevice& device, int dpi,
                     const std::string& software) {
    ViewPages pages(view);
    return DrawPages(pages, painter, device, dpi, software);
}

bool WritePagesPdf(PrintedPages& pages, const QString& path, const PagePdfOptions& options) {
    // The file is opened first: a file that cannot be made is a plain false, where the painter
    // would also print a warning of its own.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QPdfWriter writer(&file);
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
    const bool drawn = DrawPages(pages, painter, writer, options.dpi, software);
    const bool ended = painter.end();
    file.close();
    return ended && drawn && file.error() == QFileDevice::NoError;
}

bool WritePagePdf(CVorlaneView& view, const QString& path, const PagePdfOptions& options) {
    ViewPages pages(view);
    return WritePagesPdf(pages, path, options);
}
