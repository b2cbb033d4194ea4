/*
 * Keeps the drawing state (mapping, font, pen, brush, text settings, position, clip) and turns
 * logical coordinates into device ones. The drawing methods convert their arguments through that
 * state and hand device values to the DrawDevice calls. Text goes the other way too: it is
 * measured at device size and the result is converted back to logical units. SaveState and
 * RestoreState stack copies of the whole state.
 */
#include "platform/DrawSurface.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

Picture::Picture(int width, int height, std::vector<std::uint32_t> pixels)
    : m_nWidth(std::max(0, width)), m_nHeight(std::max(0, height)), m_pixels(std::move(pixels)) {
    // Makes the vector hold exactly width times height entries: short data is padded with zeros,
    // excess is cut. The factors are widened first so that the product does not overflow int.
    m_pixels.resize(static_cast<std::size_t>(m_nWidth) * static_cast<std::size_t>(m_nHeight));
}

bool FaceAsksForBold(const std::string& face, std::string* family) {
    static const std::string kSuffix = " bold";
    // The name must be longer than the suffix, so the family left after cutting is never empty:
    // "Arial Bold" gives "Arial", while " bold" alone counts as a plain face.
    bool bold = face.size() > kSuffix.size();
    for (std::size_t i = 0; bold && i < kSuffix.size(); ++i) {
        char c = face[face.size() - kSuffix.size() + i];
        // The cast matters: tolower is undefined for a negative char, as in non-ASCII face names.
        bold = std::tolower(static_cast<unsigned char>(c)) == kSuffix[i];
    }
    if (family)
        *family = bold ? face.substr(0, face.size() - kSuffix.size()) : face;
    return bold;
}

namespace {

// Rounds half away from zero and keeps the result inside the int range.
int RoundToInt(double v) {
    // Written as a negation because every comparison with NaN is false. Both limits are tested
    // before the conversion, which could not represent a larger value.
    if (!(v > -2e9))
        return -2000000000; // also NaN
    if (v > 2e9)
        return 2000000000;
    return static_cast<int>(std::lround(v));
}

} // namespace

// A negative height is the em height itself, a positive one is the cell height (ascent plus
// descent), and 0 picks a default of 13. With 1000 units per em, ascent 900 and descent 300, a
// height of 24 gives 24 * 1000 / 1200 = 20.
double EmHeight(const FontDesign& design, int deviceHeight) {
    if (deviceHeight < 0)
        return -static_cast<double>(deviceHeight);
    if (deviceHeight == 0)
        return 13.0;
    int cell = design.ascent + design.descent;
    return cell > 0 ? static_cast<double>(deviceHeight) * design.unitsPerEm / cell : deviceHeight;
}

TextMetrics ScaleDesignMetrics(const FontDesign& design, int deviceHeight) {
    double scale = EmHeight(design, deviceHeight) / (design.unitsPerEm > 0 ? design.unitsPerEm : 1);
    TextMetrics m;
    m.ascent = RoundToInt(design.ascent * scale);
    m.descent = RoundToInt(design.descent * scale);
    // Summed from the rounded parts so that they always add up: 9.4 and 2.4 give 9 + 2 = 11,
    // though 11.8 would round to 12.
    m.height = m.ascent + m.descent;
    m.aveCharWidth = RoundToInt(design.aveCharWidth * scale);
    return m;
}

DrawSurface::DrawSurface(int dpiY, int vertRes)
    : m_nDpiY(dpiY > 0 ? dpiY : 96), m_nVertRes(vertRes) {}

// Like the other setters built on exchange, returns the old value so that the caller can put it
// back.
SurfacePoint DrawSurface::SetWindowOrg(SurfacePoint origin) {
    return std::exchange(m_state.windowOrg, origin);
}

SurfacePoint DrawSurface::SetViewportOrg(SurfacePoint origin) {
    return std::exchange(m_state.viewportOrg, origin);
}

// In Text mode the stored extents are ignored and the scale is 1:1; the origins still apply.
SurfaceSize DrawSurface::GetWindowExt() const {
    return m_state.mapMode == MapMode::Text ? SurfaceSize{1, 1} : m_state.windowExt;
}

SurfaceSize DrawSurface::GetViewportExt() const {
    return m_state.mapMode == MapMode::Text ? SurfaceSize{1, 1} : m_state.viewportExt;
}

bool DrawSurface::SetWindowExt(SurfaceSize extent) {
    // Zero is refused because the extents serve as divisors in the conversions. A negative extent
    // is accepted and flips its axis.
    if (m_state.mapMode == MapMode::Text || extent.cx == 0 || extent.cy == 0)
        return false;
    m_state.windowExt = extent;
    return true;
}

bool DrawSurface::SetViewportExt(SurfaceSize extent) {
    if (m_state.mapMode == MapMode::Text || extent.cx == 0 || extent.cy == 0)
        return false;
    m_state.viewportExt = extent;
    return true;
}

// Subtracts the window origin, scales, then adds the viewport origin. With origins 10 and 5 and
// extents 100 and 50, x = 30 becomes 20 * 50 / 100 + 5 = 15. Doubles keep the products from
// overflowing int.
SurfacePoint DrawSurface::LogicalToDevice(SurfacePoint logical) const {
    SurfaceSize we = GetWindowExt();
    SurfaceSize ve = GetViewportExt();
    double dx = static_cast<double>(logical.x) - m_state.windowOrg.x;
    double dy = static_cast<double>(logical.y) - m_state.windowOrg.y;
    return {RoundToInt(dx * ve.cx / we.cx + m_state.viewportOrg.x),
            RoundToInt(dy * ve.cy / we.cy + m_state.viewportOrg.y)};
}

// The inverse mapping: 15 in the same example gives 10 * 100 / 50 + 10 = 30. Rounding can make a
// round trip inexact.
SurfacePoint DrawSurface::DeviceToLogical(SurfacePoint device) const {
    SurfaceSize we = GetWindowExt();
    SurfaceSize ve = GetViewportExt();
    double dx = static_cast<double>(device.x) - m_state.viewportOrg.x;
    double dy = static_cast<double>(device.y) - m_state.viewportOrg.y;
    return {RoundToInt(dx * we.cx / ve.cx + m_state.windowOrg.x),
            RoundToInt(dy * we.cy / ve.cy + m_state.windowOrg.y)};
}

SurfaceRect DrawSurface::LogicalToDevice(const SurfaceRect& logical) const {
    SurfacePoint a = LogicalToDevice(SurfacePoint{logical.left, logical.top});
    SurfacePoint b = LogicalToDevice(SurfacePoint{logical.right, logical.bottom});
    // A flipped axis swaps the mapped corners, so they are put back in order.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Converts a length, not a position: the origins play no part, and absolute extents keep a flipped
// axis from changing the sign.
int DrawSurface::ScaleX(int logical) const {
    SurfaceSize we = GetWindowExt(), ve = GetViewportExt();
    return RoundToInt(static_cast<double>(logical) * std::abs(ve.cx) / std::abs(we.cx));
}

int DrawSurface::UnscaleX(int device) const {
    SurfaceSize we = GetWindowExt(), ve = GetViewportExt();
    return RoundToInt(static_cast<double>(device) * std::abs(we.cx) / std::abs(ve.cx));
}

int DrawSurface::ScaleY(int logical) const {
    SurfaceSize we = GetWindowExt(), ve = GetViewportExt();
    return RoundToInt(static_cast<double>(logical) * std::abs(ve.cy) / std::abs(we.cy));
}

int DrawSurface::UnscaleY(int device) const {
    SurfaceSize we = GetWindowExt(), ve = GetViewportExt();
    return RoundToInt(static_cast<double>(device) * std::abs(we.cy) / std::abs(ve.cy));
}

FontSpec DrawSurface::PointFont(int tenthsOfPoint, const std::string& face) const {
    // The device height rounds as the platform's MulDiv did: dpi * tenths / 720, half up.
    long long device = (static_cast<long long>(m_nDpiY) * std::abs(tenthsOfPoint) + 360) / 720;
    FontSpec font;
    font.face = face;
    // Negative, so that EmHeight takes it as an em height. In Text mode at 96 dpi, 100 tenths give
    // (9600 + 360) / 720 = 13, hence -13.
    font.height = -std::abs(UnscaleY(static_cast<int>(device)));
    return font;
}

FontSpec DrawSurface::DeviceFont(const FontSpec& font) const {
    FontSpec device = font;
    // ScaleY keeps the sign, which tells em height from cell height.
    device.height = ScaleY(font.height);
    return device;
}

PenSpec DrawSurface::DevicePen(const PenSpec& pen) const {
    PenSpec device = pen;
    // The horizontal scale alone sets the width, whatever the direction of the line.
    device.width = ScaleX(pen.width);
    return device;
}

FontSpec DrawSurface::SelectFont(const FontSpec& font) {
    return std::exchange(m_state.font, font);
}

// Each value is converted by itself, so the logical parts need not add up to the height: at two
// device units per logical one, 3 + 3 = 6 becomes 2, 2 and 3.
TextMetrics DrawSurface::GetTextMetrics() const {
    TextMetrics device = MeasureFont(DeviceFont(m_state.font));
    TextMetrics logical;
    logical.ascent = UnscaleY(device.ascent);
    logical.descent = UnscaleY(device.descent);
    logical.height = UnscaleY(device.height);
    logical.aveCharWidth = UnscaleX(device.aveCharWidth);
    return logical;
}

int DrawSurface::GetTextWidth(const std::string& text) const {
    return UnscaleX(MeasureText(DeviceFont(m_state.font), text));
}

PenSpec DrawSurface::SelectPen(const PenSpec& pen) {
    return std::exchange(m_state.pen, pen);
}

BrushSpec DrawSurface::SelectBrush(const BrushSpec& brush) {
    return std::exchange(m_state.brush, brush);
}

TextAlign DrawSurface::SetTextAlign(TextAlign align) {
    return std::exchange(m_state.align, align);
}

Rgb DrawSurface::SetTextColor(Rgb color) {
    return std::exchange(m_state.textColor, color);
}

void DrawSurface::TextOut(int x, int y, const std::string& text) {
    DrawDeviceText(LogicalToDevice(SurfacePoint{x, y}), text, DeviceFont(m_state.font),
                   m_state.align, m_state.textColor);
}

SurfacePoint DrawSurface::MoveTo(int x, int y) {
    return std::exchange(m_state.position, SurfacePoint{x, y});
}

void DrawSurface::LineTo(int x, int y) {
    SurfacePoint to{x, y};
    // The position is stored in logical units and mapped only here, so a change of mapping after
    // MoveTo also moves the start of the line.
    DrawDeviceLine(LogicalToDevice(m_state.position), LogicalToDevice(to), DevicePen(m_state.pen));
    m_state.position = to;
}

void DrawSurface::Ellipse(int left, int top, int right, int bottom) {
    DrawDeviceEllipse(LogicalToDevice(SurfaceRect{left, top, right, bottom}),
                      DevicePen(m_state.pen), m_state.brush);
}

void DrawSurface::Rectangle(int left, int top, int right, int bottom) {
    DrawDeviceRectangle(LogicalToDevice(SurfaceRect{left, top, right, bottom}),
                        DevicePen(m_state.pen), m_state.brush);
}

void DrawSurface::StretchPicture(const Picture& picture, const SurfaceRect& destination,
                                 const SurfaceRect& source) {
    if (source.Width() <= 0 || source.Height() <= 0)
        return;
    // Only the part of the source that lies on the picture is copied, onto the matching part of
    // the destination.
    SurfaceRect src{std::max(source.left, 0), std::max(source.top, 0),
                    std::min(source.right, picture.Width()),
                    std::min(source.bottom, picture.Height())};
    if (src.Width() <= 0 || src.Height() <= 0)
        return;
    // The scale comes from the full source, before clipping, so cutting does not stretch what
    // remains: columns 0 to 100 of a picture 80 wide, drawn onto 0 to 200, fill only 0 to 160.
    double sx = static_cast<double>(destination.Width()) / source.Width();
    double sy = static_cast<double>(destination.Height()) / source.Height();
    SurfaceRect dst{destination.left + RoundToInt((src.left - source.left) * sx),
                    destination.top + RoundToInt((src.top - source.top) * sy),
                    destination.left + RoundToInt((src.right - source.left) * sx),
                    destination.top + RoundToInt((src.bottom - source.top) * sy)};
    DrawDevicePicture(picture, LogicalToDevice(dst), src);
}

void DrawSurface::SaveState() {
    m_saved.push_back(m_state);
}

bool DrawSurface::RestoreState() {
    if (m_saved.empty())
        return false;
    m_state = std::move(m_saved.back());
    m_saved.pop_back();
    // The device's clip is set apart from m_state, so it must be applied again here; null stands
    // for a state without a clip.
    ApplyDeviceClip(m_state.hasClip ? &m_state.clip : nullptr);
    return true;
}

// Takes device coordinates, so the mapping does not touch them. The rectangle replaces the one
// held before instead of being intersected with it, and is kept in the state for RestoreState.
void DrawSurface::SelectClipRect(const SurfaceRect& device) {
    m_state.hasClip = true;
    m_state.clip = device;
    ApplyDeviceClip(&m_state.clip);
}
