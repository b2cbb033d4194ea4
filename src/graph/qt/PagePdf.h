#pragma once
// Reports on paper: every page drawn by the page logic at the device's resolution, scaled
// down where the page is wider than the printable area and centred in it. The application's
// printing, print preview and PDF report and vorlane-cli's render and lot report share it.

#include <QString>
#include <string>

class CVorlaneView;
class PrintedPages;
class QPagedPaintDevice;
class QPainter;

struct PagePdfOptions {
    int dpi;         // the writer's resolution
    double marginMm; // the same on every edge
    QString title;
    QString creator; // the program's name; with its version it is named in the page footer
};

// "2026-03-14T09:30:00+01:00": the local date and time now, as the page footer prints it.
std::string PrintTimeNow();

// Draws all pages on a paged device whose painter is active (a printer, a PDF writer), starting
// a new page for each after the first. `dpi` is the device's resolution. False when a new page
// cannot be started.
bool DrawPages(PrintedPages& pages, QPainter& painter, QPagedPaintDevice& device, int dpi,
               const std::string& software);

// The pages as an A4 PDF file. False when it cannot be written.
bool WritePagesPdf(PrintedPages& pages, const QString& path, const PagePdfOptions& options);

// The report page of a results document, through the two above.
// Draws all pages on a paged device whose painter is active (a printer, a PDF writer), starting
// a new page for each after the first. `dpi` is the device's resolution. False when a new page
// cannot be started.
bool DrawReportPages(CVorlaneView& view, QPainter& painter, QPagedPaintDevice& device, int dpi,
                     const std::string& software);

// The report as an A4 PDF file of as many pages as it needs. False when it cannot be written.
bool WritePagePdf(CVorlaneView& view, const QString& path, const PagePdfOptions& options);
