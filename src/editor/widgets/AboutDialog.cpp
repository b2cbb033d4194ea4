/*
 * Builds the About box in its constructor: a row with the icon and the version text, and below it
 * an OK button that closes the dialog.
 */
#include "AboutDialog.h"

#include "editor/AboutDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(CAboutDlg::kCaption);
    setObjectName("aboutDialog");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    // The window icon is null when the application has set none; a standard icon of the style then
    // stands in for it.
    icon->setPixmap(QApplication::windowIcon().isNull()
                        ? style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32)
                        : QApplication::windowIcon().pixmap(32, 32));
    row->addWidget(icon);
    auto* text = new QLabel(CAboutDlg::kVersionText, this);
    text->setObjectName("version");
    row->addWidget(text, 1);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}
