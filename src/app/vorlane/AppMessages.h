#pragma once
// Message boxes of the test application's own commands (the session decides when to show one:
// in an unattended run its text goes to standard error instead).

#include "platform/qt/QtMessageBox.h" // ShowMessageBox
#include "session/SessionControls.h"

#include <string>

class QWidget;

// "Save changes to <title>?" with Yes, No and Cancel.
SaveAnswer AskSaveChanges(QWidget* parent, const std::string& title);

// The 8-bit text rules of every window: ToQt/FromQt for file text, PathToQt/PathFromQt for file
// names and the messages the program composes.
#include "platform/qt/QtText.h"
