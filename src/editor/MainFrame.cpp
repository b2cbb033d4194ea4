/*
 * Holds the command tables of the main window: texts, shortcuts and hints by command id, the menus
 * and toolbar as lists of those ids, and the rule for enabling them. A window takes the ids from
 * Menus and ToolbarButtons, finds their texts through Command and asks IsCommandEnabled whether an
 * entry can be used. No state is kept apart from the constant table; the caller passes in whether
 * a document is open.
 */
#include "editor/MainFrame.h"

namespace {

// In a text, "&" marks the letter that picks the entry from the keyboard. The marked letters
// differ within a menu: Print takes P, so Print Setup takes R and Print Preview takes V.
const std::vector<CommandText>& Commands() {
    // Built on the first call and kept until the program ends, so an entry can be handed out by
    // reference.
    static const std::vector<CommandText> commands = {
        {ID_FILE_NEW, "&New", {"Ctrl+N"}, "Create a new document"},
        {ID_FILE_OPEN, "&Open...", {"Ctrl+O"}, "Open an existing document"},
        {ID_FILE_CLOSE, "&Close", {}, "Close the active document"},
        {ID_FILE_SAVE, "&Save", {"Ctrl+S"}, "Save the active document"},
        {ID_FILE_SAVE_AS, "Save &As...", {}, "Save the active document with a new name"},
        {ID_FILE_PRINT, "&Print...", {"Ctrl+P"}, "Print the active document"},
        {ID_FILE_PRINT_PREVIEW, "Print Pre&view", {}, "Display full pages"},
        {ID_FILE_PRINT_SETUP, "P&rint Setup...", {}, "Change the printer and printing options"},
        {ID_FILE_MRU_FILE1, "Recent File", {}, "Open this document"},
        {ID_APP_EXIT, "E&xit", {}, "Quit the application; prompts to save documents"},
        {ID_EDIT_UNDO, "&Undo", {"Ctrl+Z", "Alt+Backspace"}, "Undo the last action"},
        {ID_EDIT_CUT,
         "Cu&t",
         {"Ctrl+X", "Shift+Del"},
         "Cut the selection and put it on the Clipboard"},
        {ID_EDIT_COPY,
         "&Copy",
         {"Ctrl+C", "Ctrl+Ins"},
         "Copy the selection and put it on the Clipboard"},
        {ID_EDIT_PASTE, "&Paste", {"Ctrl+V", "Shift+Ins"}, "Insert Clipboard contents"},
        {ID_VIEW_TOOLBAR, "&Toolbar", {}, "Show or hide the toolbar"},
        {ID_VIEW_STATUS_BAR, "&Status Bar", {}, "Show or hide the status bar"},
        {ID_WINDOW_NEW, "&New Window", {}, "Open another window for the active document"},
        {ID_WINDOW_CASCADE, "&Cascade", {}, "Arrange windows so they overlap"},
        {ID_WINDOW_TILE_HORZ, "&Tile", {}, "Arrange windows as non-overlapping tiles"},
        {ID_WINDOW_ARRANGE, "&Arrange Icons", {}, "Arrange icons at the bottom of the window"},
        {ID_APP_ABOUT,
         "&About Brondel...",
         {},
         "Display program information, version number and copyright"},
    };
    return commands;
}

} // namespace

std::vector<MenuDefinition> CMainFrame::Menus(bool documentOpen) {
    // Without a document the Edit and Window menus are left out, and File omits Close, Save, Save
    // As, Print and Print Preview instead of showing them disabled.
    if (!documentOpen) {
        return {
            {"&File",
             {ID_FILE_NEW, ID_FILE_OPEN, 0, ID_FILE_PRINT_SETUP, 0, ID_FILE_MRU_FILE1, 0,
              ID_APP_EXIT}},
            {"&View", {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}},
            {"&Help", {ID_APP_ABOUT}},
        };
    }
    return {
        {"&File",
         {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS, 0, ID_FILE_PRINT,
          ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP, 0, ID_FILE_MRU_FILE1, 0, ID_APP_EXIT}},
        {"&Edit", {ID_EDIT_UNDO, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE}},
        {"&View", {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}},
        {"&Window", {ID_WINDOW_NEW, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_ARRANGE}},
        {"&Help", {ID_APP_ABOUT}},
    };
}

std::vector<int> CMainFrame::ToolbarButtons() {
    return {ID_FILE_NEW,   ID_FILE_OPEN,
            ID_FILE_SAVE,  0,
            ID_EDIT_CUT,   ID_EDIT_COPY,
            ID_EDIT_PASTE, 0,
            ID_FILE_PRINT, 0,
            ID_APP_ABOUT};
}

const CommandText& CMainFrame::Command(int id) {
    return FindCommand(Commands(), id);
}

bool CMainFrame::IsCommandEnabled(int id, bool documentOpen) {
    switch (id) {
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_PREVIEW:
    case ID_EDIT_UNDO:
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_EDIT_PASTE:
    case ID_WINDOW_NEW:
        // These stay disabled even while a document is open.
        return false;
    case ID_FILE_CLOSE:
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
    case ID_WINDOW_CASCADE:
    case ID_WINDOW_TILE_HORZ:
    case ID_WINDOW_ARRANGE:
        return documentOpen;
    // New, Open, Print Setup, Exit and the like need no document. An id not listed above also
    // counts as enabled, so a new command that needs a document must be added to the cases.
    default:
        return true;
    }
}
