/*
 * Ties one document, its form and the close check together in an MDI window. A close request from
 * the form arrives through m_pfnCloseFrame, becomes close(), and so passes through closeEvent like
 * a click on the window's own button.
 */
#include "ChildWindow.h"

#include "DefinitionForm.h"
#include "platform/qt/QtText.h"

#include <QCloseEvent>

ChildWindow::ChildWindow(std::unique_ptr<SweepDocument> document, const EditorPaths& paths,
                         EditorUi& ui, QWidget* parent)
    : QMdiSubWindow(parent), m_pDocument(std::move(document)) {
    setAttribute(Qt::WA_DeleteOnClose);
    // The form fills itself in during construction, before the callbacks below are set, so the
    // first title is set by hand.
    m_pForm = new DefinitionForm(*m_pDocument, paths, ui, this);
    m_pFrame = std::make_unique<CChildFrame>(*m_pDocument, m_pForm->View(), ui);
    setWidget(m_pForm);
    // "[*]": the title shows "*" while the definition has changes not saved.
    setWindowTitle(Title() + QStringLiteral("[*]"));
    m_pForm->m_pfnCloseFrame = [this] { close(); };
    m_pForm->m_pfnTitleChanged = [this] {
        setWindowTitle(Title() + QStringLiteral("[*]"));
        emit titleChanged();
    };
    m_pDocument->m_pfnModifiedChanged = [this] {
        setWindowModified(m_pDocument->IsModified());
        emit titleChanged();
    };
}

QString ChildWindow::Title() const {
    return PathToQt(m_pDocument->GetTitle());
}

ChildWindow::~ChildWindow() {
    // The callback captures this window; clearing it keeps a late change of the flag from calling
    // into a window being destroyed.
    m_pDocument->m_pfnModifiedChanged = nullptr;
}

void ChildWindow::closeEvent(QCloseEvent* event) {
    // False from OnClose keeps the window, and with it the document, open.
    if (m_pFrame->OnClose()) {
        QMdiSubWindow::closeEvent(event);
    } else {
        event->ignore();
    }
}
