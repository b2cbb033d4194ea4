#pragma once
// The drawing surface on a QPainter: the screen widget, the printer, a QImage (clipboard and
// PNG files) and PDF files all draw through it.
//
// The page is laid out in device units with fonts made for the device (a point font becomes
// a pixel-size font of -round(pt * dpi / 72) device units), so nothing is scaled and a 1200-dpi
// page has the proportions of the 96-dpi one. Text metrics are integers taken from the font's
// own design measures (OS/2 winAscent and winDescent, the weighted average width of a-z and
// space from the glyph advances), each scaled to device units and rounded.

#include "platform/DrawSurface.h"

#include <QFont>
#include <QString>
#include <map>
#include <string>

class QPainter;

class QtSurface : public DrawSurface {
public:
    // dpiY: the device's vertical resolution; vertRes: height of its drawable area, device units.
    // The painter must be active; its transform is left as it is (device coordinates are the
    // painter's coordinates).
    QtSurface(QPainter& painter, int dpiY, int vertRes);
    ~QtSurface() override;

    // The Qt font for a device font (exposed for tests of the font mapping).
    QFont ToQFont(const FontSpec& deviceFont) const;
    // The design measures of a family and weight, read from the font that Qt resolves.
    static FontDesign DesignOf(const QString& family, bool bold);

protected:
    TextMetrics MeasureFont(const FontSpec& deviceFont) const override;
    int MeasureText(const FontSpec& deviceFont, const std::string& text) const override;
    void DrawDeviceText(SurfacePoint at, const std::string& text, const FontSpec& deviceFont,
                        TextAlign align, Rgb color) override;
    void DrawDeviceLine(SurfacePoint from, SurfacePoint to, const PenSpec& devicePen) override;
    void DrawDeviceEllipse(const SurfaceRect& box, const PenSpec& devicePen,
                           const BrushSpec& brush) override;
    void DrawDeviceRectangle(const SurfaceRect& box, const PenSpec& devicePen,
                             const BrushSpec& brush) override;
    void DrawDevicePicture(const Picture& picture, const SurfaceRect& destination,
                           const SurfaceRect& source) override;
    void ApplyDeviceClip(const SurfaceRect* clip) override;

private:
    const FontDesign& CachedDesign(const FontSpec& deviceFont) const;
    void SetPainterPen(const PenSpec& devicePen);

    QPainter& m_painter;
    bool m_bClip = false;
    SurfaceRect m_clip;
    mutable std::map<std::pair<QString, bool>, FontDesign> m_designs;
};
