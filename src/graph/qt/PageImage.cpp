/*
 * Renders a report page in two passes: the view first measures on a throwaway surface, and the
 * size it returns makes the real image, on which the view then draws.
 */
#include "graph/qt/PageImage.h"

#include "graph/VorlaneView.h"
#include "platform/qt/QtSurface.h"

#include <QPainter>
#include <algorithm>

QImage RenderPageCopy(CVorlaneView& view, const SurfaceRect& client, int dpi) {
    // Dots per inch over metres per inch, rounded: 96 / 0.0254 + 0.5 = 3780.03, cut to 3780.
    const int dotsPerMeter = static_cast<int>(dpi / 0.0254 + 0.5);
    SurfaceSize size;
    {
        // The measuring surface: a memory surface of the screen's resolution.
        QImage probe(1, 1, QImage::Format_RGB32);
        probe.setDotsPerMeterX(dotsPerMeter);
        probe.setDotsPerMeterY(dotsPerMeter);
        QPainter painter(&probe);
        QtSurface surface(painter, dpi, 1);
        size = view.GetCopyBitmapSize(surface);
    }
    QImage image(std::max(size.cx, 1), std::max(size.cy, 1), QImage::Format_RGB32);
    // Even an empty page gets one pixel by the clamp above, so a null image means it could not be
    // allocated.
    if (image.isNull())
        return image;
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, client.Width(), client.Height()), Qt::white);
    QtSurface surface(painter, dpi, image.height());
    view.DrawCopy(surface);
    return image;
}
