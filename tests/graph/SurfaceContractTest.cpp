// What the report page asks of a drawing surface, the same of both: the recording surface the
// page's tests draw on and the Qt surface the programs draw the screen, the printer and the
// image files with. Each case runs on both; only how the ink is seen differs.

#include "GraphTestSupport.h"
#include "graph/VorlaneView.h"
#include "platform/qt/QtSurface.h"
#include "testdoubles/RecordingSurface.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int kWidth = 1000, kHeight = 1400;

class RecordingKind {
public:
    DrawSurface& Surface() { return m_surface; }
    // Whether anything was drawn with a part inside the device rectangle.
    bool InkIn(const SurfaceRect& r) const {
        for (const RecordedPrimitive& p : m_surface.Primitives()) {
            SurfaceRect box = p.deviceBox;
            if (p.kind == RecordedPrimitive::Kind::Clip)
                continue;
            if (p.kind == RecordedPrimitive::Kind::Text)
                box = {p.deviceFrom.x - 1, p.deviceFrom.y, p.deviceFrom.x + 1, p.deviceFrom.y + 1};
            if (p.kind == RecordedPrimitive::Kind::Line)
                box = {std::min(p.deviceFrom.x, p.deviceTo.x),
                       std::min(p.deviceFrom.y, p.deviceTo.y),
                       std::max(p.deviceFrom.x, p.deviceTo.x) + 1,
                       std::max(p.deviceFrom.y, p.deviceTo.y) + 1};
            if (p.clipped) {
                box = {std::max(box.left, p.clip.left), std::max(box.top, p.clip.top),
                       std::min(box.right, p.clip.right), std::min(box.bottom, p.clip.bottom)};
            }
            if (box.left < r.right && r.left < box.right && box.top < r.bottom &&
                r.top < box.bottom && box.left < box.right && box.top < box.bottom)
                return true;
        }
        return false;
    }

private:
    RecordingSurface m_surface{96, kHeight};
};

class QtKind {
public:
    QtKind() : m_image(kWidth, kHeight, QImage::Format_RGB32) {
        m_image.fill(Qt::white);
        m_painter = std::make_unique<QPainter>(&m_image);
        m_surface = std::make_unique<QtSurface>(*m_painter, 96, kHeight);
    }
    ~QtKind() {
        m_surface.reset();
        m_painter.reset();
    }
    DrawSurface& Surface() { return *m_surface; }
    bool InkIn(const SurfaceRect& r) {
        // The pixels are final only once painting ended; the surface gives back the painter's
        // state first.
        if (m_surface) {
            m_surface.reset();
            m_painter->end();
        }
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, kHeight); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, kWidth); ++x)
                if (m_image.pixel(x, y) != qRgb(255, 255, 255))
                    return true;
        return false;
    }

private:
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QtSurface> m_surface;
};

template <typename Kind> class SurfaceContract : public ::testing::Test {
protected:
    DrawSurface& Surface() { return m_kind.Surface(); }
    Kind m_kind;
};

using Kinds = ::testing::Types<RecordingKind, QtKind>;
TYPED_TEST_SUITE(SurfaceContract, Kinds);

TYPED_TEST(SurfaceContract, ThePageFontsMeasureAsTheLayoutNeeds) {
    DrawSurface& s = this->Surface();
    const FontSpec body = s.PointFont(100, "Arial");
    EXPECT_EQ(body.height, -13); // 10 points at 96 dpi
    const FontSpec previous = s.SelectFont(body);
    EXPECT_EQ(s.SelectFont(s.PointFont(160, "Arial")), body);
    const TextMetrics title = s.GetTextMetrics();
    s.SelectFont(body);
    const TextMetrics m = s.GetTextMetrics();
    EXPECT_EQ(m.height, m.ascent + m.descent);
    EXPECT_GT(m.descent, 0);
    EXPECT_GT(m.aveCharWidth, 0);
    EXPECT_GT(title.height, m.height);
    EXPECT_EQ(s.GetTextWidth(""), 0);
    EXPECT_GT(s.GetTextWidth("Noise Power Ratio"), s.GetTextWidth("Noise"));
    s.SelectFont(previous);
}

TYPED_TEST(SurfaceContract, TheReportPageDrawsOnThePageAndLeavesTheSurfaceAsItFoundIt) {
    DrawSurface& s = this->Surface();
    auto doc = MakeFivePointDoc();
    FakeHost host;
    host.client = {0, 0, kWidth, 900};
    CVorlaneView view(*doc, host);
    const FontSpec font = s.GetFont();
    const PenSpec pen = s.GetPen();
    const BrushSpec brush = s.GetBrush();
    view.OnPrepareDC(s, false);
    view.OnDraw(s);

    EXPECT_EQ(s.GetFont(), font);
    EXPECT_EQ(s.GetPen(), pen);
    EXPECT_EQ(s.GetBrush(), brush);
    EXPECT_EQ(s.GetTextAlign(), TextAlign::Left);
    EXPECT_FALSE(s.HasClip());
    EXPECT_FALSE(s.RestoreState()); // every SaveState was matched
    // The title block's rule runs from L = 60 to R = 720 at y = h = 15; the page keeps to the
    // right of its left margin.
    EXPECT_TRUE(this->m_kind.InkIn({100, 10, 700, 20}));
    EXPECT_FALSE(this->m_kind.InkIn({0, 0, 40, kHeight}));
}

TYPED_TEST(SurfaceContract, NothingIsDrawnOutsideTheClip) {
    DrawSurface& s = this->Surface();
    s.SaveState();
    s.SelectClipRect({100, 100, 200, 200});
    s.SelectPen(PenSpec{PenStyle::Solid, 3, {0, 0, 0}});
    s.MoveTo(0, 150);
    s.LineTo(400, 150);
    s.SelectBrush(BrushSpec{{0, 0, 0}});
    s.Rectangle(300, 300, 350, 350);
    EXPECT_TRUE(s.RestoreState());
    EXPECT_FALSE(s.HasClip());
    s.Rectangle(500, 500, 550, 550); // the clip is gone with the state

    EXPECT_TRUE(this->m_kind.InkIn({100, 140, 200, 160}));
    EXPECT_FALSE(this->m_kind.InkIn({0, 140, 95, 160}));
    EXPECT_FALSE(this->m_kind.InkIn({205, 140, 400, 160}));
    EXPECT_FALSE(this->m_kind.InkIn({300, 300, 350, 350}));
    EXPECT_TRUE(this->m_kind.InkIn({500, 500, 550, 550}));
}

} // namespace
