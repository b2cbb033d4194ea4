#include "vorlane/AppMessages.h"

#include <QMessageBox>

QString ToQt(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
std::string FromQt(const QString& text) {
    return text.toLatin1().toStdString();
}
QString PathToQt(const std::string& path) {
    return QString::fromLocal8Bit(path.c_str());
}
std::string PathFromQt(const QString& path) {
    return path.toLocal8Bit().toStdString();
}

void ShowMessageBox(QWidget* parent, const std::string& text, const std::string& title,
                    MessageKind kind) {
    const QMessageBox::Icon icon = kind == MessageKind::Error     ? QMessageBox::Critical
                                   : kind == MessageKind::Warning ? QMessageBox::Warning
                                                                  : QMessageBox::Information;
    QMessageBox box(icon, ToQt(title), ToQt(text), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

SaveAnswer AskSaveChanges(QWidget* parent, const std::string& title) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Vorlane"),
                    QStringLiteral("Save changes to %1?").arg(ToQt(title)),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return SaveAnswer::Yes;
    case QMessageBox::No:
        return SaveAnswer::No;
    default:
        return SaveAnswer::Cancel;
    }
}
