/*
 * Checks the font, mapping, state and clipping arithmetic of a drawing surface against a recording
 * double. A test draws in logical units, then picks the recorded primitives by kind and compares
 * their device coordinates, pen and clip flag with exact numbers. Surfaces are built fresh in each
 * test, so no selection or mapping carries over between them.
 */
#include "testdoubles/RecordingSurface.h"

#include <gtest/gtest.h>

namespace {

using Kind = RecordedPrimitive::Kind;

// Heights are negative and rounded to the nearest unit: 16 points at 96 dpi is 16 * 96 / 72 =
// 21.33, giving -21, and 10 points at 1200 dpi is 166.67, giving -167.
TEST(DrawSurface, PointFontsFollowTheResolutionAndRoundLikeThePlatform) {
    struct Case {
        int dpi, tenths, height, lineHeight, charWidth;
        const char* face;
    };
    // -round(pt * dpi / 72); line height and average width from the page font's design units.
    const Case cases[] = {
        {96, 100, -13, 15, 6, "Arial"},           {96, 120, -16, 17, 8, "Arial Bold"},
        {96, 160, -21, 23, 9, "Arial"},           {1200, 100, -167, 186, 74, "Arial"},
        {1200, 120, -200, 223, 96, "Arial Bold"},
    };
    for (const Case& c : cases) {
        RecordingSurface s(c.dpi);
        FontSpec font = s.PointFont(c.tenths, c.face);
        EXPECT_EQ(font.height, c.height) << c.dpi << " " << c.tenths;
        s.SelectFont(font);
        EXPECT_EQ(s.GetTextMetrics().height, c.lineHeight) << c.dpi << " " << c.tenths;
        EXPECT_EQ(s.GetTextMetrics().aveCharWidth, c.charWidth) << c.dpi << " " << c.tenths;
    }
}

TEST(DrawSurface, TextMappingHasFixedExtentsAndAnisotropicMapsThroughWindowAndViewport) {
    RecordingSurface s;
    s.SetViewportOrg({-5, -100});
    EXPECT_FALSE(s.SetWindowExt({10, 10}));
    EXPECT_EQ(s.GetWindowExt(), (SurfaceSize{1, 1}));
    // With the extents fixed at 1, only the viewport origin counts: 10 - 5 = 5 and 20 - 100 = -80.
    EXPECT_EQ(s.LogicalToDevice(SurfacePoint{10, 20}), (SurfacePoint{5, -80}));

    s.SetMapMode(MapMode::Anisotropic);
    s.SetWindowOrg({100, 0});
    EXPECT_TRUE(s.SetWindowExt({200, 100}));
    EXPECT_TRUE(s.SetViewportExt({400, -50}));
    EXPECT_FALSE(s.SetViewportExt({0, 10})); // refused, the previous extent stays
    s.SetViewportOrg({10, 60});
    // x is (150 - 100) * 400 / 200 + 10 = 110; y is 40 * -50 / 100 + 60 = 40, the negative extent
    // turning the axis over.
    EXPECT_EQ(s.LogicalToDevice(SurfacePoint{150, 40}), (SurfacePoint{110, 40}));
    EXPECT_EQ(s.DeviceToLogical(SurfacePoint{110, 40}), (SurfacePoint{150, 40}));
}

TEST(DrawSurface, RestoreStateBringsBackClipSelectionsAndMapping) {
    RecordingSurface s;
    const PenSpec red{PenStyle::Solid, 3, {255, 0, 0}};
    s.SaveState();
    s.SelectPen(red);
    s.SetViewportOrg({7, 7});
    s.SelectClipRect({1, 2, 3, 4});
    s.MoveTo(0, 0);
    s.LineTo(5, 5);
    EXPECT_TRUE(s.RestoreState());
    s.LineTo(6, 6);
    // One SaveState allows one RestoreState; with nothing left to restore the call reports false.
    EXPECT_FALSE(s.RestoreState());

    auto lines = s.OfKind(Kind::Line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].clipped);
    EXPECT_EQ(lines[0].pen, red);
    EXPECT_EQ(lines[0].deviceTo, (SurfacePoint{12, 12}));
    EXPECT_FALSE(lines[1].clipped);
    EXPECT_EQ(lines[1].pen, PenSpec{});
    EXPECT_EQ(lines[1].deviceFrom, (SurfacePoint{0, 0})); // the saved current position
}

TEST(DrawSurface, StretchedPictureCopiesOnlyTheSourceThatLiesOnThePicture) {
    RecordingSurface s;
    Picture picture(150, 245, {});
    // The source rectangle asks for 300 columns but the picture has 150. The destination shrinks
    // in proportion, 200 * 150 / 300 = 100, so the scale stays the same.
    s.StretchPicture(picture, {0, 0, 200, 100}, {0, 0, 300, 245});
    auto pictures = s.OfKind(Kind::Picture);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].source, (SurfaceRect{0, 0, 150, 245}));
    EXPECT_EQ(pictures[0].box, (SurfaceRect{0, 0, 100, 100}));
}

// The suffix is matched in either case and removed from the family name that is handed back.
TEST(DrawSurface, BoldIsAskedForByTheFaceNameSuffix) {
    std::string family;
    EXPECT_TRUE(FaceAsksForBold("Arial Bold", &family));
    EXPECT_EQ(family, "Arial");
    EXPECT_TRUE(FaceAsksForBold("Arial bold", &family));
    EXPECT_FALSE(FaceAsksForBold("Arial", &family));
    EXPECT_EQ(family, "Arial");
}

} // namespace
