#pragma once
// The editor's message boxes and file dialogs, as its logic asks for them. The Qt program
// shows real ones; the tests answer them from a script.

#include <string>

// Answers of message boxes, with the platform's values.
enum DialogAnswer : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

enum class MessageButtons { Ok, YesNo, YesNoCancel };

class EditorUi {
public:
    virtual ~EditorUi() = default;

    // A modal message box; returns the button pressed.
    virtual int MessageBox(const std::string& text, const std::string& caption,
                           MessageButtons buttons) = 0;

    // The file dialogs. `proposed` is the path shown at first (a directory followed by a name
    // or "*.swp"), `filter` a description with its pattern ("Sweep Definition(*.swp)"). False
    // for Cancel; otherwise `chosen` is the full path, with the default extension added when
    // the name has none. The save dialog does not itself ask before replacing a file.
    virtual bool GetOpenFileName(const std::string& proposed, const std::string& defaultExt,
                                 const std::string& filter, std::string& chosen) = 0;
    virtual bool GetSaveFileName(const std::string& proposed, const std::string& defaultExt,
                                 const std::string& filter, std::string& chosen) = 0;
};
