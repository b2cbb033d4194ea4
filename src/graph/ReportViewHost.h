#pragma once
// What the report view needs of the window that shows it. The Qt widget implements it for the
// screen; vorlane-cli and the tests implement it for a fixed page.

#include "platform/DrawSurface.h"

class ReportViewHost {
public:
    virtual ~ReportViewHost() = default;

    // The view window's client area, device units (0, 0 at its top-left corner).
    virtual SurfaceRect GetClientRect() const = 0;
    // Asks for a redraw of the whole view, with the background erased first when `erase`.
    virtual void Invalidate(bool erase) = 0;
    // The header picture loaded at start-up, or nullptr when there is none.
    virtual const Picture* GetHeaderPicture() const = 0;
    // Scroll sizes in the text mapping (one unit a pixel): the total size of the page.
    virtual void SetScrollSizes(int totalWidth, int totalHeight) = 0;
    // The current scroll position, pixels.
    virtual SurfacePoint GetScrollPosition() const = 0;
};
