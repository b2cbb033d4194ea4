/*
 * Builds a QAction from a command's table entry and ties the enabled state of a close action to
 * the keyboard focus.
 */
#include "platform/qt/CommandAction.h"

#include "platform/qt/QtText.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMdiSubWindow>

QAction* MakeCommandAction(const CommandText& command, QObject* parent) {
    auto* action = new QAction(ToQt(command.menuText), parent);
    action->setObjectName(QStringLiteral("command%1").arg(command.id));
    action->setData(command.id);
    if (!command.prompt.empty())
        action->setStatusTip(ToQt(command.prompt));
    QList<QKeySequence> keys;
    for (const std::string& key : command.shortcuts)
        keys << QKeySequence(QString::fromStdString(key), QKeySequence::PortableText);
    if (!keys.isEmpty())
        action->setShortcuts(keys);
    return action;
}

void HoldCloseKeyOutsideChildWindows(QAction* action) {
    const auto follow = [action](QWidget* /*before*/, QWidget* now) {
        bool inChild = false;
        // Climbs from the focused widget through its parents; with no focus at all the loop does
        // not run and the action is enabled.
        for (QWidget* w = now; w && !inChild; w = w->parentWidget()) {
            inChild = qobject_cast<QMdiSubWindow*>(w) != nullptr;
        }
        action->setEnabled(!inChild);
    };
    // focusChanged reports only later changes, so the present focus is applied once by hand.
    follow(nullptr, QApplication::focusWidget());
    // The action is the connection's context object, so the connection ends with it.
    QObject::connect(qApp, &QApplication::focusChanged, action, follow);
}
