#pragma once
// The command numbers of the application framework both programs were first built on, and the
// form in which each program gives its menus, keys and status-bar prompts: as data, from which
// its main window builds itself.
//
// The framework's commands keep the numbers it gave them, so that a command posted by number
// (57608 direct print, 57665 exit) means what it always meant, and the four recent files are
// 57616 to 57619 in both programs.

#include <string>
#include <utility>
#include <vector>

enum FrameworkCommand : int {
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

// The recent files a File menu lists (and the settings file keeps).
constexpr int kRecentFileCount = 4;

// One command: its menu text ('&' marks the access key; a text after a tab is shown as the
// key), its shortcuts and its status-bar prompt.
struct CommandText {
    int id = 0;
    std::string menuText;
    std::vector<std::string> shortcuts; // "Ctrl+N", "Alt+Backspace", "Shift+Del", ...
    std::string prompt;
};

// An item of a menu: a command under its own menu text, or under `text` where the menu offers
// the command by another name; id 0 is a separator.
struct MenuItem {
    MenuItem(int commandId, std::string itemText = {}) : id(commandId), text(std::move(itemText)) {}
    int id;
    std::string text;
};

// A menu of the menu bar, its items in order; ID_FILE_MRU_FILE1 stands for the recent files.
struct MenuDefinition {
    std::string title;
    std::vector<MenuItem> items;
};

// The entry of `id` in a command table; an empty one (id 0) when the table has none.
const CommandText& FindCommand(const std::vector<CommandText>& commands, int id);
