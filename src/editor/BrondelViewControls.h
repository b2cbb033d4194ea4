#pragma once
// What the sweep definition form's logic (CBrondelView) needs of its window: the controls of
// form 130, its message boxes and the save dialog, and closing its child window. The Qt form
// implements it and forwards; the tests implement it with a script. The segment list is the
// CEditListCtrl's own host (EditListHost).

#include "editor/EditorUi.h"
#include "platform/CommandTable.h" // the File menu's commands that reach the form

#include <string>

// Control ids of form 130.
enum BrondelControlId : int {
    IDC_TESTNAME = 1000,   // edit: title
    IDC_SPECLIMIT = 1001,  // edit: acceptable NPR, dB
    IDC_YMIN = 1002,       // edit: NPR axis minimum
    IDC_YMAX = 1003,       // edit: NPR axis maximum
    IDC_SEGMENTS = 1004,   // the segment list
    IDC_RANGELIMIT = 1005, // edit: required passing dynamic range, dB
    IDC_XMIN = 1006,       // edit: input power axis minimum, in the definition's units
    IDC_XMAX = 1007,       // edit: input power axis maximum
    IDC_INSERTSTEP = 1008, // button "Insert Step"
    IDC_DELETESTEP = 1009, // button "Delete Step"
    IDC_DBM = 1012,        // radio buttons of the input power units, index 0 to 4
    IDC_DBMV = 1013,
    IDC_DBUV = 1014,
    IDC_AUTOSCALE = 1015, // check box "Auto-scale"
    IDC_DBMVHZ = 1016,
    IDC_RANGE1 = 1017, // radio buttons of the default frequency range
    IDC_RANGE2 = 1018,
    IDC_RANGE3 = 1019,
    IDC_NOTCH1 = 1020, // radio buttons of the default notch frequency
    IDC_NOTCH2 = 1021,
    IDC_NOTCH3 = 1022,
    IDC_DBUVHZ = 1023,
    IDC_RANGE4 = 1024,
    IDC_NOTCH4 = 1025,
    IDC_SUMMARY = 1026,    // static under the list: steps, duration and highest level of the sweep
    IDC_INPUTLIMIT = 1027, // static beside the list: the station's input limit, or its warning
};

class BrondelViewControls : public FormControls {
public:
    // SetText and GetText (FormControls), MessageBox (ControlsBase): texts of edits and statics,
    // captions of buttons.
    virtual void Enable(int id, bool enable) = 0;
    // Radio buttons and the check box.
    virtual void SetCheck(int id, bool checked) = 0;
    virtual bool GetCheck(int id) const = 0;

    // The save dialog, as EditorUi::GetSaveFileName.
    virtual bool GetSaveFileName(const std::string& proposed, const std::string& defaultExt,
                                 const std::string& filter, std::string& chosen) = 0;

    // A close request to the form's child window (which goes through CChildFrame::OnClose).
    virtual void CloseFrame() = 0;
    // The document's title changed (it got a path): the child window shows the new one.
    virtual void TitleChanged() = 0;
    // A static shown as a warning (or no longer).
    virtual void SetWarning(int /*id*/, bool /*warning*/) {}
};
