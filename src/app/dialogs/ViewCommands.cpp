/*
 * Gives the add-line command its message box and file dialog, and copies the rendered page to the
 * clipboard. File filters and paths are converted to Qt's form on the way in, and the chosen path
 * is converted back.
 */
#include "dialogs/ViewCommands.h"

#include "graph/qt/PageImage.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtText.h"
#include "results/PathHelpers.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QStringList>

namespace {

// "Description (*.ext)|*.ext||" as the file dialog takes it: "Description (*.ext)".
QString QtFilter(const std::string& filter) {
    // "Text|*.txt||" splits into "Text", "*.txt" and two empty parts. The first pair becomes "Text
    // (*.txt)", and the empty description after it ends the loop.
    const QStringList parts = QString::fromLatin1(filter.c_str()).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        filters << (parts[i].contains(QLatin1Char('('))
                        ? parts[i]
                        : parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace

int FileDialogAddLineUi::MessageBox(const std::string& text, const std::string& title,
                                    MessageButtons buttons, MessageKind kind) {
    return ShowMessageBox(m_pParent, text, title, buttons, kind);
}

// Sets path only when it returns FileChosen; on a cancel the caller's string is unchanged.
AddLineUi::FileDialogResult
FileDialogAddLineUi::GetOpenFileName(const std::string& defaultExtension,
                                     const std::string& initialFile, const std::string& filter,
                                     std::string& path) {
    QFileDialog dialog(m_pParent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QString::fromLatin1(defaultExtension.c_str()));
    dialog.setNameFilter(QtFilter(filter));
    // The initial name is a directory followed by a pattern: start in the directory.
    const std::string directory = SplitPath(initialFile).directory;
    // With no directory in the initial name, the dialog's own starting place is kept.
    if (!directory.empty())
        dialog.setDirectory(PathToQt(directory));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return FileCancelled;
    path = PathFromQt(dialog.selectedFiles().front());
    return FileChosen;
}

void CopyPageToClipboard(CVorlaneView& view, const SurfaceRect& client) {
    const QImage image = RenderPageCopy(view, client);
    // A failed rendering gives a null image; the clipboard then keeps what it held.
    if (QClipboard* clipboard = QGuiApplication::clipboard(); clipboard && !image.isNull()) {
        clipboard->setImage(image);
    }
}
