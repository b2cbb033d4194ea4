#pragma once
// A main window's action for a command of its table (platform/CommandTable.h): the menu text,
// the shortcuts and the status-bar prompt; the command number is the action's data and its
// name "command<number>". Menus, the toolbar and the keys share the one action, so that one
// enabled state holds for all three.

#include "platform/CommandTable.h"

class QAction;
class QObject;

QAction* MakeCommandAction(const CommandText& command, QObject* parent);
