/*
 * Supplies the main window's commands, menus and toolbar as plain tables. The menus and the
 * toolbar name a command by its id, and the command table holds the text, keys and prompt for that
 * id, so an id used in a menu or on the toolbar needs an entry there too. Nothing here depends on
 * the program's state: the same call gives the same content, and enabling commands or filling in
 * the recent files happens elsewhere.
 */
#include "vorlane/VorlaneMenus.h"

#include "vorlane/CommandIds.h"

// Each entry gives the id, the menu text, the keys and the status-bar prompt. In the text, "&"
// marks the mnemonic letter and the part after the tab is only the key as displayed; the working
// key is in the list beside it, so "&New\tCtrl+N" and {"Ctrl+N"} have to change together. The
// recent files take four consecutive ids from ID_FILE_MRU_FILE1 on.
const std::vector<CommandText>& VorlaneMenus::Commands() {
    // The framework's prompts for its standard commands; the test application's own commands
    // have none but Add Line's. The Edit commands of table 128 (Undo, Cut, Copy, Paste) are in
    // no menu: their keys and toolbar buttons stay disabled, as nothing handles them, and
    // Ctrl+C belongs to the page copy.
    static const std::vector<CommandText> commands = {
        {ID_KVAX_RUNSWEEP, "&Run Sweep", {}, ""},
        {ID_KVAX_CONNECT, "&Connect", {}, ""},
        {ID_KVAX_SETUPCOMPORT, "&Setup Com Port", {}, ""},
        {ID_KVAX_SWEEPSETUP, "S&weep Setup", {}, ""},
        {ID_FILE_ADDLINE, "Add &Line", {}, "Select another file to add to graph"},
        {ID_EDIT_COPYPAGE, "&Copy\tCtrl+C", {"Ctrl+C"}, ""},
        {ID_EDIT_HEADERINFO, "&Header Info", {}, ""},
        {ID_EDIT_GRAPHSETUP, "&Graph Setup", {}, ""},
        {ID_EDIT_SWEEPEDITOR, "Sweep &Editor", {}, ""},
        {ID_FILE_NEW, "&New\tCtrl+N", {"Ctrl+N"}, "Create a new document"},
        {ID_FILE_OPEN, "&Open...\tCtrl+O", {"Ctrl+O"}, "Open an existing document"},
        {ID_FILE_CLOSE, "&Close", {}, "Close the active document"},
        {ID_FILE_SAVE, "&Save\tCtrl+S", {"Ctrl+S"}, "Save the active document"},
        {ID_FILE_SAVE_AS, "Save &As...", {}, "Save the active document with a new name"},
        {ID_FILE_PRINT_SETUP, "P&rint Setup...", {}, "Change the printer and printing options"},
        {ID_FILE_PRINT, "&Print...\tCtrl+P", {"Ctrl+P"}, "Print the active document"},
        {ID_FILE_PRINT_PREVIEW, "Print Pre&view", {}, "Display full pages"},
        // The recent files: their texts are the files' names, set as the list changes.
        {ID_FILE_MRU_FILE1, "", {}, ""},
        {ID_FILE_MRU_FILE1 + 1, "", {}, ""},
        {ID_FILE_MRU_FILE1 + 2, "", {}, ""},
        {ID_FILE_MRU_FILE1 + 3, "", {}, ""},
        {ID_EDIT_COPY, "Copy", {"Ctrl+Ins"}, "Copy the selection and put it on the Clipboard"},
        {ID_EDIT_CUT,
         "Cut",
         {"Ctrl+X", "Shift+Del"},
         "Cut the selection and put it on the Clipboard"},
        {ID_EDIT_PASTE, "Paste", {"Ctrl+V", "Shift+Ins"}, "Insert Clipboard contents"},
        {ID_EDIT_UNDO, "Undo", {"Ctrl+Z", "Alt+Backspace"}, ""},
        {ID_WINDOW_NEW, "&New Window", {}, "Open another window for the active document"},
        {ID_WINDOW_ARRANGE, "&Arrange Icons", {}, "Arrange icons at the bottom of the window"},
        {ID_WINDOW_CASCADE, "&Cascade", {}, "Arrange windows so they overlap"},
        {ID_WINDOW_TILE_HORZ, "&Tile", {}, "Arrange windows as non-overlapping tiles"},
        {ID_APP_ABOUT,
         "&About Vorlane...",
         {},
         "Display program information, version number and copyright"},
        {ID_APP_EXIT, "E&xit", {}, "Quit the application; prompts to save documents"},
        {ID_NEXT_PANE, "Next Pane", {"F6"}, ""},
        {ID_PREV_PANE, "Previous Pane", {"Shift+F6"}, ""},
        {ID_VIEW_TOOLBAR, "&Toolbar", {}, "Show or hide the toolbar"},
        {ID_VIEW_STATUS_BAR, "&Status Bar", {}, "Show or hide the status bar"},
        {ID_VIEW_ZOOM_FIT, "Fit to &Width", {}, "Show the report page as wide as the window"},
        {ID_VIEW_ZOOM_ACTUAL,
         "&Actual Size (100 %)",
         {},
         "Show the report page at its actual size"},
        {ID_VIEW_HISTORY,
         "Results &History...",
         {},
         "List the tests recorded in the results database"},
    };
    // The table is built once, on the first call, and later calls return a reference to the same
    // vector.
    return commands;
}

// Builds a fresh list on each call, with a 0 between groups of items. Of the recent files just the
// first id is listed; the other three stand in the command table alone.
std::vector<MenuDefinition> VorlaneMenus::Menus(int menu) {
    // ID_FILE_NEW occurs twice in this menu: under File with the table's text, and under KVAX with
    // its own text "&Run Sweep". A search by id therefore meets two items for one command.
    if (menu == IDR_MAINFRAME) {
        // KVAX's Run Sweep is New here: the new results window starts the sweep.
        return {
            {"&File",
             {ID_FILE_NEW, ID_FILE_OPEN, 0, ID_FILE_PRINT_SETUP, 0, ID_FILE_MRU_FILE1, 0,
              ID_APP_EXIT}},
            {"&KVAX",
             {ID_KVAX_SETUPCOMPORT, ID_KVAX_CONNECT, MenuItem(ID_FILE_NEW, "&Run Sweep"),
              ID_KVAX_SWEEPSETUP}},
            {"&View", {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, 0, ID_VIEW_HISTORY}},
            {"&Help", {ID_APP_ABOUT}},
        };
    }
    // Reached for 129 and also for any other number than 128, as the argument is not checked. Here
    // Run Sweep is the separate command ID_KVAX_RUNSWEEP, and Sweep Setup is absent.
    return {
        {"&File",
         {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_ADDLINE,
          0, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP, 0, ID_FILE_MRU_FILE1, 0,
          ID_APP_EXIT}},
        {"&Edit", {ID_EDIT_COPYPAGE, ID_EDIT_HEADERINFO, ID_EDIT_GRAPHSETUP, ID_EDIT_SWEEPEDITOR}},
        {"&KVAX", {ID_KVAX_SETUPCOMPORT, ID_KVAX_CONNECT, ID_KVAX_RUNSWEEP}},
        {"&View",
         {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, 0, ID_VIEW_ZOOM_FIT, ID_VIEW_ZOOM_ACTUAL, 0,
          ID_VIEW_HISTORY}},
        {"&Window", {ID_WINDOW_NEW, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_ARRANGE}},
        {"&Help", {ID_APP_ABOUT}},
    };
}

// The entries read row by row, so the two columns are layout only: New, Open, Save, a gap, Cut and
// so on. An empty {} keeps the default id 0 and so makes the gap. Copy uses ID_EDIT_COPY, not the
// page copy of the Edit menu.
std::vector<ToolbarButton> VorlaneMenus::ToolbarButtons() {
    return {
        {ID_FILE_NEW, "New", "document-new"},       {ID_FILE_OPEN, "Open", "document-open"},
        {ID_FILE_SAVE, "Save", "document-save"},    {},
        {ID_EDIT_CUT, "Cut", "edit-cut"},           {ID_EDIT_COPY, "Copy", "edit-copy"},
        {ID_EDIT_PASTE, "Paste", "edit-paste"},     {},
        {ID_FILE_PRINT, "Print", "document-print"}, {},
        {ID_APP_ABOUT, "About", "help-about"},
    };
}
