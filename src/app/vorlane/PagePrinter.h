#pragma once
// The report on paper and in PDF files, drawn by the view's own routine at the device's
// resolution (fonts made for the device), scaled down only where the page is wider than the
// printable area.

#include <string>

class CVorlaneView;
class QPagedPaintDevice;
class QPrinter;

// True when the system has a printer to print on (CUPS with a default destination).
bool HasDefaultPrinter();

// Prints every page of the report on a printer set up by the caller (print and preview). False
// when the printer cannot be started (no destination, no output file).
bool PrintPage(CVorlaneView& view, QPrinter& printer);

// Writes the report as an A4 PDF file of as many pages as it needs. False when the file cannot
// be written.
bool WritePagePdf(CVorlaneView& view, const std::string& path, const std::string& title);
