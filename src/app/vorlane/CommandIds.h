#pragma once
// The test application's own command numbers; the framework's (New, Open, ..., Exit) are the
// ones both programs share (platform/CommandTable.h).

#include "platform/CommandTable.h"

enum CommandId : int {
    ID_KVAX_RUNSWEEP = 32771,
    ID_KVAX_CONNECT = 32772,
    ID_KVAX_SETUPCOMPORT = 32773,
    ID_KVAX_SWEEPSETUP = 32776,
    ID_FILE_ADDLINE = 32778,
    ID_EDIT_COPYPAGE = 32779,
    ID_EDIT_HEADERINFO = 32780,
    ID_EDIT_GRAPHSETUP = 32781,
    ID_EDIT_SWEEPEDITOR = 32782,
    ID_VIEW_ZOOM_FIT = 32790,    // the report page fitted to the window's width
    ID_VIEW_ZOOM_ACTUAL = 32791, // the report page at 100 %
    ID_VIEW_HISTORY = 32792,     // the Results History window
};

// One step of the command route (view, document, child window, main window, application):
// true when this step handles the command, after running it when `execute` is set. A command
// that no step handles is shown disabled.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    virtual bool OnCmdMsg(int id, bool execute) = 0;
};
