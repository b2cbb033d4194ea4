/*
 * Maps the kind and button set of a message box to Qt's icon and buttons, runs the box and maps
 * the pressed button back to an ID code. The values set before each switch serve the Note and Ok
 * cases, which therefore only break.
 */
#include "platform/qt/QtMessageBox.h"

#include "platform/qt/QtText.h"

#include <QMessageBox>

int ShowMessageBox(QWidget* parent, const std::string& text, const std::string& title,
                   MessageButtons buttons, MessageKind kind) {
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case MessageKind::Note:
        break;
    case MessageKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case MessageKind::Error:
        icon = QMessageBox::Critical;
        break;
    case MessageKind::Question:
        icon = QMessageBox::Question;
        break;
    }
    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    // The default button, which Enter presses: Ok where the box has one, otherwise Yes.
    QMessageBox::StandardButton first = QMessageBox::Ok;
    switch (buttons) {
    case MessageButtons::Ok:
        break;
    case MessageButtons::OkCancel:
        standard = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case MessageButtons::YesNo:
        standard = QMessageBox::Yes | QMessageBox::No;
        first = QMessageBox::Yes;
        break;
    case MessageButtons::YesNoCancel:
        standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        first = QMessageBox::Yes;
        break;
    }
    // Title and text are decoded by the file-name rule, not by ToQt's file-text rule, so a path
    // inside a message shows as a file name does elsewhere.
    QMessageBox box(icon, PathToQt(title), PathToQt(text), standard, parent);
    // By default Qt guesses whether a text is rich text, and one that looks like HTML would lose
    // its tags.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(first);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        // Cancel, or the box closed from its title bar: Cancel where there is one, otherwise
        // the only answer there is.
        return buttons == MessageButtons::Ok      ? IDOK
               : buttons == MessageButtons::YesNo ? IDNO
                                                  : IDCANCEL;
    }
}
