#pragma once
// A results window (CChildFrame's host): an MDI child, always maximized inside the main
// window, holding the report view of one results document. Closing the last window of a
// modified document asks whether to save it. StateChanged tells the main window that its menus
// and status bar may have to follow (the document's contents or modified flag changed, a sweep
// started or ended).

#include "results/VorlaneDoc.h"

#include <QMdiSubWindow>
#include <memory>
#include <string>

class CVorlaneDoc;
class ReportWidget;
class VorlaneHost;

class ResultsWindow : public QMdiSubWindow {
    Q_OBJECT

public:
    ResultsWindow(VorlaneHost& host, std::shared_ptr<CVorlaneDoc> document,
                  const std::string& title);
    ~ResultsWindow() override;

    ReportWidget* Report() const { return m_pReport; }
    const std::shared_ptr<CVorlaneDoc>& Document() const { return m_pDocument; }
    // The caption: "Vorlan1" for a new document, the file's display name once saved or read.
    void SetTitle(const std::string& title);
    std::string Title() const;
    // Closing without the save question (the unattended run has saved already).
    void CloseWithoutAsking();
    // The window has accepted its closing and is about to be deleted.
    bool IsClosed() const { return m_bClosed; }

signals:
    void StateChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::shared_ptr<CVorlaneDoc> m_pDocument;
    ReportWidget* m_pReport = nullptr;
    bool m_bNoQuestion = false;
    bool m_bClosed = false;
    // The document tells of its changes (contents, and the modified flag) here: the title's
    // mark, the verdict in the status bar and the menus follow them. Last, so that they end
    // before anything else of the window goes.
    ViewSubscription m_contentsWatch;
    ViewSubscription m_modifiedWatch;
};
