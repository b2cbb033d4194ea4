#pragma once
// The child window of one sweep definition: it owns the document and its form, and asks
// CChildFrame whether it may close.

#include "editor/ChildFrame.h"
#include "editor/SweepDocument.h"

#include <QMdiSubWindow>
#include <memory>

class DefinitionForm;

class ChildWindow : public QMdiSubWindow {
    Q_OBJECT

public:
    ChildWindow(std::unique_ptr<SweepDocument> document, const EditorPaths& paths, EditorUi& ui,
                QWidget* parent = nullptr);
    ~ChildWindow() override;

    SweepDocument& Document() { return *m_pDocument; }
    DefinitionForm* Form() const { return m_pForm; }
    // The document's title without the mark of a modified document.
    QString Title() const;

signals:
    void titleChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<SweepDocument> m_pDocument;
    DefinitionForm* m_pForm;
    std::unique_ptr<CChildFrame> m_pFrame;
};
