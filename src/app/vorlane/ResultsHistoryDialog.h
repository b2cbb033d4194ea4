#pragma once
// The "Results History" window (View menu): the tests recorded in the results database, newest
// first, filtered by serial number, model, verdict and date; a double-click opens a test's
// results file. It stays open beside the reports (not modal) and asks the database when the
// technician presses Search (and once when it opens).

#include <QDialog>
#include <functional>
#include <string>

class ProgramContext;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

class ResultsHistoryDialog : public QDialog {
    Q_OBJECT

public:
    // `open` opens a results file (the program's File > Open of that path).
    ResultsHistoryDialog(const ProgramContext& context,
                         std::function<void(const std::string&)> open, QWidget* parent);

    // Asks the database with the filters as they stand and lists what it answers.
    void Search();

private:
    const ProgramContext& m_context;
    std::function<void(const std::string&)> m_fnOpen;
    QLineEdit* m_serial = nullptr;
    QLineEdit* m_model = nullptr;
    QComboBox* m_verdict = nullptr;
    QLineEdit* m_since = nullptr;
    QLineEdit* m_until = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_status = nullptr;
};
