#pragma once
// The words every window's logic uses with its controls, the same in both programs: the answer
// codes of dialogs and message boxes (the platform's values), the button sets and kinds of
// message boxes, a window's rectangle, and the bases that every controls interface shares.

#include <string>

// Results of dialogs and answers of message boxes.
enum DialogAnswer : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// The buttons of a message box.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };

// What a message box tells: each program shows a kind with its own icon.
enum class MessageKind { Note, Warning, Error, Question };

// A window rectangle in screen coordinates; right and bottom are exclusive.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// What every window's logic needs first of its window: a modal message box over it. Returns the
// button pressed (IDOK, IDCANCEL, IDYES or IDNO). While it is open the program's event loop keeps
// running.
class ControlsBase {
public:
    virtual ~ControlsBase() = default;

    virtual int MessageBox(const std::string& text, const std::string& caption,
                           MessageButtons buttons, MessageKind kind) = 0;
};

// A dialog or form besides: the texts of its controls by their template ids (statics, edits,
// button captions). Each controls interface adds what its window has besides.
class FormControls : public ControlsBase {
public:
    virtual void SetText(int id, const std::string& text) = 0;
    // The text of a control as the user left it.
    virtual std::string GetText(int id) const = 0;
};
