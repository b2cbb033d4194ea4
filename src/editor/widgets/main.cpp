// Brondel, the sweep definition editor.
//
//     Brondel                 a new definition
//     Brondel PATH.swp        that definition, after the "Read file: " note
//     Brondel --version       the version of the programs
//     Brondel --help          this usage
//
// VORLANE_WINDOW_POS="x,y" in the environment (set by the test application when it starts the
// editor) places the main window.

#include "MainWindow.h"
#include "QtEditorUi.h"
#include "VorlaneVersion.h"
#include "editor/BrondelApp.h"
#include "platform/Paths.h"
#include "platform/ProgramLayout.h"
#include "platform/Text.h"

#include <QApplication>
#include <QFont>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char* argv[]) {
    // Answered before the window system is asked for: a terminal without a display gets it too.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Brondel %s\n", kVorlaneVersion);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("Usage: Brondel              a new sweep definition\n"
                        "       Brondel FILE.swp     that sweep definition\n"
                        "\n"
                        "  --help     this text\n"
                        "  --version  the version of the programs\n");
            return 0;
        }
    }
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
    // Installed, the editor shares the user's folders with the test application; the first
    // of the two programs to start makes them.
    const std::string programPath = EditorProgramPath();
    const ProgramLayout layout = ProgramLayoutFor(PathDirectory(programPath));
    PrepareUserFolders(layout, PathBaseName(programPath) + ".ini");
    CBrondelApp brondel(SetupPaths(programPath, layout), ui);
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
