/*
 * Asks the save question in a modal box and turns the button pressed into a SaveAnswer.
 */
#include "vorlane/AppMessages.h"

#include <QMessageBox>

SaveAnswer AskSaveChanges(QWidget* parent, const std::string& title) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Vorlane"),
                    QStringLiteral("Save changes to %1?").arg(PathToQt(title)),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    // Keeps a title with markup characters from being rendered as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return SaveAnswer::Yes;
    case QMessageBox::No:
        return SaveAnswer::No;
    // Escape or closing the box also ends here, as Cancel.
    default:
        return SaveAnswer::Cancel;
    }
}
