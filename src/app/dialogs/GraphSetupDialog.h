#pragma once
// The "Graph Setup" dialog (dialog 137) as a Qt widget. It only hosts CGraphSetup.
//
//     GraphSetupDialog dialog(document, view, [&] { ... update the views ... });
//     dialog.exec();            // then RebuildAfterGraphSetup(view) whatever the result

#include "dialogs/GraphSetup.h"
#include "dialogs/SmallFormDialog.h"

#include <functional>
#include <map>

class CVorlaneDoc;
class QButtonGroup;

class GraphSetupDialog : public SmallFormDialog, public GraphSetupControls {
    Q_OBJECT

public:
    // `redraw` is Apply's redraw of the document's views and the owner window.
    GraphSetupDialog(CVorlaneDoc& document, QWidget* parent, std::function<void()> redraw);
    ~GraphSetupDialog() override;

    CGraphSetup& Setup() { return m_setup; }
    int exec() override;

    void SetText(int id, const std::string& text) override { SetControlText(id, text); }
    std::string GetText(int id) const override { return ControlText(id); }
    void SetRadio(int firstId, int index) override;
    int GetRadio(int firstId) const override;
    int MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                   MessageKind kind) override;
    void EndDialog(int result) override;
    ScreenRect GetWindowRect() const override;
    ScreenRect GetOwnerRect() const override;
    void MoveWindow(int left, int top) override;
    void RedrawOwner() override;

public slots:
    void accept() override;
    void reject() override;

private:
    CGraphSetup m_setup;
    std::function<void()> m_fnRedraw;
    std::map<int, QButtonGroup*> m_groups; // by the first button's id
    bool m_bOpened = false;
};
