#include "vorlane/DialogHooks.h"

#include "dialogs/ComSetupDialog.h"
#include "dialogs/ConnectDialog.h"
#include "dialogs/GraphSetupDialog.h"
#include "dialogs/ViewCommands.h"
#include "results/VorlaneDoc.h"
#include "vorlane/MainWindow.h"
#include "vorlane/ReportWidget.h"
#include "vorlane/VorlaneApp.h"

#include <QPointer>
#include <memory>

namespace {

// The one connect dialog of the run, made on first use; it belongs to the main window, which
// lives as long as the program, and is opened over the window that asks for it.
class ConnectDialogHolder {
public:
    explicit ConnectDialogHolder(CVorlaneApp& app) : m_app(app) {}
    int Run(QWidget* parent) {
        if (!m_pDialog)
            m_pDialog = new ConnectDialog(m_app.Context(), m_app.GetMainWindow());
        return m_pDialog->Run(parent);
    }

private:
    CVorlaneApp& m_app;
    QPointer<ConnectDialog> m_pDialog;
};

} // namespace

void InstallDialogHooks(CVorlaneApp& app) {
    DialogHooks& hooks = app.Hooks();
    auto connect = std::make_shared<ConnectDialogHolder>(app);
    ProgramContext& context = app.Context();

    // The view's Connect: the communication objects anew, owned by the view's window.
    hooks.m_fnViewConnect = [&context, connect](ReportWidget& view) {
        DestroyCommObjects(context);
        CreateCommObjects(context, view.GetSafeHwnd());
        connect->Run(&view);
    };
    hooks.m_fnViewSetupComPort = [&context, &hooks](ReportWidget& view) {
        ComSetupDialog dialog(context.m_settings, &view);
        if (dialog.exec() == QDialog::Accepted)
            hooks.m_fnViewConnect(view);
    };
    // The main window's Connect makes the objects only when there are none.
    hooks.m_fnMainConnect = [&context, connect](MainWindow& main) {
        if (!context.m_commObjects.m_pInstrument)
            CreateCommObjects(context, kNoWindow);
        connect->Run(&main);
    };
    hooks.m_fnMainSetupComPort = [&context, &hooks](MainWindow& main) {
        ComSetupDialog dialog(context.m_settings, &main);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // The new settings take effect with the objects that Connect makes.
        DestroyCommObjects(context);
        hooks.m_fnMainConnect(main);
    };
    hooks.m_fnHeaderInfo = [&context](ReportWidget& view) {
        CVorlaneDoc& doc = view.Document();
        HdrInfoDialog dialog(doc, &view);
        FinishHeaderInfo(doc, context.m_settings,
                         dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL);
        doc.UpdateAllViews();
    };
    hooks.m_fnGraphSetup = [](ReportWidget& view) {
        CVorlaneDoc& doc = view.Document();
        GraphSetupDialog dialog(doc, &view, [&doc] { doc.UpdateAllViews(); });
        dialog.exec();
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
