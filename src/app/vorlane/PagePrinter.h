#pragma once
// The report page on paper and in PDF files, drawn by the view's own routine at the device's
// resolution (fonts made for the device, nothing scaled).

#include <string>

class CVorlaneView;
class QPagedPaintDevice;
class QPrinter;

// True when the system has a printer to print on (CUPS with a default destination).
bool HasDefaultPrinter();

// Prints the page on a printer set up by the caller. False when the printer cannot be started
// (no destination, no output file).
bool PrintPage(CVorlaneView& view, QPrinter& printer);

// Writes the page as a one-page A4 PDF file. False when the file cannot be written.
bool WritePagePdf(CVorlaneView& view, const std::string& path, const std::string& title);
