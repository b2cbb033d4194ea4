#pragma once
// The child window of one definition: its close request from the close box, Ctrl+F4, the
// Window menu, or the program's Exit.
//
// Before the framework's save question the form's input is taken into the document, so that
// text typed into a field and not yet taken by Save or Close is not dropped without a question.

#include "editor/BrondelView.h"
#include "editor/EditorUi.h"
#include "editor/SweepDocument.h"

class CChildFrame {
public:
    CChildFrame(SweepDocument& document, CBrondelView& view, EditorUi& ui)
        : m_document(document), m_view(view), m_ui(ui) {}

    // True when the window may close. For a modified document the framework's question
    // "Save changes to <title>?" (Yes saves, No discards, Cancel keeps the window); a save that
    // fails or is cancelled keeps the window.
    bool OnClose();

private:
    SweepDocument& m_document;
    CBrondelView& m_view;
    EditorUi& m_ui;
};
