#pragma once
// A drawing surface for tests: it draws nothing and keeps every primitive with its logical and
// device coordinates and the attributes it was drawn with. Its fonts have fixed metrics, those
// of the page's fonts ("Arial" and its bold weight): 2048 units per em, ascent 1854, descent 434,
// average character width 904 (bold 980). A 10-point font at 96 dpi is therefore 13 units high
// with a line height of 15 and an average width of 6; every text is as wide as its length times
// the average width.

#include "platform/DrawSurface.h"

#include <string>
#include <vector>

struct RecordedPrimitive {
    enum class Kind { Text, Line, Ellipse, Rectangle, Picture, Clip };
    Kind kind = Kind::Text;

    // Logical coordinates (the mapping in force when the primitive was drawn). Text: `from` is
    // the alignment point at the top of the cell; line: `from` and `to`; shapes and pictures:
    // `box` (the picture's destination).
    SurfacePoint from;
    SurfacePoint to;
    SurfaceRect box;
    // The same in device coordinates.
    SurfacePoint deviceFrom;
    SurfacePoint deviceTo;
    SurfaceRect deviceBox;

    std::string text;
    FontSpec font; // logical font of a text
    TextAlign align = TextAlign::Left;
    Rgb textColor;
    PenSpec pen;        // logical pen of lines and shapes
    BrushSpec brush;    // brush of shapes
    SurfaceRect source; // picture pixels copied
    int pictureWidth = 0;
    // Clip in force (device coordinates); for a Clip primitive the new clip.
    bool clipped = false;
    SurfaceRect clip;
};

class RecordingSurface : public DrawSurface {
public:
    // A screen-like surface: 96 dpi, a drawable height of vertRes device units.
    explicit RecordingSurface(int dpiY = 96, int vertRes = 1000);

    const std::vector<RecordedPrimitive>& Primitives() const { return m_primitives; }
    void Clear() { m_primitives.clear(); }

    // Primitives of one kind, in drawing order.
    std::vector<RecordedPrimitive> OfKind(RecordedPrimitive::Kind kind) const;
    // The texts drawn, in order.
    std::vector<std::string> Texts() const;
    // The first text primitive with exactly this text, or nullptr.
    const RecordedPrimitive* FindText(const std::string& text) const;

    static FontDesign DesignOf(const FontSpec& font);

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
    RecordedPrimitive Start(RecordedPrimitive::Kind kind) const;
    SurfaceRect ToLogical(const SurfaceRect& device) const;

    std::vector<RecordedPrimitive> m_primitives;
};
