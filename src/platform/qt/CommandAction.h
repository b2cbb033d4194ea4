#pragma once
// A main window's action for a command of its table (platform/CommandTable.h): the menu text,
// the shortcuts and the status-bar prompt; the command number is the action's data and its
// name "command<number>". Menus, the toolbar and the keys share the one action, so that one
// enabled state holds for all three.

#include "platform/CommandTable.h"

class QAction;
class QObject;

QAction* MakeCommandAction(const CommandText& command, QObject* parent);

// Ctrl+F4 of a window with child windows (closing the active one): a child window with the
// focus has the key of its own, and two holders of one key cancel each other out, so `action`
// (the main window's) is enabled only while the focus is outside every child window.
void HoldCloseKeyOutsideChildWindows(QAction* action);
