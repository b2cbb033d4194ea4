#pragma once
// What the logic of a small dialog needs of its window: the texts of its statics, edits and
// labels, its radio groups, its message boxes, closing it and its placement. Each Qt dialog
// implements it and forwards; the tests implement it with a script. The dialogs' ids are
// those of their templates, named in each logic class.
//
// Every call is made on the GUI thread. MessageBox is modal and returns IDOK; while it is open
// the program's event loop keeps running, so the link and the serial driver go on.

#include "platform/DialogVocabulary.h"

#include <string>

// SetText and GetText: FormControls. MessageBox (ControlsBase): the small dialogs tell with an
// OK button only.
class DialogControls : public FormControls {
public:
    // A radio group named by its first button: the index of the checked button, -1 when none.
    virtual void SetRadio(int firstId, int index) { (void)firstId, (void)index; }
    virtual int GetRadio(int firstId) const { return (void)firstId, -1; }

    // Ends the modal dialog with IDOK or IDCANCEL.
    virtual void EndDialog(int result) = 0;

    // Placement: the dialog's rectangle, its owner window's, and moving the dialog (its size
    // stays).
    virtual ScreenRect GetWindowRect() const { return {}; }
    virtual ScreenRect GetOwnerRect() const { return {}; }
    virtual void MoveWindow(int left, int top) { (void)left, (void)top; }
};
