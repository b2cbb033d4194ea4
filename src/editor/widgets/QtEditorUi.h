#pragma once
// The editor's message boxes and file dialogs as Qt shows them.

#include "editor/EditorUi.h"

class QWidget;

class QtEditorUi : public EditorUi {
public:
    // Boxes and dialogs are owned by the window that is active at the time, or none.
    int MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                   MessageKind kind) override;
    bool GetOpenFileName(const std::string& proposed, const std::string& defaultExt,
                         const std::string& filter, std::string& chosen) override;
    bool GetSaveFileName(const std::string& proposed, const std::string& defaultExt,
                         const std::string& filter, std::string& chosen) override;
};
