/*
 * Joins one report widget to one shared document and decides whether the window may close. Changes
 * of the document or the widget are all passed on as StateChanged. Several windows can share a
 * document, so closeEvent looks through the MDI area for others before it asks the session.
 */
#include "vorlane/ResultsWindow.h"

#include "results/VorlaneDoc.h"
#include "vorlane/AppMessages.h"
#include "vorlane/ReportWidget.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QStyle>

ResultsWindow::ResultsWindow(VorlaneHost& host, std::shared_ptr<CVorlaneDoc> document,
                             const std::string& title)
    : m_pDocument(std::move(document)) {
    // An accepted close deletes the window, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    m_pReport = new ReportWidget(host, m_pDocument, this);
    setWidget(m_pReport);
    setWindowIcon(style()->standardIcon(QStyle::SP_FileIcon));
    SetTitle(title);
    connect(m_pReport, &ReportWidget::StateChanged, this, &ResultsWindow::StateChanged);
    const auto changed = [this] { emit StateChanged(); };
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
    // Undoes what SetTitle adds: "Vorlan1[*]" gives "Vorlan1".
    if (title.endsWith(QStringLiteral("[*]")))
        title.chop(3);
    return PathFromQt(title);
}

void ResultsWindow::CloseWithoutAsking() {
    // Set before close(), which runs closeEvent before it returns.
    m_bNoQuestion = true;
    close();
}

void ResultsWindow::closeEvent(QCloseEvent* event) {
    // Only the last window of a document asks: the others show the same data.
    bool last = true;
    if (const QMdiArea* area = mdiArea()) {
        for (QMdiSubWindow* window : area->subWindowList()) {
            const auto* other = qobject_cast<ResultsWindow*>(window);
            if (other && other != this && other->Document() == m_pDocument)
                last = false;
        }
    }
    // A refusal from QueryClose keeps the window open; `last` stays true when there is no MDI
    // area.
    if (!m_bNoQuestion && !m_pReport->Session().QueryClose(last, Title())) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
    m_bClosed = event->isAccepted();
}
