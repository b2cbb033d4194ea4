/*
 * Finds controls by id and converts their texts between 8-bit strings and QString. An id that is
 * unknown, or not a label or line edit, is ignored on writing and reads as empty.
 */
#include "dialogs/SmallFormDialog.h"

#include "platform/qt/QtText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

QWidget* SmallFormDialog::Control(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

void SmallFormDialog::SetControlText(int id, const std::string& text) {
    QWidget* control = Control(id);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(ToQt(text));
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(ToQt(text));
        // setText leaves the cursor at the end; this shows the start of a long text.
        edit->setCursorPosition(0);
    }
}

std::string SmallFormDialog::ControlText(int id) const {
    QWidget* control = Control(id);
    if (auto* label = qobject_cast<QLabel*>(control))
        return FromQt(label->text());
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return FromQt(edit->text());
    return {};
}
