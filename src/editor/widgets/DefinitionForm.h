#pragma once
// The sweep definition form (form 130) as a Qt widget. It only hosts CBrondelView: every
// control's signal calls the logic's handler, and the logic reaches the controls through
// BrondelViewControls. The segment list is a SegmentListWidget hosting the view's
// CEditListCtrl.

#include "editor/BrondelView.h"
#include "editor/BrondelViewControls.h"
#include "editor/EditorUi.h"

#include <QWidget>
#include <functional>
#include <map>

class SegmentListWidget;

class DefinitionForm : public QWidget, public BrondelViewControls {
    Q_OBJECT

public:
    // `document`, `paths` and `ui` must outlive the form. OnInitialUpdate runs here.
    DefinitionForm(SweepDocument& document, const EditorPaths& paths, EditorUi& ui,
                   QWidget* parent = nullptr);
    ~DefinitionForm() override;

    CBrondelView& View() { return m_view; }
    SegmentListWidget* List() const { return m_pList; }
    // The control of a form id (1000 to 1026, IDOK), or nullptr.
    QWidget* Control(int id) const;

    // Called for CloseFrame and TitleChanged: the child window closes or retitles itself.
    std::function<void()> m_pfnCloseFrame;
    std::function<void()> m_pfnTitleChanged;

    // --- BrondelViewControls ------------------------------------------------------------------
    void SetText(int id, const std::string& text) override;
    std::string GetText(int id) const override;
    void Enable(int id, bool enable) override;
    void SetCheck(int id, bool checked) override;
    bool GetCheck(int id) const override;
    int MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                   MessageKind kind) override;
    bool GetSaveFileName(const std::string& proposed, const std::string& defaultExt,
                         const std::string& filter, std::string& chosen) override;
    void CloseFrame() override;
    void TitleChanged() override;
    void SetWarning(int id, bool warning) override;

protected:
    // Enter anywhere in the form is its default button, OK.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();

    EditorUi& m_ui;
    SegmentListWidget* m_pList = nullptr;
    std::map<int, QWidget*> m_controls;
    CBrondelView m_view;
};
