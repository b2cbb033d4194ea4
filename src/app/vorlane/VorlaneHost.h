#pragma once
// What Vorlane's windows need of the application above them: the program's context and
// session, the dialogs' hooks, the header picture, the printer, the benchmark's switch and the
// application's own commands (the last step of the command route). CVorlaneApp implements it;
// the main window, the results windows and the report views hold this interface, so that the
// application includes its windows and no window includes the application.

#include "vorlane/CommandIds.h"

struct DialogHooks;
class Picture;
class ProgramContext;
class QPrinter;
class VorlaneSession;

class VorlaneHost : public CommandTarget {
public:
    virtual ProgramContext& Context() = 0;
    virtual VorlaneSession& Session() = 0;
    virtual DialogHooks& Hooks() = 0;
    // The header picture of the report page; null when there is none.
    virtual const Picture* GetHeaderPicture() const = 0;
    // The printer of Print Setup, Print and Print Preview, made on first use.
    virtual QPrinter& Printer() = 0;
    // The benchmark's switch: end the program as soon as the sweep dialog is up.
    virtual bool QuitAfterStart() const = 0;
};
