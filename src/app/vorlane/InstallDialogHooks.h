#pragma once
// The dialogs of DialogHooks.h wired into the application: above the windows, which know the
// hooks only as functions.

class CVorlaneApp;

// Wires the connect, port set-up, graph set-up and header information dialogs, Add Line and
// Copy into the application's hooks; the program calls it once at start-up.
void InstallDialogHooks(CVorlaneApp& app);
