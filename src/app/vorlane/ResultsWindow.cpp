#include "vorlane/ResultsWindow.h"

#include "results/VorlaneDoc.h"
#include "vorlane/AppMessages.h"
#include "vorlane/MainWindow.h"
#include "vorlane/ReportWidget.h"
#include "vorlane/VorlaneApp.h"

#include <QCloseEvent>
#include <QStyle>

ResultsWindow::ResultsWindow(CVorlaneApp& app, std::shared_ptr<CVorlaneDoc> document,
                             const std::string& title)
    : m_app(app), m_pDocument(std::move(document)) {
    setAttribute(Qt::WA_DeleteOnClose);
    m_pReport = new ReportWidget(app, m_pDocument, this);
    setWidget(m_pReport);
    setWindowIcon(style()->standardIcon(QStyle::SP_FileIcon));
    SetTitle(title);
    const auto changed = [this] {
        if (MainWindow* main = m_app.GetMainWindow()) {
            main->PostCommandUi();
        }
    };
    m_contentsWatch = m_pDocument->Subscribe(changed);
    m_modifiedWatch = m_pDocument->WatchModified(changed);
}

ResultsWindow::~ResultsWindow() = default;

void ResultsWindow::SetTitle(const std::string& title) {
    // "[*]": the title shows "*" while the document has changes not saved.
    setWindowTitle(PathToQt(title) + QStringLiteral("[*]"));
}

std::string ResultsWindow::Title() const {
    QString title = windowTitle();
    if (title.endsWith(QStringLiteral("[*]")))
        title.chop(3);
    return PathFromQt(title);
}

void ResultsWindow::CloseWithoutAsking() {
    m_bNoQuestion = true;
    close();
}

void ResultsWindow::closeEvent(QCloseEvent* event) {
    // Only the last window of a document asks: the others show the same data.
    bool last = true;
    if (MainWindow* main = m_app.GetMainWindow()) {
        for (ResultsWindow* other : main->ResultsWindows()) {
            if (other != this && other->Document() == m_pDocument)
                last = false;
        }
    }
    if (!m_bNoQuestion && !m_pReport->Session().QueryClose(last, Title())) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
    m_bClosed = event->isAccepted();
}
