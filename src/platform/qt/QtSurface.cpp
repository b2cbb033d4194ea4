/*
 * Draws text, lines, shapes and pictures with a QPainter whose coordinates are device units. Font
 * work starts from FamilyAndBold, whose result is the key to the cached design measures; both the
 * Qt font's pixel size and the text metrics derive from those, so that drawing and layout agree.
 * ApplyDeviceClip sets the painter's clip and also remembers the rectangle, which DrawDeviceLine
 * uses to shorten lines beforehand. The painter is held by reference and must outlive the surface.
 */
#include "platform/qt/QtSurface.h"

#include "platform/qt/QtText.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <cmath>

namespace {

// The characters of a text as its font reads its bytes.
QString TextOfFont(const FontSpec& font, const std::string& text) {
    return font.charset == TextCharset::Utf8
               ? QString::fromUtf8(text.data(), qsizetype(text.size()))
               : ToQt(text);
}

QColor ToQColor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

// Family and weight of a logical font: "Arial Bold" is the bold weight of "Arial".
std::pair<QString, bool> FamilyAndBold(const FontSpec& font) {
    std::string family;
    // FaceAsksForBold has to stand first because it also fills family; with the operands swapped,
    // a heavy weight would skip the call and leave family empty.
    bool bold = FaceAsksForBold(font.face, &family) || font.weight >= kFontWeightBold;
    return {ToQt(family), bold};
}

// Font tables store numbers high byte first: the bytes 03 9A give 3 * 256 + 154 = 922. An offset
// past the end of the table reads as 0.
unsigned ReadU16(const QByteArray& table, int offset) {
    if (table.size() < offset + 2)
        return 0;
    return (static_cast<unsigned char>(table[offset]) << 8) |
           static_cast<unsigned char>(table[offset + 1]);
}

// Half a device unit for thin and odd widths puts a line on the pixel it names, as the
// platform's raster did; wide even pens are centred on the coordinate.
double PixelOffset(const PenSpec& pen) {
    // Widths 0, 1 and 3 give 0.5, widths 2 and 4 give 0.
    return (pen.width <= 1 || pen.width % 2 == 1) ? 0.5 : 0.0;
}

// Cuts a line to a rectangle (Liang-Barsky). False when nothing of it is inside.
bool ClipLine(double& x0, double& y0, double& x1, double& y1, double left, double top, double right,
              double bottom) {
    // The line is x0 + t * dx, y0 + t * dy, and t0 to t1 is the part still inside. An edge with
    // negative p is crossed inwards and raises t0, one with positive p is crossed outwards and
    // lowers t1. For (-10, 5) to (10, 5) in a box from 0 to 8, the left edge gives t0 = 0.5 and
    // the right edge t1 = 0.9, so x runs from 0 to 8.
    double t0 = 0, t1 = 1;
    double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    for (int i = 0; i < 4; ++i) {
        // The line runs parallel to this edge: it is either wholly outside it, or the edge sets no
        // limit and the division by zero is avoided.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return false;
    }
    // The new start waits in temporaries because the new end is still computed from the old x0 and
    // y0.
    double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy;
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = nx0;
    y0 = ny0;
    return true;
}

} // namespace

QtSurface::QtSurface(QPainter& painter, int dpiY, int vertRes)
    : DrawSurface(dpiY, vertRes), m_painter(painter) {
    // Paired with restore() in the destructor, so the caller gets the painter back with its own
    // hints, pen and clip. Other saves on this painter must be balanced within the surface's
    // lifetime.
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

QtSurface::~QtSurface() {
    m_painter.restore();
}

FontDesign QtSurface::DesignOf(const QString& family, bool bold) {
    QFont font(family);
    font.setBold(bold);
    QRawFont raw = QRawFont::fromFont(font);
    FontDesign design;
    if (!raw.isValid())
        return design; // keeps the fixed measures of the page font
    design.unitsPerEm = std::max(1, static_cast<int>(std::lround(raw.unitsPerEm())));
    raw.setPixelSize(design.unitsPerEm); // one pixel is then one font unit
    QByteArray os2 = raw.fontTable("OS/2");
    // The two fields are 2 bytes each at offsets 74 and 76, so the table must reach 78 bytes. The
    // fallback measures are in font units as well, thanks to the pixel size set above.
    if (os2.size() >= 78) {
        design.ascent = static_cast<int>(ReadU16(os2, 74));
        design.descent = static_cast<int>(ReadU16(os2, 76));
    } else {
        design.ascent = static_cast<int>(std::lround(raw.ascent()));
        design.descent = static_cast<int>(std::lround(raw.descent()));
    }
    // A character without a glyph or an advance counts as width 0 in the average.
    design.aveCharWidth = WeightedAverageCharWidth([&raw](char c) {
        QList<quint32> glyphs = raw.glyphIndexesForString(QString(QChar(c)));
        if (glyphs.isEmpty())
            return 0.0;
        QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
        return advances.isEmpty() ? 0.0 : advances.front().x();
    });
    return design;
}

const FontDesign& QtSurface::CachedDesign(const FontSpec& deviceFont) const {
    // Height is not part of the key: all sizes of a family and weight share one design. Returning
    // a reference is sound because inserting into a std::map does not move its existing entries.
    auto key = FamilyAndBold(deviceFont);
    auto it = m_designs.find(key);
    if (it == m_designs.end())
        it = m_designs.emplace(key, DesignOf(key.first, key.second)).first;
    return it->second;
}

QFont QtSurface::ToQFont(const FontSpec& deviceFont) const {
    auto [family, bold] = FamilyAndBold(deviceFont);
    QFont font(family);
    font.setBold(bold);
    int pixels =
        static_cast<int>(std::lround(EmHeight(CachedDesign(deviceFont), deviceFont.height)));
    // Qt accepts only pixel sizes above 0, so a tiny font is held at 1.
    font.setPixelSize(std::max(1, pixels));
    return font;
}

TextMetrics QtSurface::MeasureFont(const FontSpec& deviceFont) const {
    return ScaleDesignMetrics(CachedDesign(deviceFont), deviceFont.height);
}

int QtSurface::MeasureText(const FontSpec& deviceFont, const std::string& text) const {
    // Measured against the painter's own device, as DrawDeviceText does, so that both find the
    // same width.
    QFontMetricsF metrics(ToQFont(deviceFont), m_painter.device());
    return static_cast<int>(std::lround(metrics.horizontalAdvance(TextOfFont(deviceFont, text))));
}

void QtSurface::DrawDeviceText(SurfacePoint at, const std::string& text, const FontSpec& deviceFont,
                               TextAlign align, Rgb color) {
    if (text.empty())
        return;
    QString s = TextOfFont(deviceFont, text);
    QFont font = ToQFont(deviceFont);
    TextMetrics m = MeasureFont(deviceFont);
    double width = QFontMetricsF(font, m_painter.device()).horizontalAdvance(s);
    // The left edge relative to the anchor point: a text 40 wide starts at 0, -20 or -40 for left,
    // centred and right.
    double left = align == TextAlign::Left ? 0.0 : align == TextAlign::Center ? -width / 2 : -width;

    m_painter.save();
    // Moving the origin to the anchor first makes the text turn about that point. Escapement
    // counts tenths of a degree counter-clockwise while Qt turns clockwise, so 900 becomes
    // rotate(-90).
    m_painter.translate(at.x, at.y);
    if (deviceFont.escapement != 0)
        m_painter.rotate(-deviceFont.escapement / 10.0);
    // The text cell is painted in the default opaque background, white.
    m_painter.fillRect(QRectF(left, 0, width, m.height), Qt::white);
    m_painter.setFont(font);
    m_painter.setPen(ToQColor(color));
    // drawText places the baseline, so going down by the ascent puts the top of the cell at the
    // anchor.
    m_painter.drawText(QPointF(left, m.ascent), s);
    m_painter.restore();
}

void QtSurface::SetPainterPen(const PenSpec& devicePen) {
    QPen pen(ToQColor(devicePen.color));
    pen.setWidth(std::max(0, devicePen.width)); // 0: the device's thinnest line
    if (devicePen.style == PenStyle::Dot) {
        pen.setStyle(Qt::DotLine);
        pen.setCapStyle(Qt::FlatCap);
    } else {
        pen.setCapStyle(devicePen.width > 1 ? Qt::RoundCap : Qt::SquareCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    m_painter.setPen(pen);
}

void QtSurface::DrawDeviceLine(SurfacePoint from, SurfacePoint to, const PenSpec& devicePen) {
    double off = PixelOffset(devicePen);
    double x0 = from.x + off, y0 = from.y + off, x1 = to.x + off, y1 = to.y + off;
    if (m_bClip) {
        // Coordinates of points far outside the plot can be huge; cut the line to the clip
        // (widened by the pen) before the painter sees it.
        double pad = devicePen.width + 2.0;
        // The pad keeps the cut ends, with their caps, outside the visible clip, where the
        // painter's own clip removes them.
        if (!ClipLine(x0, y0, x1, y1, m_clip.left - pad, m_clip.top - pad, m_clip.right + pad,
                      m_clip.bottom + pad))
            return;
    }
    SetPainterPen(devicePen);
    m_painter.drawLine(QPointF(x0, y0), QPointF(x1, y1));
}

void QtSurface::DrawDeviceEllipse(const SurfaceRect& box, const PenSpec& devicePen,
                                  const BrushSpec& brush) {
    double off = PixelOffset(devicePen);
    SetPainterPen(devicePen);
    m_painter.setBrush(ToQColor(brush.color));
    // Moving the box by the offset and shrinking it by twice that keeps a 1-unit outline inside: a
    // box from 0 to 10 is drawn from 0.5 to 9.5.
    m_painter.drawEllipse(
        QRectF(box.left + off, box.top + off, box.Width() - 2 * off, box.Height() - 2 * off));
    m_painter.setBrush(Qt::NoBrush);
}

void QtSurface::DrawDeviceRectangle(const SurfaceRect& box, const PenSpec& devicePen,
                                    const BrushSpec& brush) {
    double off = PixelOffset(devicePen);
    // The fill covers the whole box in integer coordinates and comes first, so that the outline
    // lies on top of it.
    m_painter.fillRect(QRect(box.left, box.top, box.Width(), box.Height()), ToQColor(brush.color));
    SetPainterPen(devicePen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(
        QRectF(box.left + off, box.top + off, box.Width() - 2 * off, box.Height() - 2 * off));
}

void QtSurface::DrawDevicePicture(const Picture& picture, const SurfaceRect& destination,
                                  const SurfaceRect& source) {
    if (picture.Width() <= 0 || picture.Height() <= 0)
        return;
    // Read-only view of the pixels; QImage copies nothing here.
    QImage image(reinterpret_cast<const uchar*>(picture.Pixels().data()), picture.Width(),
                 picture.Height(), picture.Width() * 4, QImage::Format_ARGB32);
    m_painter.drawImage(
        QRectF(destination.left, destination.top, destination.Width(), destination.Height()), image,
        QRectF(source.left, source.top, source.Width(), source.Height()));
}

void QtSurface::ApplyDeviceClip(const SurfaceRect* clip) {
    // m_clip keeps its old value when the clip is removed, so it may be read only while m_bClip is
    // set.
    m_bClip = clip != nullptr;
    if (clip) {
        m_clip = *clip;
        m_painter.setClipRect(QRect(clip->left, clip->top, clip->Width(), clip->Height()));
    } else {
        m_painter.setClipping(false);
    }
}
