#pragma once
// What the other subcommands take from vorlane-cli's rendering: the A4 PDF of render --pdf.

#include <string>

class PrintedPages;

// The pages as an A4 PDF file at 1200 dpi with margins of 6.35 mm, vector drawing with real
// text, as render --pdf writes the results report; the fonts come from the GUI application,
// which needs no display. False when the file cannot be written.
bool WritePrintedPagesPdf(PrintedPages& pages, const std::string& path, const std::string& title);
