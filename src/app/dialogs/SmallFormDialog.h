#pragma once
// The Qt side shared by the small dialogs' hosts (Graph Setup, Header Information): their
// controls by template id and the texts of those controls.

#include <QDialog>
#include <map>
#include <string>

// The controls of a small dialog by their template ids, and their texts.
class SmallFormDialog : public QDialog {
public:
    explicit SmallFormDialog(QWidget* parent) : QDialog(parent) {}
    QWidget* Control(int id) const;

protected:
    void SetControlText(int id, const std::string& text);
    std::string ControlText(int id) const;

    std::map<int, QWidget*> m_controls;
};
