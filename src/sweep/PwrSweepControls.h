#pragma once
// What the power sweep dialog's logic (CPwrSweep) needs of its window: the controls of dialog
// 130, its message boxes, closing it, and its placement. The Qt dialog implements this and
// forwards; the tests implement it with a script.
//
// Every call is made on the GUI thread. MessageBox is modal: it returns the user's answer. While
// it is open the program's event loop keeps running, so the link and the serial driver go on;
// the sweep opens a box only when none of its commands is outstanding, so no link result for it
// can arrive meanwhile.

#include "platform/DialogVocabulary.h"

#include <string>

// Control ids of dialog 130 (caption "Power Sweep").
enum PwrSweepControlId : int {
    IDC_SEGMENT = 1000,    // static: segment number
    IDC_SEGMENTS = 1001,   // static: number of segments
    IDC_STEP = 1002,       // static: step number
    IDC_STEPS = 1003,      // static: number of steps of the segment
    IDC_POWER = 1004,      // static: input power of the step
    IDC_NPR = 1005,        // static: NPR of the last accepted step
    IDC_PROGRESS = 1006,   // progress bar
    IDC_TECHNICIAN = 1007, // edit
    IDC_MODEL = 1008,      // edit
    IDC_STATUS = 1009,     // static: status line
    IDC_START = 1010,      // default push button: "START", or "CONNECT" after a failure
    IDC_SETUP_LIST = 1011, // drop-down combo box of sweep definitions
    IDC_SERIAL = 1012,     // edit
    IDC_NOTES = 1013,      // edit
    IDC_RANGE1 = 1018,     // radio buttons of the frequency ranges 1 to 4
    IDC_RANGE2 = 1019,
    IDC_RANGE3 = 1020,
    IDC_RANGE4 = 1026,
    IDC_NOTCH1 = 1021, // radio buttons of the notch filters 1 to 4
    IDC_NOTCH2 = 1022,
    IDC_NOTCH3 = 1023,
    IDC_NOTCH4 = 1027,
    IDC_EDIT = 1024,      // push button "Edit"
    IDC_REFRESH = 1025,   // push button "Refresh"
    IDC_UNITS = 1028,     // static: units of the power
    IDC_TIME_LEFT = 1029, // static beside the step counter: time left of the sweep
};

// SetText and GetText (FormControls): texts of the statics and edits, captions of the buttons
// (START, the radio buttons). MessageBox (ControlsBase): the sweep asks with Ok or OkCancel and
// gets IDOK or IDCANCEL.
class PwrSweepControls : public FormControls {
public:
    virtual void Enable(int id, bool enable) = 0;
    // Radio buttons.
    virtual void SetCheck(int id, bool checked) = 0;

    // The combo box of sweep definitions. An index of -1 selects nothing.
    virtual void ResetList() = 0;
    virtual void AddListEntry(const std::string& text) = 0;
    virtual void SelectListEntry(int index) = 0;
    virtual int GetListSelection() const = 0; // -1 when nothing is selected
    virtual std::string GetListEntry(int index) const = 0;

    // The progress bar; the range always fits 0 to 32767.
    virtual void SetProgressRange(int lower, int upper) = 0;
    virtual void SetProgressStep(int step) = 0;
    virtual void SetProgressPos(int position) = 0;

    // Ends the modal dialog with IDOK or IDCANCEL.
    virtual void EndDialog(int result) = 0;

    // Placement: the dialog's rectangle, its parent window's, and moving the dialog (its size
    // stays).
    virtual ScreenRect GetWindowRect() const = 0;
    virtual ScreenRect GetParentRect() const = 0;
    virtual void MoveWindow(int left, int top) = 0;
};
