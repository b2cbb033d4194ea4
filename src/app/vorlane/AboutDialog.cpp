/*
 * Lays out the icon, version text and OK button in one grid; the constructor does not show the
 * dialog, so the caller must.
 */
#include "vorlane/AboutDialog.h"

#include "VorlaneVersion.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Vorlane"));
    auto* layout = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    // The version is joined to the text at compile time, so VORLANE_VERSION must be a string
    // literal.
    auto* text = new QLabel(QStringLiteral("Vorlane Version " VORLANE_VERSION), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(text, 0, 1, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(ok, 0, 2, Qt::AlignTop);
    // Only the text column takes up extra width, which keeps OK at the right edge.
    layout->setColumnStretch(1, 1);
    layout->setColumnMinimumWidth(1, 200);
}
