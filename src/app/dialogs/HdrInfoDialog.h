#pragma once
// The "Header Information" dialog (dialog 136) as a Qt widget. It only hosts CHdrInfo.
//
//     HdrInfoDialog info(document, view);
//     FinishHeaderInfo(document, settings, info.exec() == QDialog::Accepted ? IDOK : IDCANCEL);

#include "dialogs/HdrInfo.h"
#include "dialogs/SmallFormDialog.h"

class CVorlaneDoc;

class HdrInfoDialog : public SmallFormDialog, public DialogControls {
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
