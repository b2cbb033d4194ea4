#pragma once
// The editor's message boxes and file dialogs, as its logic asks for them. The Qt program
// shows real ones; the tests answer them from a script.

#include "platform/DialogVocabulary.h"

#include <string>

// MessageBox: ControlsBase.
class EditorUi : public ControlsBase {
public:
    // The file dialogs. `proposed` is the path shown at first (a directory followed by a name
    // or "*.swp"), `filter` a description with its pattern ("Sweep Definition(*.swp)"). False
    // for Cancel; otherwise `chosen` is the full path, with the default extension added when
    // the name has none. The save dialog does not itself ask before replacing a file.
    virtual bool GetOpenFileName(const std::string& proposed, const std::string& defaultExt,
                                 const std::string& filter, std::string& chosen) = 0;
    virtual bool GetSaveFileName(const std::string& proposed, const std::string& defaultExt,
                                 const std::string& filter, std::string& chosen) = 0;
};
