/*
 * Puts the editor's questions to the user through modal Qt dialogs and turns the answers into the
 * forms EditorUi asks for: an ID code from a message box, a yes or no plus a path from a file
 * dialog. The open and save methods differ only in the mode they pass to one shared helper.
 * Nothing is kept between calls.
 */
#include "QtEditorUi.h"

#include "platform/qt/QtText.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// Runs one dialog for either mode. `proposed` supplies both the starting directory and the name
// filled in; `chosen` is written only when the user accepts, so after false it keeps its old
// value.
bool RunFileDialog(QFileDialog::AcceptMode mode, const std::string& proposed,
                   const std::string& defaultExt, const std::string& filter, std::string& chosen) {
    const QFileInfo start(PathToQt(proposed));
    QFileDialog dialog(QApplication::activeWindow(),
                       mode == QFileDialog::AcceptSave ? "Save As" : "Open");
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    // The editor asks itself before a file is replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Added to a typed name that has no suffix of its own.
    dialog.setDefaultSuffix(ToQt(defaultExt));
    dialog.setNameFilter(PathToQt(filter));
    // Otherwise the dialog keeps its own starting directory.
    if (start.dir().exists()) {
        dialog.setDirectory(start.dir());
    }
    // A name with an asterisk is a pattern such as "*.*", not a file, so it is not filled in.
    if (!start.fileName().contains('*')) {
        dialog.selectFile(start.fileName());
    }
    // The second test guards the front() below.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    chosen = PathFromQt(dialog.selectedFiles().front());
    return true;
}

} // namespace

// The button set decides the icon; `kind` counts only for a box with a lone OK, since the others
// are questions.
int QtEditorUi::MessageBox(const std::string& text, const std::string& caption,
                           MessageButtons buttons, MessageKind kind) {
    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (buttons) {
    case MessageButtons::Ok:
        // The editor marks its errors with the warning sign and its notes with none.
        icon = kind == MessageKind::Error || kind == MessageKind::Warning ? QMessageBox::Warning
                                                                          : QMessageBox::NoIcon;
        break;
    case MessageButtons::OkCancel:
        standard = QMessageBox::Ok | QMessageBox::Cancel;
        icon = QMessageBox::Question;
        break;
    case MessageButtons::YesNo:
        standard = QMessageBox::Yes | QMessageBox::No;
        icon = QMessageBox::Question;
        break;
    case MessageButtons::YesNoCancel:
        standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        icon = QMessageBox::Question;
        break;
    }
    QMessageBox box(icon, PathToQt(caption), PathToQt(text), standard,
                    QApplication::activeWindow());
    // Translates Qt's button values, which differ from the ID codes the callers compare with.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Ok:
        return IDOK;
    default:
        // Escape or the close box: Cancel where there is one, otherwise the box's only answer.
        return buttons == MessageButtons::Ok      ? IDOK
               : buttons == MessageButtons::YesNo ? IDNO
                                                  : IDCANCEL;
    }
}

bool QtEditorUi::GetOpenFileName(const std::string& proposed, const std::string& defaultExt,
                                 const std::string& filter, std::string& chosen) {
    return RunFileDialog(QFileDialog::AcceptOpen, proposed, defaultExt, filter, chosen);
}

bool QtEditorUi::GetSaveFileName(const std::string& proposed, const std::string& defaultExt,
                                 const std::string& filter, std::string& chosen) {
    return RunFileDialog(QFileDialog::AcceptSave, proposed, defaultExt, filter, chosen);
}
