#pragma once
// The editor's main window as its commands see it: the two menus (128 while no definition is
// open, 129 while one is), the toolbar, the status bar panes, and which commands are enabled.
// The Qt main window builds itself from these tables.

#include <string>
#include <vector>

enum BrondelFrameCommand : int {
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_FILE_MRU_FILE1 = 57616, // the recent files, 57616 to 57619
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_WINDOW_NEW = 57648,
    ID_WINDOW_ARRANGE = 57649,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE_HORZ = 57651,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};

// One command: its menu text ('&' marks the access key), its shortcuts and its status-bar
// prompt.
struct CommandText {
    int id = 0;
    std::string menuText;
    std::vector<std::string> shortcuts; // "Ctrl+N", "Alt+Backspace", ...
    std::string prompt;
};

// A menu of the menu bar; an id of 0 is a separator, ID_FILE_MRU_FILE1 the recent files.
struct MenuDefinition {
    std::string title;
    std::vector<int> items;
};

class CMainFrame {
public:
    static constexpr int IDR_MAINFRAME = 128;  // menu while no definition is open
    static constexpr int IDR_SWPDEFTYPE = 129; // menu while one is
    static constexpr const char* kTitle = "Brondel";
    static constexpr int kRecentFiles = 4;

    static int MenuResource(bool documentOpen) {
        return documentOpen ? IDR_SWPDEFTYPE : IDR_MAINFRAME;
    }
    static std::vector<MenuDefinition> Menus(bool documentOpen);
    // Toolbar 128, in order; 0 is a gap.
    static std::vector<int> ToolbarButtons();
    // Status bar panes after the message pane.
    static std::vector<std::string> Indicators() { return {"CAP", "NUM", "SCRL"}; }

    static const CommandText& Command(int id);
    // Print, Print Preview and the Edit commands have no handler and are always disabled, and
    // so is New Window (a second form on one definition is not offered). The form's commands
    // need an open definition.
    static bool IsCommandEnabled(int id, bool documentOpen);
};
