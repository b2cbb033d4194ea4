#pragma once
// The command numbers of the test application's menus, accelerators and toolbar. The
// framework's commands keep the numbers the class library gave them, so that a command posted
// by number (57608 direct print, 57665 exit) means what it always meant.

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

    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_FILE_MRU_FILE1 = 57616, // to 57619: the four recent files
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_WINDOW_NEW = 57648,
    ID_WINDOW_ARRANGE = 57649,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE_HORZ = 57651,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};

constexpr int kRecentFileCount = 4;

// One step of the command route (view, document, child window, main window, application):
// true when this step handles the command, after running it when `execute` is set. A command
// that no step handles is shown disabled.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    virtual bool OnCmdMsg(int id, bool execute) = 0;
};
