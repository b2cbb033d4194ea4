#include "graph/qt/PagePdf.h"

#include "graph/VorlaneView.h"
#include "platform/qt/QtSurface.h"

#include <QPainter>
#include <QPdfWriter>

bool WritePagePdf(CVorlaneView& view, const QString& path, const PagePdfOptions& options) {
    QPdfWriter writer(path);
    writer.setResolution(options.dpi);
    const double m = options.marginMm;
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(m, m, m, m), QPageLayout::Millimeter));
    writer.setTitle(options.title);
    writer.setCreator(options.creator);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    {
        QtSurface surface(painter, options.dpi, writer.height());
        view.OnBeginPrinting();
        view.OnPrepareDC(surface, true);
        view.OnDraw(surface);
        view.OnEndPrinting();
    }
    return painter.end();
}
