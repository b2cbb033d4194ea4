#pragma once
// The "Power Sweep" dialog (dialog 130) as a Qt widget. It only hosts CPwrSweep: every control
// signal calls the logic's handler, and the logic reaches the controls through
// PwrSweepControls. The instrument's messages (WM_COMM_EVENT, WM_LINK_RESULT, WM_TIMER) reach
// the logic's own window handle through the context's event loop (the program's QtEventLoop).
//
// Use, as Run Sweep does: CreateCommObjects(context, ...), then
//     PowerSweepDialog dialog(document, context, view);
//     if (dialog.exec() == QDialog::Accepted) { ... the document holds a new sweep ... }
// Opening (placement, settings, file list, the connection check) runs when the dialog is
// first shown, by exec(), open() or show().

#include "sweep/PwrSweep.h"
#include "sweep/PwrSweepControls.h"

#include <QDialog>
#include <future>
#include <map>
#include <string>
#include <utility>

class CVorlaneDoc;
class ProgramContext;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

class PowerSweepDialog : public QDialog, public PwrSweepControls {
    Q_OBJECT

public:
    // The sweep fills `document`; it and `context` (settings, program values, the link and
    // instrument, the event loop, the editor's launcher) must outlive the dialog.
    PowerSweepDialog(CVorlaneDoc& document, ProgramContext& context, QWidget* parent);
    ~PowerSweepDialog() override;

    CPwrSweep& Sweep() { return m_sweep; }

    // Accepted when the sweep ended with OK (the document holds its points), Rejected for
    // Cancel.
    int exec() override;

    // The control of a dialog id (1000 to 1028, IDCANCEL), or nullptr.
    QWidget* Control(int id) const;

    // --- PwrSweepControls --------------------------------------------------------------------
    void SetText(int id, const std::string& text) override;
    std::string GetText(int id) const override;
    void Enable(int id, bool enable) override;
    void SetCheck(int id, bool checked) override;
    void ResetList() override;
    void AddListEntry(const std::string& text) override;
    void SelectListEntry(int index) override;
    int GetListSelection() const override;
    std::string GetListEntry(int index) const override;
    void SetProgressRange(int lower, int upper) override;
    void SetProgressStep(int step) override;
    void SetProgressPos(int position) override;
    int MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                   MessageKind kind) override;
    void EndDialog(int result) override;
    // However the dialog ends (its own logic, or the program ending it from outside while its
    // opening still waits on a message), it does not show again.
    void done(int result) override;
    ScreenRect GetWindowRect() const override;
    ScreenRect GetParentRect() const override;
    void MoveWindow(int left, int top) override;

public slots:
    // Escape and the window's close button: the logic's Cancel, which may first end the test
    // on the instrument. Ignored while the Cancel button is disabled (a cancel is under way).
    // During a sweep it asks first: a key pressed by mistake must not cost the unit's test.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    // Enter in Serial# (a barcode scanner ends its number with it): the first Enter of a number
    // shows the unit's history and, when it was tested before, asks once; only the next Enter
    // (or START) starts the sweep.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void Open();
    // The unit's earlier tests under the header fields once the technician leaves the serial
    // number, from the results database (asked on a thread of its own, so that a shared server
    // that does not answer never holds the dialog); the note comes back when there are none.
    void AskSerialHistory();
    void StartSerialHistory(const std::string& serial);
    void PollSerialHistory();
    void ShowSerialHistory(const std::string& serial, const std::string& hint);
    // The Cancel button, and Escape once answered: the logic's Cancel.
    void CancelNow();
    // The question for a unit tested before, once per number entered.
    void AskRetest(const std::string& serial, const std::string& hint);

    CPwrSweep m_sweep;
    ProgramContext& m_context;
    bool m_bOpened = false;
    bool m_bEnded = false;

    std::map<int, QWidget*> m_controls;
    QComboBox* m_listSetup = nullptr;
    QPushButton* m_btnStart = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_headerNote = nullptr;
    std::string m_strAskedSerial; // the serial number the hint was last asked for
    std::string m_strHintSerial;  // the serial number whose history is shown, and its hint
    std::string m_strHint;
    std::string m_strEnteredSerial;    // the number Enter was pressed on (the next Enter starts)
    bool m_bRetestQuestionDue = false; // asked when its history arrives
    std::future<std::pair<std::string, std::string>> m_historyAnswer; // serial, hint
    QTimer* m_historyPoll = nullptr;
};
