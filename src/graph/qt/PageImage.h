#pragma once
// The report page as an image, the way Copy puts it on the clipboard: 120 average character
// widths wide and (graph lines + overlays + 12) line heights high, both measured with the
// 10-point "Arial" at the screen's resolution. The view's client area is filled with the window
// background from the image's top-left corner; what lies outside it stays as a new bitmap
// starts (black). The page is drawn without its title block, shifted up by the scroll position.

#include "platform/DrawSurface.h"

#include <QImage>

class CVorlaneView;

// `client`: the view window's client area (the host's GetClientRect).
QImage RenderPageCopy(CVorlaneView& view, const SurfaceRect& client, int dpi = 96);
