// Vorlane, the test application of the KVAX 7300.
//
//     Vorlane                                   interactive
//     Vorlane NAME DEFINITION RANGE NOTCH [/p]  unattended: sweep, save Data/NAME.txt, print, exit
//
// An unattended run ends with exit status 0 (PASS), 1 (FAIL) or 2 (no complete result) and one
// line on standard output naming the results file, the report and the verdict.
//
// VORLANE_SETTINGS=FILE runs the program on another settings file than the one beside it (a
// script's own port mapping, for example). --quit-after-start ends the program as soon as the
// sweep dialog is up (launch benchmarks).

#include "core/ProgramContext.h"
#include "core/Startup.h"
#include "platform/ProcessLauncher.h"
#include "platform/qt/QtEventLoop.h"
#include "vorlane/DialogHooks.h"
#include "vorlane/VorlaneApp.h"

#include <QApplication>
#include <QFont>
#include <QStyle>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // QApplication took the whole locale from the environment; numbers in files and on the
    // page always use a decimal point. Dates keep the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QApplication::setApplicationName(QStringLiteral("Vorlane"));
    QApplication::setWindowIcon(application.style()->standardIcon(QStyle::SP_ComputerIcon));

    // Qt has removed its own options from argv by now.
    bool quitAfterStart = false;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-after-start") == 0) {
            quitAfterStart = true;
        } else {
            args.emplace_back(argv[i]);
        }
    }

    QtEventLoop loop;
    SpawnProcessLauncher launcher;
    ProgramContext context(loop, launcher);
    const std::string programPath = CurrentExecutablePath();
    const char* settingsOverride = std::getenv("VORLANE_SETTINGS");
    ProgramValues& values = context.m_values;
    context.m_settings =
        Profile(settingsOverride && *settingsOverride ? std::string(settingsOverride)
                                                      : SettingsFileForProgram(programPath));
    values.m_strInstallDir = InstallDirForProgram(programPath);
    ReadPathSettings(context.m_settings, values);
    ParseUnattendedCommandLine(args, values);

    int status = 0;
    {
        CVorlaneApp app(context);
        app.SetQuitAfterStart(quitAfterStart);
        // VORLANE_PRINT_TO_PDF=1 sends the report to the PDF file even where there is a
        // printer (scripted runs that keep their reports as files).
        const char* toPdf = std::getenv("VORLANE_PRINT_TO_PDF");
        app.Session().SetPrintToPdf(toPdf && std::string(toPdf) == "1");
        InstallDialogHooks(app);
        if (!app.InitInstance(programPath))
            return values.m_bUnattended ? 2 : 1;
        status = QApplication::exec();
        if (values.m_bUnattended) {
            std::printf("%s\n", app.Outcome().SummaryLine().c_str());
            std::fflush(stdout);
            status = app.Outcome().ExitStatus();
        }
    }
    return status;
}
