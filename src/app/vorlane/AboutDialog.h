#pragma once
// "About Vorlane" (dialog 100): the program icon, "Vorlane Version 2.13" and OK.

#include <QDialog>

class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent);
};
