#pragma once
// A printed document drawn page by page on a drawing surface: the report page of a results
// file, the lot report of the results database. The printer and the PDF writer (graph/qt)
// draw every such document alike: A4 pages as high as the surface's drawable height, in the
// text mapping, the text running from 10 to 120 average character widths of the 10-point
// "Arial" (scaled down where the paper is narrower), each page with its footer.

#include "platform/DrawSurface.h"

#include <string>

// What the footer of a printed page says besides the document's own provenance.
struct PageFooterInfo {
    std::string software;  // the program's name and version
    std::string printedAt; // date and time of printing, ISO 8601
};

class PrintedPages {
public:
    virtual ~PrintedPages() = default;

    // Around the pages of one print.
    virtual void BeginPrinting() {}
    virtual void EndPrinting() {}
    // The number of pages, measured on the surface the pages are drawn on (asked before the
    // first page is drawn).
    virtual int CountPages(DrawSurface& surface) = 0;
    // Page `page` (0 the first), its footer saying "Page k of N".
    virtual void DrawPage(DrawSurface& surface, int page, const PageFooterInfo& footer) = 0;

protected:
    PrintedPages() = default;
    PrintedPages(const PrintedPages&) = default;
    PrintedPages& operator=(const PrintedPages&) = default;
};
