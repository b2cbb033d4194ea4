/*
 * Records drawing instead of performing it: each device-level draw call appends one
 * RecordedPrimitive to m_primitives, in call order. Start fills in the kind and the current clip,
 * and the draw method then adds the device coordinates, the logical ones mapped back from them,
 * and the attributes. Clip changes go into the same list, so a test sees them in sequence with the
 * drawing. Text is measured from fixed font designs, so widths do not depend on installed fonts.
 */
#include "testdoubles/RecordingSurface.h"

#include <algorithm>

RecordingSurface::RecordingSurface(int dpiY, int vertRes) : DrawSurface(dpiY, vertRes) {}

FontDesign RecordingSurface::DesignOf(const FontSpec& font) {
    FontDesign design; // regular: 904 units average width
    // Either the weight or the face name is enough to select the wider design; the other design
    // values keep their defaults.
    if (font.weight >= kFontWeightBold || FaceAsksForBold(font.face, nullptr))
        design.aveCharWidth = 980;
    return design;
}

TextMetrics RecordingSurface::MeasureFont(const FontSpec& deviceFont) const {
    return ScaleDesignMetrics(DesignOf(deviceFont), deviceFont.height);
}

int RecordingSurface::MeasureText(const FontSpec& deviceFont, const std::string& text) const {
    // One average width a character: a byte of file text, a character of UTF-8.
    auto characters = static_cast<int>(text.size());
    if (deviceFont.charset == TextCharset::Utf8) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: "é" is C3 A9, of
        // which only C3 counts, so it is one average width wide.
        characters = static_cast<int>(std::count_if(text.begin(), text.end(), [](char b) {
            return (static_cast<unsigned char>(b) & 0xC0) != 0x80;
        }));
    }
    return characters * MeasureFont(deviceFont).aveCharWidth;
}

// Fields that a kind does not use keep their defaults, so a test should read only those that
// belong to the kind.
RecordedPrimitive RecordingSurface::Start(RecordedPrimitive::Kind kind) const {
    RecordedPrimitive p;
    p.kind = kind;
    p.clipped = HasClip();
    p.clip = GetClip();
    return p;
}

// Maps two opposite corners without reordering them, so under a mapping that flips an axis the
// logical top can be greater than the bottom.
SurfaceRect RecordingSurface::ToLogical(const SurfaceRect& device) const {
    SurfacePoint a = DeviceToLogical({device.left, device.top});
    SurfacePoint b = DeviceToLogical({device.right, device.bottom});
    return {a.x, a.y, b.x, b.y};
}

void RecordingSurface::DrawDeviceText(SurfacePoint at, const std::string& text, const FontSpec&,
                                      TextAlign align, Rgb color) {
    RecordedPrimitive p = Start(RecordedPrimitive::Kind::Text);
    p.deviceFrom = at;
    p.from = DeviceToLogical(at);
    p.text = text;
    // The font argument is the device font; the record takes the logical one from the surface's
    // current state instead.
    p.font = GetFont();
    p.align = align;
    p.textColor = color;
    m_primitives.push_back(std::move(p));
}

void RecordingSurface::DrawDeviceLine(SurfacePoint from, SurfacePoint to, const PenSpec&) {
    RecordedPrimitive p = Start(RecordedPrimitive::Kind::Line);
    p.deviceFrom = from;
    p.deviceTo = to;
    p.from = DeviceToLogical(from);
    p.to = DeviceToLogical(to);
    p.pen = GetPen();
    m_primitives.push_back(std::move(p));
}

void RecordingSurface::DrawDeviceEllipse(const SurfaceRect& box, const PenSpec&,
                                         const BrushSpec& brush) {
    RecordedPrimitive p = Start(RecordedPrimitive::Kind::Ellipse);
    p.deviceBox = box;
    p.box = ToLogical(box);
    p.pen = GetPen();
    // Unlike the pen, which is read back as the logical one, the brush is recorded as passed in.
    p.brush = brush;
    m_primitives.push_back(std::move(p));
}

void RecordingSurface::DrawDeviceRectangle(const SurfaceRect& box, const PenSpec&,
                                           const BrushSpec& brush) {
    RecordedPrimitive p = Start(RecordedPrimitive::Kind::Rectangle);
    p.deviceBox = box;
    p.box = ToLogical(box);
    p.pen = GetPen();
    p.brush = brush;
    m_primitives.push_back(std::move(p));
}

void RecordingSurface::DrawDevicePicture(const Picture& picture, const SurfaceRect& destination,
                                         const SurfaceRect& source) {
    RecordedPrimitive p = Start(RecordedPrimitive::Kind::Picture);
    p.deviceBox = destination;
    p.box = ToLogical(destination);
    p.source = source;
    // Only the width is kept to tell pictures apart, so the record does not depend on the
    // picture's lifetime.
    p.pictureWidth = picture.Width();
    m_primitives.push_back(std::move(p));
}

void RecordingSurface::ApplyDeviceClip(const SurfaceRect* clip) {
    RecordedPrimitive p = Start(RecordedPrimitive::Kind::Clip);
    // Replaces the clip that Start filled in with the new one; a null pointer is recorded as
    // unclipped with a default rectangle.
    p.clipped = clip != nullptr;
    p.clip = clip ? *clip : SurfaceRect{};
    m_primitives.push_back(std::move(p));
}

std::vector<RecordedPrimitive> RecordingSurface::OfKind(RecordedPrimitive::Kind kind) const {
    std::vector<RecordedPrimitive> out;
    for (const auto& p : m_primitives)
        if (p.kind == kind)
            out.push_back(p);
    return out;
}

std::vector<std::string> RecordingSurface::Texts() const {
    std::vector<std::string> out;
    for (const auto& p : m_primitives)
        if (p.kind == RecordedPrimitive::Kind::Text)
            out.push_back(p.text);
    return out;
}

// The pointer refers into m_primitives, so a later draw call or Clear can invalidate it; OfKind
// and Texts return copies that stay valid.
const RecordedPrimitive* RecordingSurface::FindText(const std::string& text) const {
    for (const auto& p : m_primitives)
        if (p.kind == RecordedPrimitive::Kind::Text && p.text == text)
            return &p;
    return nullptr;
}
