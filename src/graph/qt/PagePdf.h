#pragma once
// The report page printed into a one-page A4 PDF, drawn by the page logic at the writer's
// resolution: the application's PDF report and vorlane-cli's render share it.

#include <QString>

class CVorlaneView;

struct PagePdfOptions {
    int dpi;         // the writer's resolution
    double marginMm; // the same on every edge
    QString title;
    QString creator;
};

bool WritePagePdf(CVorlaneView& view, const QString& path, const PagePdfOptions& options);
