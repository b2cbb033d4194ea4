#pragma once
// The test application's main window as data: its commands (menu texts, keys, status-bar
// prompts), the two menus (128 while no results window is open, 129 while one is active) and
// the toolbar. The main window builds itself from these tables, as the editor's does; which
// command is enabled is the command route's business (MainWindow::Route), not the table's.

#include "platform/CommandTable.h"

#include <string>
#include <vector>

// A toolbar button: its command, the short label of its tooltip, and the desktop theme's icon
// for it; id 0 is a gap.
struct ToolbarButton {
    int id = 0;
    std::string label;
    std::string icon;
};

class VorlaneMenus {
public:
    static constexpr int IDR_MAINFRAME = 128;  // menu while no results window is open
    static constexpr int IDR_VORLANTYPE = 129; // menu while one is active

    static int MenuResource(bool resultsWindow) {
        return resultsWindow ? IDR_VORLANTYPE : IDR_MAINFRAME;
    }
    // Every command of the menus, the keys and the toolbar, with the recent files' four.
    static const std::vector<CommandText>& Commands();
    static const CommandText& Command(int id) { return FindCommand(Commands(), id); }
    // Menu 128 or 129.
    static std::vector<MenuDefinition> Menus(int menu);
    static std::vector<ToolbarButton> ToolbarButtons();
};
