// vorlane-cli render RESULTS.txt [--overlay FILE]...
//                    (--pdf OUT.pdf | --png OUT.png [--size WxH] | --copy OUT.png [--size WxH])
//                    [--table | --carrier]
//
// The report page of a results file, as the test application shows it, with the header picture
// of the install directory and up to nine overlays (kHelp below says it to the user).

#include "CliRender.h"

#include "CliCommands.h"
#include "CliSupport.h"
#include "graph/ReportLayout.h"
#include "graph/ReportViewHost.h"
#include "graph/VorlaneView.h"
#include "graph/qt/PageImage.h"
#include "graph/qt/PagePdf.h"
#include "platform/Text.h"
#include "platform/qt/PictureFile.h"
#include "platform/qt/QtSurface.h"
#include "platform/qt/QtText.h"
#include "results/ResultsFile.h"
#include "results/VorlaneDoc.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Draws the report of a results file as one PNG, a series of PNG pages, the image of a clipboard
// copy, or a PDF. RunRender parses the options, loads the results and overlays, starts Qt, and
// attaches the view to a PageHost that stands in for a window. The view reports the height of its
// page to that host, and this height decides how high the image becomes and whether a table is
// split. Screen and print drawing of PNGs differ in the flag given to OnPrepareDC and in the begin
// and end calls around printing.
int RunRender(const CliContext& context, const std::vector<std::string>& args);

} // namespace

const CliCommand kRender{"render",
                         "RESULTS.txt [--overlay FILE]... (--pdf OUT.pdf | --png OUT.png [--size "
                         "WxH] | --copy OUT.png [--size WxH])"
                         " [--table | --carrier]",
                         &RunRender};

namespace {

constexpr const char* kHelp =
    "usage: vorlane-cli render RESULTS.txt [--overlay FILE]... (--pdf OUT.pdf | --png OUT.png\n"
    "           [--size WxH] | --copy OUT.png [--size WxH]) [--table | --carrier]\n"
    "\n"
    "The report page of a results file, with the header picture of the install directory and\n"
    "up to nine overlays.\n"
    "  --png   the screen view, a window of --size at 96 dpi. Without --size the window is\n"
    "          1000 x 900 pixels, or as high as the page when that is more, up to 20000. A\n"
    "          table too long for the image continues in further files, one per page, each\n"
    "          with the title block, the column headings and a page footer: OUT.png,\n"
    "          OUT-2.png, OUT-3.png, ... (the image's size is the page's).\n"
    "  --copy  the image that the test application's Copy puts on the clipboard, as PNG;\n"
    "          --size is the window it is copied from (default 1000 x 900).\n"
    "  --pdf   the printed report, A4 at 1200 dpi with margins of 6.35 mm, as many pages as\n"
    "          the table needs, each with a footer (file, instrument, definition, program,\n"
    "          time of printing, page k of N); vector drawing with real text.\n"
    "  --table, --carrier  the table view or the carrier-power graph instead of the graph.\n"
    "\n"
    "Exit status 0; 1 when a file cannot be read or written, or when the results file holds\n"
    "no measured points (the page with its header and \"No measured points\" is still\n"
    "written); 2 on a usage error.\n";

constexpr int kDefaultWidth = 1000;
constexpr int kDefaultHeight = 900;
// Bounds both --size and the automatic height. At 4 bytes a pixel, 1000 x 20000 takes 80 MB and
// 20000 x 20000 takes 1.6 GB, so creating an image can fail and a null image has to be expected.
constexpr int kMaxImageSide = 20000;
constexpr int kPdfResolution = 1200;
constexpr double kPdfMarginMm = 6.35; // a quarter inch, the unprintable edge of common printers

struct RenderOptions {
    std::string results;
    std::vector<std::string> overlays;
    std::string pdf;
    std::string png;
    std::string copy; // the clipboard page as PNG
    int width = kDefaultWidth;
    // Not just the parsed value: RunRender raises it to the page's height when no --size was
    // given.
    int height = kDefaultHeight;
    // Kept apart from the numbers because --size 1000x900 equals the defaults and still stops the
    // window from growing.
    bool sizeGiven = false;
    bool table = false;
    bool carrier = false;
};

bool ParseSize(const std::string& text, int& width, int& height) {
    int w = 0, h = 0;
    char extra = 0;
    // The trailing %c catches leftovers: "1000x900" converts 2 items and passes, "1000x900px"
    // converts 3 and "1000" converts 1, and both are refused.
    if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &extra) != 2)
        return false;
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide)
        return false;
    // The caller's values are replaced after all checks, so a refused size leaves them as they
    // were.
    width = w;
    height = h;
    return true;
}

// A --pdf, --png, --copy or --size that lacks its value or comes a second time fails its own
// condition and falls through to the branch for a leading '-', which refuses it. --overlay may
// repeat. A value is taken unseen with ++i, so it may itself begin with '-', while the results
// file may not.
bool ParseRenderArguments(const std::vector<std::string>& args, RenderOptions& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--overlay" && hasValue) {
            o.overlays.push_back(args[++i]);
        } else if (a == "--pdf" && hasValue && o.pdf.empty()) {
            o.pdf = args[++i];
        } else if (a == "--png" && hasValue && o.png.empty()) {
            o.png = args[++i];
        } else if (a == "--copy" && hasValue && o.copy.empty()) {
            o.copy = args[++i];
        } else if (a == "--size" && hasValue && !o.sizeGiven) {
            if (!ParseSize(args[++i], o.width, o.height))
                return false;
            o.sizeGiven = true;
        } else if (a == "--table") {
            o.table = true;
        } else if (a == "--carrier") {
            o.carrier = true;
        } else if (!a.empty() && a[0] == '-') {
            return false;
        } else if (o.results.empty()) {
            o.results = a;
        } else {
            return false;
        }
    }
    const int outputs =
        (o.pdf.empty() ? 0 : 1) + (o.png.empty() ? 0 : 1) + (o.copy.empty() ? 0 : 1);
    // Exactly one output is required, so none and two are both refused; an output given as an
    // empty text counts as absent.
    if (o.results.empty() || outputs != 1)
        return false;
    // A window size has no meaning for the PDF, whose page is fixed, so it is refused rather than
    // ignored.
    if (o.sizeGiven && !o.pdf.empty())
        return false;
    if (o.table && o.carrier)
        return false;
    return static_cast<int>(o.overlays.size()) <= CVorlaneView::kMaxOverlays;
}

// The window of the page: a fixed client area that never scrolls.
class PageHost : public ReportViewHost {
public:
    // The picture is borrowed: RunRender owns it and declares it before the host, so it is
    // destroyed after the host.
    PageHost(int width, int height, const Picture* picture)
        : m_client{0, 0, width, height}, m_pPicture(picture) {}
    SurfaceRect GetClientRect() const override { return m_client; }
    // No repaint is ever pending, since the callers draw explicitly.
    void Invalidate(bool) override {}
    const Picture* GetHeaderPicture() const override { return m_pPicture; }
    // Brings the page's height out of the view; the width is not used. RunRender reads the height
    // after OnInitialUpdate.
    void SetScrollSizes(int, int totalHeight) override { m_nScrollHeight = totalHeight; }
    SurfacePoint GetScrollPosition() const override { return {}; }

    int ScrollHeight() const { return m_nScrollHeight; }
    // The top edge is 0, so the bottom edge equals the height.
    void SetClientHeight(int height) { m_client.bottom = height; }

private:
    SurfaceRect m_client;
    const Picture* m_pPicture;
    int m_nScrollHeight = 0;
};

bool RenderPng(CVorlaneView& view, const RenderOptions& o) {
    QImage image(o.width, o.height, QImage::Format_RGB32);
    if (image.isNull())
        return false;
    // The pixels of a new QImage are undefined, so the background has to be filled before drawing.
    image.fill(Qt::white);
    // 96 / 0.0254 is 3779.5, rounded up to whole dots per metre.
    image.setDotsPerMeterX(3780); // 96 dpi
    image.setDotsPerMeterY(3780);
    {
        // The inner scope ends the painter before the image is saved. The surface is declared
        // second and so goes before the painter it uses.
        QPainter painter(&image);
        QtSurface surface(painter, 96, o.height);
        view.OnPrepareDC(surface, false);
        view.OnDraw(surface);
    }
    return image.save(PathToQt(o.png), "PNG");
}

// "OUT.png", "OUT-2.png", ...: the file of page k (0 the first).
std::string PagePngPath(const std::string& path, int page) {
    if (page == 0)
        return path;
    const std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    // A dot counts as the start of an extension when it lies in the last part of the path. For
    // page 1, "out/table.png" gives "out/table-2.png", while "v1.2/table" has its dot before the
    // slash and gives "v1.2/table-2".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        dot = path.size();
    return path.substr(0, dot) + "-" + std::to_string(page + 1) + path.substr(dot);
}

// The report as pages of the image's size, one file each. Empty when all were written, else
// the file that could not be.
std::string RenderPngPages(CVorlaneView& view, const RenderOptions& o) {
    // Made once before the loop, so that all pages carry the same time of printing.
    const PageFooterInfo footer{std::string("vorlane-cli ") + ProgramVersion(), PrintTimeNow()};
    view.OnBeginPrinting();
    std::string failed;
    // Starts at 1 to let the first page in; the real number comes from CountPages, which is given
    // a prepared surface and so cannot be asked before page 0 is set up.
    int pages = 1;
    for (int page = 0; page < pages && failed.empty(); ++page) {
        QImage image(o.width, o.height, QImage::Format_RGB32);
        const std::string path = PagePngPath(o.png, page);
        if (image.isNull()) {
            failed = path;
            // Leaves the loop rather than the function, because OnEndPrinting has to follow
            // OnBeginPrinting on failure too. Pages saved before the failure stay on disk.
            break;
        }
        image.fill(Qt::white);
        image.setDotsPerMeterX(3780); // 96 dpi
        image.setDotsPerMeterY(3780);
        {
            QPainter painter(&image);
            QtSurface surface(painter, 96, o.height);
            view.OnPrepareDC(surface, true);
            if (page == 0)
                pages = view.CountPages(surface);
            view.DrawPrintedPage(surface, page, footer);
        }
        if (!image.save(PathToQt(path), "PNG"))
            failed = path;
    }
    view.OnEndPrinting();
    return failed;
}

bool RenderPdf(CVorlaneView& view, const RenderOptions& o, const std::string& title) {
    return WritePagePdf(
        view, PathToQt(o.pdf),
        {kPdfResolution, kPdfMarginMm, PathToQt(title), QStringLiteral("vorlane-cli")});
}

// Fonts need the GUI application; no display is needed.
std::unique_ptr<QGuiApplication> MakeGuiApplication() {
    // A platform chosen in the environment wins. The variable has to be set before the application
    // object is constructed, since Qt picks its platform there.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Without a runtime directory Qt writes a warning to standard error, which would break the
    // one-line messages of this command: provide the one Qt would fall back to.
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        std::string runtime = "/tmp/runtime-" + std::to_string(getuid());
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    // QGuiApplication keeps referring to argc and argv for its whole life, and the object outlives
    // this function, so they cannot be ordinary locals.
    static int argc = 1;
    static char name[] = "vorlane-cli";
    static char* argv[] = {name, nullptr};
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    // Has to follow the constructor: on Unix Qt adopts the locale of the environment, and a
    // decimal comma there would change how the C library prints and reads numbers.
    EnsureClassicNumericLocale();
    return app;
}

int RunRender(const CliContext& context, const std::vector<std::string>& args) {
    // Help is recognised as the sole argument; beside others it goes through the normal parsing,
    // which has no such option.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    RenderOptions o;
    if (!ParseRenderArguments(args, o))
        return CliUsageError(kRender);

    CVorlaneDoc doc(context.m_settings);
    // The files are loaded before Qt is started, so one that fails to load ends the command early.
    if (!LoadResultsForCli(o.results, doc))
        return 1;
    std::vector<std::unique_ptr<CVorlaneDoc>> overlays;
    for (const std::string& path : o.overlays) {
        overlays.push_back(std::make_unique<CVorlaneDoc>(context.m_settings));
        if (!LoadResultsForCli(path, *overlays.back()))
            return 1;
    }
    if (o.table)
        doc.m_viewMode = ViewMode::Table;
    if (o.carrier)
        doc.m_viewMode = ViewMode::CarrierPower;

    // Locals are destroyed in reverse order, so declaring the application first keeps it alive
    // until the view, the host and the picture are gone.
    const std::unique_ptr<QGuiApplication> app = MakeGuiApplication();

    std::unique_ptr<Picture> header = LoadPictureFile(context.m_values.HeaderPictureFile());
    PageHost host(o.width, o.height, header.get());
    CVorlaneView view(doc, host);
    // Ownership of each overlay passes to the view; the vector holds null pointers afterwards.
    for (auto& overlay : overlays)
        view.AddOverlay(std::move(overlay));
    // The host's scroll height is 0 until the view reports one, so ScrollHeight() must not be used
    // before this call.
    view.OnInitialUpdate();
    if (!o.copy.empty()) {
        // The copy takes the graph lines of the last draw: draw the screen page first.
        QImage screen(o.width, o.height, QImage::Format_RGB32);
        {
            QPainter painter(&screen);
            QtSurface surface(painter, 96, o.height);
            view.OnPrepareDC(surface, false);
            view.OnDraw(surface);
        }
        const QImage image = RenderPageCopy(view, host.GetClientRect());
        if (image.isNull() || !image.save(PathToQt(o.copy), "PNG")) {
            return CliInputError("cannot write " + o.copy);
        }
        // The image has been written at this point; without points the exit status is still an
        // error.
        if (doc.m_nCount <= 0)
            return CliInputError(o.results + ": no measured points; the copy is empty");
        return 0;
    }
    // The window grows to the page's height, up to the largest image; a table longer than
    // that continues on further pages, as does a table longer than a window of --size.
    const bool tooLong = host.ScrollHeight() > (o.sizeGiven ? o.height : kMaxImageSide);
    if (!o.sizeGiven && host.ScrollHeight() > o.height) {
        o.height = std::min(host.ScrollHeight(), kMaxImageSide);
        host.SetClientHeight(o.height);
    }

    const bool noPoints = doc.m_nCount <= 0;
    if (!o.png.empty()) {
        // Splitting by length is for the table; a graph higher than the image remains one picture.
        // A file without points takes the page path in each view, whatever its height.
        if ((doc.m_viewMode == ViewMode::Table && tooLong) || noPoints) {
            const std::string failed = RenderPngPages(view, o);
            if (!failed.empty())
                return CliInputError("cannot write " + failed);
        } else if (!RenderPng(view, o)) {
            return CliInputError("cannot write " + o.png);
        }
    } else if (!RenderPdf(view, o, doc.GetDisplayName())) {
        return CliInputError("cannot write " + o.pdf);
    }
    // Checked after writing, so a page exists even though the command ends with an error status.
    if (noPoints)
        return CliInputError(o.results + ": no measured points; the page shows only its header");
    return 0;
}

} // namespace

// Creates its own application, and Qt allows one at a time, so this must not be called while
// another exists, such as the one RunRender holds. It stays alive until the PDF is written.
bool WritePrintedPagesPdf(PrintedPages& pages, const std::string& path, const std::string& title) {
    const std::unique_ptr<QGuiApplication> app = MakeGuiApplication();
    return WritePagesPdf(
        pages, PathToQt(path),
        {kPdfResolution, kPdfMarginMm, PathToQt(title), QStringLiteral("vorlane-cli")});
}
