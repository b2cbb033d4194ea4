/*
 * Lets the user pick a results file, loads it into a document of its own and hands that document
 * to the view as an overlay. The overlay limit is tested before the file dialog opens, so nobody
 * picks a file in vain. Each early exit returns false before the view is touched.
 */
#include "dialogs/AddLine.h"

#include "core/ProgramValues.h"
#include "graph/VorlaneView.h"
#include "results/DocumentCommands.h"
#include "results/PathHelpers.h"
#include "results/VorlaneDoc.h"

#include <memory>
#include <utility>

bool OnAddLine(CVorlaneView& view, ProgramValues& program, AddLineUi& ui) {
    if (view.GetOverlayCount() >= CVorlaneView::kMaxOverlays) {
        ui.MessageBox("Maximum number of additional lines exceeded.", "Warning", MessageButtons::Ok,
                      MessageKind::Warning);
        return false;
    }
    std::string path;
    switch (ui.GetOpenFileName("txt", program.m_strDataDir + "*.txt",
                               "Vorlane data files (*.txt)|*.txt||", path)) {
    case AddLineUi::FileDialogFailed:
        ui.MessageBox("Could not create file dialog box. Check system resources.", "Error",
                      MessageButtons::Ok, MessageKind::Error);
        return false;
    case AddLineUi::FileCancelled:
        return false;
    case AddLineUi::FileChosen:
        break;
    }
    // The next file dialog starts where this file was chosen, whether or not it can be read.
    program.m_strDataDir = SplitPath(path).directory;

    // Only a results file is a line: any other file would add an empty overlay.
    const std::string problem = ResultsFileProblem(path);
    // Built with the settings of the view's own document and owned here until the move below, so a
    // failed load frees it on return.
    auto overlay = std::make_unique<CVorlaneDoc>(view.GetDocument().GetSettings());
    // A file with a known problem is not loaded at all. When only the load fails, problem is empty
    // and the message falls back to the general text.
    if (!problem.empty() || overlay->LoadFromFile(path) != 0) {
        ui.MessageBox("Error reading graph file.\n\n" + path + ": " +
                          (problem.empty() ? std::string("the file could not be read") : problem) +
                          ".",
                      "Error", MessageButtons::Ok, MessageKind::Error);
        return false;
    }
    return view.AddOverlay(std::move(overlay));
}
