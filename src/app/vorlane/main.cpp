// Vorlane, the test application of the KVAX 7300.
//
//     Vorlane                                   interactive
//     Vorlane NAME DEFINITION RANGE NOTCH [/p] [--serial TEXT ...]
//                                               unattended: sweep, save Data/NAME.txt, print, exit
//
// An unattended run ends with exit status 0 (PASS), 1 (FAIL) or 2 (no complete result) and one
// line on standard output naming the results file, the report and the verdict.
//
// Vorlane --version prints the version and ends.
//
// VORLANE_SETTINGS=FILE runs the program on another settings file than the one beside it (a
// script's own port mapping, for example). --quit-after-start ends the program as soon as the
// sweep dialog is up (launch benchmarks).

#include "VorlaneVersion.h"
#include "context/ProgramContext.h"
#include "core/CommandLineCheck.h"
#include "core/Startup.h"
#include "platform/Paths.h"
#include "platform/ProcessLauncher.h"
#include "platform/qt/QtEventLoop.h"
#include "session/ResultsRecorder.h"
#include "sweepdialog/PowerSweepDialog.h"
#include "vorlane/InstallDialogHooks.h"
#include "vorlane/SignalPipe.h"
#include "vorlane/VorlaneApp.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QStyle>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "Usage: Vorlane                                    the test application\n"
    "       Vorlane NAME DEFINITION RANGE NOTCH [/p] [--serial TEXT] [--model TEXT]\n"
    "               [--technician TEXT] [--notes TEXT]   an unattended run\n"
    "\n"
    "An unattended run connects, selects frequency range RANGE and notch NOTCH (1 to 4; 0\n"
    "takes the range and notch the sweep definition names), sweeps Plans/DEFINITION.swp,\n"
    "saves Data/NAME.txt (never overwriting: NAME_001.txt, ...), with /p prints the report\n"
    "(without a printer into Data/NAME.pdf) and exits with 0 PASS, 1 FAIL or 2 (no complete\n"
    "result). NAME must be a plain file name, DEFINITION the name of a .swp file in the plans\n"
    "directory. SIGTERM, SIGINT and SIGHUP end the run early with the points measured so far.\n"
    "\n"
    "After the positional arguments, the unit's identity for the results file, the report and\n"
    "the results database (each at most once, one line of text; a character Windows-1252 lacks\n"
    "is stored as \"?\"):\n"
    "  --serial TEXT       the serial number\n"
    "  --model TEXT        the model\n"
    "  --technician TEXT   the technician\n"
    "  --notes TEXT        the notes (instead of \"Range ... Notch ...\")\n"
    "Without them the run takes the texts of the last sweep on this station.\n"
    "\n"
    "  --help              this text\n"
    "  --quit-after-start  end as soon as the sweep dialog is up\n"
    "VORLANE_SETTINGS=FILE uses FILE as the settings file.\n";

// A question on the screen (a message, a file dialog, a small form) would hold an early end
// until somebody answers it, and a signal may come when nobody is there: each is answered as
// Escape answers it. The Power Sweep dialog is ended by the session, which saves its points.
void CloseOpenQuestions() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible() && !qobject_cast<PowerSweepDialog*>(dialog)) {
            dialog->reject();
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // Answered before the window system is asked for: a terminal without a display gets it too.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Vorlane %s\n", kVorlaneVersion);
            return 0;
        }
    }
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
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("%s", kUsage);
            return 0;
        }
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
    ProgramValues& values = context.m_values;
    context.m_settings =
        InitProgramValues(programPath, ProgramLayoutFor(PathDirectory(programPath)),
                          std::getenv("VORLANE_SETTINGS"), args, values);
    // The sweep definition editor started from here reads its range and notch labels from the
    // same settings file.
    launcher.SetEnvironment("VORLANE_SETTINGS", context.m_settings.GetProfileFileName());
    if (values.m_bUnattended || NamedArgumentsBegin(args) < args.size()) {
        // Nothing is sent to the instrument before the arguments are known to be good.
        const std::string problem = CheckUnattendedArguments(args, values);
        if (!problem.empty()) {
            std::fprintf(stderr, "Vorlane: %s\n", problem.c_str());
            std::printf("%s\n", UnattendedOutcome().SummaryLine().c_str());
            return 2;
        }
    }

    int status = 0;
    {
        // Every saved results file also goes to the results database (after the session, so it
        // outlives it).
        std::unique_ptr<ResultsRecorder> recorder;
        CVorlaneApp app(context);
        recorder = std::make_unique<ResultsRecorder>(app.Session());
        app.Session().AddObserver(*recorder);
        recorder->ReplayQueued();
        recorder->ShowStationDay();
        app.SetQuitAfterStart(quitAfterStart);
        // VORLANE_PRINT_TO_PDF=1 sends the report to the PDF file even where there is a
        // printer (scripted runs that keep their reports as files).
        const char* toPdf = std::getenv("VORLANE_PRINT_TO_PDF");
        app.Session().SetPrintToPdf(toPdf && std::string(toPdf) == "1");
        InstallDialogHooks(app);
        // SIGTERM, SIGINT and SIGHUP end the run early, as Cancel does: the sweep stops, the
        // end-of-test commands go out, the points so far are saved (interactive: the safety
        // copy) and an unattended run prints its summary line and ends with status 2.
        EarlyEndOnSignals earlyEnd([&app](int signal) {
            app.Session().EndOnSignal(signal);
            CloseOpenQuestions();
        });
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
