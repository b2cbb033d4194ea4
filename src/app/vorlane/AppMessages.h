#pragma once
// Message boxes of the test application's own commands. In an unattended run nobody is there
// to press OK: the text goes to standard error as one line instead, and the run goes on.

#include <string>

class QWidget;

enum class MessageKind { Note, Warning, Error };

void ShowAppMessage(QWidget* parent, bool unattended, const std::string& text,
                    const std::string& title, MessageKind kind);

// "Yes", "No" or "Cancel" to the question whether to save a modified document.
enum class SaveAnswer { Yes, No, Cancel };
SaveAnswer AskSaveChanges(QWidget* parent, const std::string& title);

// 8-bit text of files and settings to and from Qt (Latin-1 carries every byte unchanged),
// and file paths in the local encoding.
#include <QString>
QString ToQt(const std::string& text);
std::string FromQt(const QString& text);
QString PathToQt(const std::string& path);
std::string PathFromQt(const QString& path);
