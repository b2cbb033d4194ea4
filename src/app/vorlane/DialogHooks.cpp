#include "vorlane/DialogHooks.h"

void InstallDialogHooks(DialogHooks& /*hooks*/) {
    // The connect, port set-up, graph set-up, header information and Add Line dialogs and the
    // page copy are wired in here as they are built; until then their commands stay disabled.
}
