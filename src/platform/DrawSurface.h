#pragma once
// The drawing surface that the graph and the report page draw on. It keeps the state model of
// the classic device context the page layout was designed for:
//
//  - Logical coordinates are mapped to device coordinates by a window (origin, extent) and a
//    viewport (origin, extent). In the text mapping one logical unit is one device unit and the
//    extents are fixed at 1; in the anisotropic mapping
//        device = (logical - window origin) * viewport extent / window extent + viewport origin.
//  - One font, one pen and one brush are selected at a time; selecting returns the previous one
//    so that the caller can put it back. Fonts, pens and brushes are plain values: making one
//    costs nothing and there is nothing to release.
//  - Text is placed by the top of its cell (the y coordinate is always the top) and aligned
//    left, centre or right on x. Text is drawn on the default opaque white background.
//  - Lines are drawn from the current position (MoveTo, LineTo).
//  - SaveState/RestoreState bracket changes of the mapping, the selections, the clip and the
//    current position.
//
// Every metric the layout needs is measured on the surface itself, from the font at the
// surface's resolution, so the same drawing code produces the same page on a 96-dpi screen and
// on a 1200-dpi printer.
//
// This class holds the state and the coordinate arithmetic; an implementation only draws in
// device coordinates and measures fonts (QtSurface on a QPainter, RecordingSurface for tests).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SurfacePoint {
    int x = 0;
    int y = 0;
    bool operator==(const SurfacePoint&) const = default;
};

struct SurfaceSize {
    int cx = 0;
    int cy = 0;
    bool operator==(const SurfaceSize&) const = default;
};

// Left and top are inside, right and bottom just outside, as the device context's rectangles.
struct SurfaceRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const SurfaceRect&) const = default;
};

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

enum class MapMode { Text, Anisotropic };
enum class TextAlign { Left, Center, Right };
enum class PenStyle { Solid, Dot };

constexpr int kFontWeightNormal = 400;
constexpr int kFontWeightBold = 700;

// A logical font. The face is the name as the page asks for it ("Arial", "Arial Bold",
// "Arial bold"): a face name ending in " Bold" (any case) means the bold weight of the family.
// How a font reads the bytes of a text: as file text (Windows-1252, platform/Encoding.h), which
// every text of a file or of the instrument is, or as UTF-8, for the program's own words that
// need characters the code page lacks ("≥", "−").
enum class TextCharset { FileText, Utf8 };

struct FontSpec {
    std::string face;
    // Logical units. Negative: the character height (em size), as point fonts are made;
    // positive: the height of the whole text cell; 0: the surface's default size.
    int height = 0;
    int weight = kFontWeightNormal;
    int escapement = 0; // tenths of a degree, counter-clockwise; 900 reads upwards
    TextCharset charset = TextCharset::FileText;
    bool operator==(const FontSpec&) const = default;
};

struct PenSpec {
    PenStyle style = PenStyle::Solid;
    int width = 0; // logical units; 0 is the thinnest line the device draws
    Rgb color;
    bool operator==(const PenSpec&) const = default;
};

struct BrushSpec {
    Rgb color{255, 255, 255};
    bool operator==(const BrushSpec&) const = default;
};

// Integer text metrics, as the layout uses them.
struct TextMetrics {
    int height = 0; // ascent + descent: the height of a text line
    int ascent = 0; // from the top of the cell to the baseline
    int descent = 0;
    int aveCharWidth = 0; // weighted average width of a-z and space
};

// A picture in memory: 32-bit 0xAARRGGBB pixels, row by row from the top.
class Picture {
public:
    Picture(int width, int height, std::vector<std::uint32_t> pixels);
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    const std::vector<std::uint32_t>& Pixels() const { return m_pixels; }

private:
    int m_nWidth;
    int m_nHeight;
    std::vector<std::uint32_t> m_pixels;
};

class DrawSurface {
public:
    virtual ~DrawSurface() = default;
    DrawSurface(const DrawSurface&) = delete;
    DrawSurface& operator=(const DrawSurface&) = delete;

    // --- Device capabilities -------------------------------------------------------------
    // Vertical resolution in dots per inch: point sizes are converted with it.
    int GetDpiY() const { return m_nDpiY; }
    // Height of the drawable area in device units (the printable height on a printer).
    int GetVertRes() const { return m_nVertRes; }

    // --- Mapping ----------------------------------------------------------------------------
    MapMode GetMapMode() const { return m_state.mapMode; }
    void SetMapMode(MapMode mode) { m_state.mapMode = mode; }
    SurfacePoint GetWindowOrg() const { return m_state.windowOrg; }
    SurfacePoint SetWindowOrg(SurfacePoint origin);
    SurfacePoint GetViewportOrg() const { return m_state.viewportOrg; }
    SurfacePoint SetViewportOrg(SurfacePoint origin);
    // In the text mapping both extents read (1, 1) and cannot be set. A zero extent is refused
    // (false) and leaves the previous one.
    SurfaceSize GetWindowExt() const;
    bool SetWindowExt(SurfaceSize extent);
    SurfaceSize GetViewportExt() const;
    bool SetViewportExt(SurfaceSize extent);

    SurfacePoint LogicalToDevice(SurfacePoint logical) const;
    SurfacePoint DeviceToLogical(SurfacePoint device) const;
    SurfaceRect LogicalToDevice(const SurfaceRect& logical) const;

    // --- Fonts ------------------------------------------------------------------------------
    // A font of the given size in tenths of a point at this surface's resolution: its height is
    // -(tenths * dpi / 720, rounded) device units, converted to logical units.
    FontSpec PointFont(int tenthsOfPoint, const std::string& face) const;
    FontSpec SelectFont(const FontSpec& font);
    const FontSpec& GetFont() const { return m_state.font; }
    // Metrics of the selected font, logical units.
    TextMetrics GetTextMetrics() const;
    // Width of a text in the selected font, logical units.
    int GetTextWidth(const std::string& text) const;

    // --- Pens, brushes, text attributes -------------------------------------------------------
    PenSpec SelectPen(const PenSpec& pen);
    BrushSpec SelectBrush(const BrushSpec& brush);
    const PenSpec& GetPen() const { return m_state.pen; }
    const BrushSpec& GetBrush() const { return m_state.brush; }
    TextAlign SetTextAlign(TextAlign align);
    TextAlign GetTextAlign() const { return m_state.align; }
    Rgb SetTextColor(Rgb color);

    // --- Drawing (logical coordinates) --------------------------------------------------------
    void TextOut(int x, int y, const std::string& text);
    SurfacePoint MoveTo(int x, int y);
    SurfacePoint GetCurrentPosition() const { return m_state.position; }
    void LineTo(int x, int y);
    // Outlined with the pen, filled with the brush; the box's right and bottom are outside.
    void Ellipse(int left, int top, int right, int bottom);
    void Rectangle(int left, int top, int right, int bottom);
    // Copies the source rectangle of the picture (picture pixels) onto the destination
    // rectangle (logical), stretched. Source area outside the picture is left out.
    void StretchPicture(const Picture& picture, const SurfaceRect& destination,
                        const SurfaceRect& source);

    // --- State and clipping -------------------------------------------------------------------
    void SaveState();
    // Restores the state of the matching SaveState; false when none is saved.
    bool RestoreState();
    // Replaces the clip by a rectangle in device coordinates (left/top in, right/bottom out).
    void SelectClipRect(const SurfaceRect& device);
    bool HasClip() const { return m_state.hasClip; }
    const SurfaceRect& GetClip() const { return m_state.clip; }

protected:
    // dpiY: the device's resolution; vertRes: the height of its drawable area, device units.
    DrawSurface(int dpiY, int vertRes);

    // What an implementation provides, everything in device units.
    virtual TextMetrics MeasureFont(const FontSpec& deviceFont) const = 0;
    virtual int MeasureText(const FontSpec& deviceFont, const std::string& text) const = 0;
    // `at` is the alignment point at the top of the text cell.
    virtual void DrawDeviceText(SurfacePoint at, const std::string& text,
                                const FontSpec& deviceFont, TextAlign align, Rgb color) = 0;
    virtual void DrawDeviceLine(SurfacePoint from, SurfacePoint to, const PenSpec& devicePen) = 0;
    virtual void DrawDeviceEllipse(const SurfaceRect& box, const PenSpec& devicePen,
                                   const BrushSpec& brush) = 0;
    virtual void DrawDeviceRectangle(const SurfaceRect& box, const PenSpec& devicePen,
                                     const BrushSpec& brush) = 0;
    virtual void DrawDevicePicture(const Picture& picture, const SurfaceRect& destination,
                                   const SurfaceRect& source) = 0;
    // nullptr: no clip.
    virtual void ApplyDeviceClip(const SurfaceRect* clip) = 0;

    // The selected font and pen converted to device units.
    FontSpec DeviceFont(const FontSpec& font) const;
    PenSpec DevicePen(const PenSpec& pen) const;

private:
    struct State {
        MapMode mapMode = MapMode::Text;
        SurfacePoint windowOrg;
        SurfacePoint viewportOrg;
        SurfaceSize windowExt{1, 1};
        SurfaceSize viewportExt{1, 1};
        FontSpec font{"System", 0, kFontWeightNormal, 0};
        PenSpec pen;
        BrushSpec brush;
        TextAlign align = TextAlign::Left;
        Rgb textColor;
        SurfacePoint position;
        bool hasClip = false;
        SurfaceRect clip;
    };

    int ScaleY(int logical) const; // a logical length in y to device units
    int UnscaleY(int device) const;
    int ScaleX(int logical) const;
    int UnscaleX(int device) const;

    int m_nDpiY;
    int m_nVertRes;
    State m_state;
    std::vector<State> m_saved;
};

// The weighted average character width of the classic text metrics: the advances of a-z and the
// space weighted by their frequency in English text (per mille). `advance(c)` gives the advance
// of one character in any unit; the result is in the same unit.
template <typename AdvanceOf> double WeightedAverageCharWidth(AdvanceOf advance) {
    static constexpr int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20, 56,
                                         56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2,  166};
    double sum = 0;
    for (int i = 0; i < 26; ++i)
        sum += kWeights[i] * advance(static_cast<char>('a' + i));
    sum += kWeights[26] * advance(' ');
    return sum / 1000.0;
}

// The design measures of a font (font units) and their scaling to integer device metrics, the
// way the platform scaled them: each of ascent, descent and average width is rounded to the
// nearest device unit on its own, and the line height is their sum.
struct FontDesign {
    int unitsPerEm = 2048;
    int ascent = 1854;         // the font's ascent for line layout (OS/2 winAscent)
    int descent = 434;         // (OS/2 winDescent)
    double aveCharWidth = 904; // WeightedAverageCharWidth of the font's advances
};
// The em height in device units of a font height (negative: em height; positive: cell height;
// 0: 13 units, a 10-point font at 96 dpi).
double EmHeight(const FontDesign& design, int deviceHeight);
TextMetrics ScaleDesignMetrics(const FontDesign& design, int deviceHeight);

// True for a face name that asks for the bold weight ("Arial Bold", "Arial bold"); `family` gets
// the name without the suffix.
bool FaceAsksForBold(const std::string& face, std::string* family);
