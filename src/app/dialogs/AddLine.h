#pragma once
// Add Line of the report view: overlays a further results file on the graph, up to nine, each
// in the next colour of the palette. The file dialog starts in the data directory, which then
// follows the chosen file for the rest of the run.

#include <string>

class CVorlaneView;
struct ProgramValues;

class AddLineUi {
public:
    enum FileDialogResult { FileChosen, FileCancelled, FileDialogFailed };

    virtual ~AddLineUi() = default;
    // A message box with an OK button over the view.
    virtual int MessageBox(const std::string& text, const std::string& title) = 0;
    // An open-file dialog: default extension, initial file name (a directory and a pattern),
    // filter in the form "Description (*.ext)|*.ext||". `path` gets the chosen file.
    virtual FileDialogResult GetOpenFileName(const std::string& defaultExtension,
                                             const std::string& initialFile,
                                             const std::string& filter, std::string& path) = 0;
};

// Runs Add Line on `view`; true when an overlay was added.
bool OnAddLine(CVorlaneView& view, ProgramValues& program, AddLineUi& ui);
