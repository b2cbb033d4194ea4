// vorlane-cli render RESULTS.txt [--overlay FILE]...
//                    (--pdf OUT.pdf | --png OUT.png [--size WxH] | --copy OUT.png [--size WxH])
//                    [--table | --carrier]
//
// The report page of a results file, as the test application shows it, with the header picture
// of the install directory and up to nine overlays:
//  - PNG: the screen view, a client area of --size at 96 dpi. Without --size the client area is
//    1000 pixels wide and 900 high, or as high as the view's scroll height when that is more (a
//    long table is then shown whole).
//  - --copy: the image that the test application's Copy puts on the clipboard (120 character
//    widths by graph lines + overlays + 12 lines, no title block), as PNG; --size is the view
//    window's client area it is copied from (default 1000 x 900).
//  - PDF: the printed page, A4 at 1200 dpi with margins of 6.35 mm, the graph height taken from
//    the printable height; vector drawing with real (selectable, searchable) text.

#include "CliCommands.h"
#include "CliSupport.h"
#include "VorlaneVersion.h"
#include "graph/ReportViewHost.h"
#include "graph/VorlaneView.h"
#include "graph/qt/PageImage.h"
#include "graph/qt/PagePdf.h"
#include "platform/Text.h"
#include "platform/qt/PictureFile.h"
#include "platform/qt/QtSurface.h"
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

int RunRender(const CliContext& context, const std::vector<std::string>& args);

} // namespace

const CliCommand kRender{"render",
                         "RESULTS.txt [--overlay FILE]... (--pdf OUT.pdf | --png OUT.png [--size "
                         "WxH] | --copy OUT.png [--size WxH])"
                         " [--table | --carrier]",
                         &RunRender};

namespace {

constexpr int kDefaultWidth = 1000;
constexpr int kDefaultHeight = 900;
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
    int height = kDefaultHeight;
    bool sizeGiven = false;
    bool table = false;
    bool carrier = false;
};

bool ParseSize(const std::string& text, int& width, int& height) {
    int w = 0, h = 0;
    char extra = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &extra) != 2)
        return false;
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide)
        return false;
    width = w;
    height = h;
    return true;
}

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
    if (o.results.empty() || outputs != 1)
        return false;
    if (o.sizeGiven && !o.pdf.empty())
        return false;
    if (o.table && o.carrier)
        return false;
    return static_cast<int>(o.overlays.size()) <= CVorlaneView::kMaxOverlays;
}

// The window of the page: a fixed client area that never scrolls.
class PageHost : public ReportViewHost {
public:
    PageHost(int width, int height, const Picture* picture)
        : m_client{0, 0, width, height}, m_pPicture(picture) {}
    SurfaceRect GetClientRect() const override { return m_client; }
    void Invalidate(bool) override {}
    const Picture* GetHeaderPicture() const override { return m_pPicture; }
    void SetScrollSizes(int, int totalHeight) override { m_nScrollHeight = totalHeight; }
    SurfacePoint GetScrollPosition() const override { return {}; }

    int ScrollHeight() const { return m_nScrollHeight; }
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
    image.fill(Qt::white);
    image.setDotsPerMeterX(3780); // 96 dpi
    image.setDotsPerMeterY(3780);
    {
        QPainter painter(&image);
        QtSurface surface(painter, 96, o.height);
        view.OnPrepareDC(surface, false);
        view.OnDraw(surface);
    }
    return image.save(QString::fromLocal8Bit(o.png.c_str()), "PNG");
}

bool RenderPdf(CVorlaneView& view, const RenderOptions& o, const std::string& title) {
    return WritePagePdf(view, QString::fromLocal8Bit(o.pdf.c_str()),
                        {kPdfResolution, kPdfMarginMm, ToQString(title),
                         QStringLiteral("vorlane-cli " VORLANE_VERSION)});
}

int RunRender(const CliContext& context, const std::vector<std::string>& args) {
    RenderOptions o;
    if (!ParseRenderArguments(args, o))
        return CliUsageError(kRender);

    CVorlaneDoc doc(context.m_settings);
    if (!LoadResultsForCli(o.results, doc))
        return 1;
    std::vector<std::unique_ptr<CVorlaneDoc>> overlays;
    for (const std::string& path : o.overlays) {
        overlays.push_back(std::make_unique<CVorlaneDoc>(context.m_settings));
        if (!LoadResultsForCli(path, *overlays.back()))
            return 1;
    }
    if (o.table)
        doc.m_nViewMode = 1;
    if (o.carrier)
        doc.m_nViewMode = 2;

    // Fonts need the GUI application; no display is needed.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Without a runtime directory Qt writes a warning to standard error, which would break the
    // one-line messages of this command: provide the one Qt would fall back to.
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        std::string runtime = "/tmp/runtime-" + std::to_string(getuid());
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    static int argc = 1;
    static char name[] = "vorlane-cli";
    static char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    EnsureClassicNumericLocale();

    std::unique_ptr<Picture> header = LoadPictureFile(context.m_values.HeaderPictureFile());
    PageHost host(o.width, o.height, header.get());
    CVorlaneView view(doc, host);
    for (auto& overlay : overlays)
        view.AddOverlay(std::move(overlay));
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
        if (image.isNull() || !image.save(QString::fromLocal8Bit(o.copy.c_str()), "PNG")) {
            return CliInputError("cannot write " + o.copy);
        }
        return 0;
    }
    if (!o.sizeGiven && host.ScrollHeight() > o.height) {
        o.height = std::min(host.ScrollHeight(), kMaxImageSide);
        host.SetClientHeight(o.height);
    }

    if (!o.png.empty()) {
        if (!RenderPng(view, o))
            return CliInputError("cannot write " + o.png);
    } else if (!RenderPdf(view, o, doc.GetDisplayName())) {
        return CliInputError("cannot write " + o.pdf);
    }
    return 0;
}

} // namespace
