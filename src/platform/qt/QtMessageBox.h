#pragma once
// The message box of the test application's windows: the logic's MessageBox (DialogVocabulary.h)
// shown as a modal box, its text as plain text. The box's own loop keeps the program's messages
// and timers running.

#include "platform/DialogVocabulary.h"

#include <string>

class QWidget;

// Shows the box over `parent` with the icon of `kind` (a note with the information sign) and
// returns the button pressed: IDOK, IDCANCEL, IDYES or IDNO. The first button is the default.
int ShowMessageBox(QWidget* parent, const std::string& text, const std::string& title,
                   MessageButtons buttons, MessageKind kind);
