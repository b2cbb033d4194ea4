#pragma once
// The About box (dialog 100): the program's icon, "Brondel Version 2.01" and OK.

#include <QDialog>

class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
};
