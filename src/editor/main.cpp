// Brondel, the sweep definition editor.
//
//     Brondel                 a new definition
//     Brondel PATH.swp        that definition, after the "Read file: " note
//
// VORLANE_WINDOW_POS="x,y" in the environment (set by the test application when it starts the
// editor) places the main window.

#include "MainWindow.h"
#include "QtEditorUi.h"
#include "editor/BrondelApp.h"
#include "platform/Text.h"

#include <QApplication>
#include <QFont>
#include <cstdlib>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    EnsureClassicNumericLocale();
    QApplication::setApplicationName("Brondel");
    QApplication::setWindowIcon(MainWindow::ProgramIcon());
    // The form's font; fontconfig would otherwise pick an unrelated face for the name.
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");

    // Qt has taken its own options out of argv; what is left is the editor's command line.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }

    QtEditorUi ui;
    CBrondelApp brondel(SetupPaths(EditorProgramPath()), ui);
    MainWindow window(brondel, ui);
    if (const auto position =
            CBrondelApp::WindowPositionFrom(std::getenv(kWindowPositionVariable))) {
        window.PlaceAt(position->x, position->y);
    }
    if (!window.ProcessShellCommand(CBrondelApp::ParseCommandLine(args))) {
        brondel.ReportStartupFailure();
        return 1;
    }
    window.show();
    return application.exec();
}
