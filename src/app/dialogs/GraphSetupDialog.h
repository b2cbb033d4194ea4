#pragma once
// The "Graph Setup" (dialog 137) and "Header Information" (dialog 136) dialogs as Qt widgets.
// They only host CGraphSetup and CHdrInfo.
//
//     GraphSetupDialog dialog(document, view, [&] { ... update the views ... });
//     dialog.exec();            // then RebuildAfterGraphSetup(view) whatever the result
//     HdrInfoDialog info(document, view);
//     FinishHeaderInfo(document, settings, info.exec() == QDialog::Accepted ? IDOK : IDCANCEL);

#include "dialogs/GraphSetup.h"
#include "dialogs/HdrInfo.h"

#include <QDialog>
#include <functional>
#include <map>

class CVorlaneDoc;
class QButtonGroup;

// Texts, radio groups and placement shared by the two hosts.
class SmallDialogBase : public QDialog {
public:
    explicit SmallDialogBase(QWidget* parent) : QDialog(parent) {}
    QWidget* Control(int id) const;

protected:
    void SetControlText(int id, const std::string& text);
    std::string ControlText(int id) const;

    std::map<int, QWidget*> m_controls;
};

class GraphSetupDialog : public SmallDialogBase, public GraphSetupControls {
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

class HdrInfoDialog : public SmallDialogBase, public DialogControls {
    Q_OBJECT

public:
    HdrInfoDialog(CVorlaneDoc& document, QWidget* parent);
    ~HdrInfoDialog() override;

    CHdrInfo& Info() { return m_info; }

    void SetText(int id, const std::string& text) override { SetControlText(id, text); }
    std::string GetText(int id) const override { return ControlText(id); }
    int MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                   MessageKind kind) override;
    void EndDialog(int result) override;

public slots:
    void accept() override;
    void reject() override;

private:
    CHdrInfo m_info;
};
