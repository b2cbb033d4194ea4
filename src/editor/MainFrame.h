#pragma once
// The editor's main window as its commands see it: the two menus (128 while no definition is
// open, 129 while one is), the toolbar, the status bar panes, and which commands are enabled.
// The Qt main window builds itself from these tables (the form both programs share:
// platform/CommandTable.h).

#include "platform/CommandTable.h"

#include <string>
#include <vector>

class CMainFrame {
public:
    static constexpr int IDR_MAINFRAME = 128;  // menu while no definition is open
    static constexpr int IDR_SWPDEFTYPE = 129; // menu while one is
    static constexpr const char* kTitle = "Brondel";
    static constexpr int kRecentFiles = kRecentFileCount;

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
