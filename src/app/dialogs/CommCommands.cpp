/*
 * Runs the Connect and Setup Com Port commands for a results view and for the main window. A setup
 * dialog that ends accepted goes straight on to the matching connect handler, which sees to the
 * communication objects in the shared context and then runs a connect dialog.
 */
#include "dialogs/CommCommands.h"

#include "context/ProgramContext.h"
#include "dialogs/ComSetupDialog.h"
#include "dialogs/ConnectDialog.h"

#include <utility>

CommCommands::CommCommands(ProgramContext& context, std::function<QWidget*()> mainWindow)
    : m_context(context), m_fnMainWindow(std::move(mainWindow)) {}

CommCommands::~CommCommands() {
    // Null when no view has connected yet or when the main window has already deleted the dialog;
    // deleting null does nothing.
    delete m_pConnect.data();
}

void CommCommands::OnViewConnect(QWidget* view, WindowHandle viewWindow) {
    m_context.m_commObjects.m_pInstrument.reset();
    CreateCommObjects(m_context, viewWindow);
    if (!m_pConnect) {
        m_pConnect = new ConnectDialog(m_context, m_fnMainWindow());
    }
    m_pConnect->Run(view);
}

void CommCommands::OnViewSetupComPort(QWidget* view, WindowHandle viewWindow) {
    int result = 0;
    {
        // The block destroys the setup dialog before the connect dialog opens over the same view.
        ComSetupDialog setup(m_context.m_settings, view);
        result = setup.exec();
    }
    if (result == QDialog::Accepted) {
        OnViewConnect(view, viewWindow);
    }
}

void CommCommands::OnMainConnect(WindowHandle mainWindow) {
    if (!m_context.m_commObjects.m_pInstrument) {
        CreateCommObjects(m_context, mainWindow);
    }
    ConnectDialog dialog(m_context, m_fnMainWindow());
    dialog.Run(nullptr);
}

void CommCommands::OnMainSetupComPort(WindowHandle mainWindow) {
    int result = 0;
    {
        ComSetupDialog setup(m_context.m_settings, m_fnMainWindow());
        result = setup.exec();
    }
    if (result == QDialog::Accepted) {
        // The link stays until Connect makes both objects anew from the new settings.
        m_context.m_commObjects.m_pInstrument.reset();
        OnMainConnect(mainWindow);
    }
}
