#pragma once
// Add Line of the report view: overlays a further results file on the graph, up to nine, each
// in the next colour of the palette. The file dialog starts in the data directory, which then
// follows the chosen file for the rest of the run.

#include "platform/DialogVocabulary.h"

#include <string>

class CVorlaneView;
struct ProgramValues;

// MessageBox (ControlsBase): a message with an OK button over the view.
class AddLineUi : public ControlsBase {
public:
    enum FileDialogResult { FileChosen, FileCancelled, FileDialogFailed };

    // An open-file dialog: default extension, initial file name (a directory and a pattern),
    // filter in the form "Description (*.ext)|*.ext||". `path` gets the chosen file.
    virtual FileDialogResult GetOpenFileName(const std::string& defaultExtension,
                                             const std::string& initialFile,
                                             const std::string& filter, std::string& path) = 0;
};

// Runs Add Line on `view`; true when an overlay was added.
bool OnAddLine(CVorlaneView& view, ProgramValues& program, AddLineUi& ui);
