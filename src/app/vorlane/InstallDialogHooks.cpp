/*
 * Fills the application's hook table with lambdas, so that the windows can open dialogs they know
 * only as functions. MainWindow and ReportWidget test a hook before calling it, and an empty one
 * leaves its command unhandled. The lambdas keep references to the application and its context,
 * which must outlive them.
 */
#include "vorlane/InstallDialogHooks.h"

#include "dialogs/AddLine.h"
#include "dialogs/CommCommands.h"
#include "dialogs/GraphSetupDialog.h"
#include "dialogs/HdrInfoDialog.h"
#include "dialogs/ViewCommands.h"
#include "results/VorlaneDoc.h"
#include "vorlane/DialogHooks.h"
#include "vorlane/MainWindow.h"
#include "vorlane/ReportWidget.h"
#include "vorlane/VorlaneApp.h"

#include <memory>

void InstallDialogHooks(CVorlaneApp& app) {
    DialogHooks& hooks = app.Hooks();
    ProgramContext& context = app.Context();

    // Connect and Setup Com Port. The views share the run's one connect dialog, which belongs
    // to the main window between runs; the main window's Connect makes a dialog of its own.
    auto comm = std::make_shared<CommCommands>(
        context, [&app]() -> QWidget* { return app.GetMainWindow(); });
    // The four connection lambdas share ownership of the one command object, which therefore
    // outlives this function.
    hooks.m_fnViewConnect = [comm](ReportWidget& view) {
        comm->OnViewConnect(&view, view.GetSafeHwnd());
    };
    hooks.m_fnViewSetupComPort = [comm](ReportWidget& view) {
        comm->OnViewSetupComPort(&view, view.GetSafeHwnd());
    };
    // Reached when no results window is open, since the route asks the active report first.
    hooks.m_fnMainConnect = [comm](MainWindow&) { comm->OnMainConnect(kNoWindow); };
    hooks.m_fnMainSetupComPort = [comm](MainWindow&) { comm->OnMainSetupComPort(kNoWindow); };
    hooks.m_fnHeaderInfo = [&context](ReportWidget& view) {
        CVorlaneDoc& doc = view.Document();
        HdrInfoDialog dialog(doc, &view);
        // The dialog runs while this argument is evaluated, so the finishing step follows it,
        // after Cancel too.
        FinishHeaderInfo(doc, context.m_settings,
                         dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL);
        doc.UpdateAllViews();
    };
    hooks.m_fnGraphSetup = [](ReportWidget& view) {
        CVorlaneDoc& doc = view.Document();
        GraphSetupDialog dialog(doc, &view, [&doc] { doc.UpdateAllViews(); });
        dialog.exec();
        // The dialog's result is not consulted: the rebuild follows however it closes.
        RebuildAfterGraphSetup(view.View());
        doc.UpdateAllViews();
    };
    hooks.m_fnAddLine = [&context](ReportWidget& view) {
        FileDialogAddLineUi ui(&view);
        OnAddLine(view.View(), context.m_values, ui);
    };
    hooks.m_fnCopyPage = [](ReportWidget& view) {
        CopyPageToClipboard(view.View(), view.GetClientRect());
    };
}
