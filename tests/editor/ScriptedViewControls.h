/*
 * Lets a test play the user of the form: it queues answers beforehand, runs the code, then looks
 * at what was asked and which control values were set. ScriptedUi holds the queues and the record
 * of boxes and proposed file names. ScriptedViewControls keeps control state in maps by id and
 * passes its message boxes and save dialog on to the ScriptedUi it was given, so whatever else
 * uses that object shares the same queues, and answers must be queued in the order they will be
 * asked for.
 */
#pragma once
// The form's controls as maps, with message boxes and the save dialog answered from a script.

#include "editor/BrondelViewControls.h"
#include "editor/EditorUi.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

struct ShownBox {
    std::string text;
    std::string caption;
    MessageButtons buttons;
};

// Message boxes and file dialogs: answers are taken from the front of the queues (IDOK, or
// Cancel for a dialog, when they are empty).
class ScriptedUi : public EditorUi {
public:
    std::vector<ShownBox> m_boxes;
    std::deque<int> m_answers;
    std::vector<std::string> m_proposed; // what the file dialogs proposed
    std::deque<std::string> m_chosen;    // "" cancels

    int MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                   MessageKind) override {
        // Recorded before the answer is looked up, so boxes answered by default are listed too.
        // The message kind is not kept.
        m_boxes.push_back({text, caption, buttons});
        if (m_answers.empty()) {
            return IDOK;
        }
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    bool GetOpenFileName(const std::string& proposed, const std::string&, const std::string&,
                         std::string& chosen) override {
        return Answer(proposed, chosen);
    }
    bool GetSaveFileName(const std::string& proposed, const std::string&, const std::string&,
                         std::string& chosen) override {
        return Answer(proposed, chosen);
    }

private:
    bool Answer(const std::string& proposed, std::string& chosen) {
        // Open and save dialogs share this list and one queue of answers. An empty queue leaves
        // `chosen` untouched, while a scripted "" overwrites it; both return false.
        m_proposed.push_back(proposed);
        if (m_chosen.empty()) {
            return false;
        }
        chosen = m_chosen.front();
        m_chosen.pop_front();
        return !chosen.empty();
    }
};

class ScriptedViewControls : public BrondelViewControls {
public:
    explicit ScriptedViewControls(ScriptedUi& ui) : m_ui(ui) {}

    std::map<int, std::string> m_texts;
    std::map<int, bool> m_checks;
    std::map<int, bool> m_enabled;
    int m_nCloseRequests = 0;
    int m_nTitleChanges = 0;

    // The user clicks a radio button of a group: the others of its group go off.
    void ClickRadio(int id, const std::vector<int>& group) {
        for (int other : group) {
            // `id` has to be in `group` itself, or the whole group ends up off.
            m_checks[other] = other == id;
        }
    }
    bool IsEnabled(int id) const {
        auto it = m_enabled.find(id);
        // A control that was never enabled or disabled counts as enabled.
        return it == m_enabled.end() || it->second;
    }

    void SetText(int id, const std::string& text) override { m_texts[id] = text; }
    std::string GetText(int id) const override {
        auto it = m_texts.find(id);
        // An id never written reads as empty. Using find keeps the lookup from adding an entry,
        // which operator[] would do.
        return it == m_texts.end() ? std::string() : it->second;
    }
    void Enable(int id, bool enable) override { m_enabled[id] = enable; }
    void SetCheck(int id, bool checked) override { m_checks[id] = checked; }
    bool GetCheck(int id) const override {
        auto it = m_checks.find(id);
        // A box that was never set reads as unchecked.
        return it != m_checks.end() && it->second;
    }
    int MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                   MessageKind kind) override {
        return m_ui.MessageBox(text, caption, buttons, kind);
    }
    bool GetSaveFileName(const std::string& proposed, const std::string& defaultExt,
                         const std::string& filter, std::string& chosen) override {
        return m_ui.GetSaveFileName(proposed, defaultExt, filter, chosen);
    }
    // Only counted: nothing is closed, so a test can go on using the form afterwards.
    void CloseFrame() override { ++m_nCloseRequests; }
    void TitleChanged() override { ++m_nTitleChanges; }
    void SetWarning(int id, bool warning) override { m_warnings[id] = warning; }
    std::map<int, bool> m_warnings;

private:
    // Not owned: the ScriptedUi must outlive this object, so a fixture has to declare it first.
    ScriptedUi& m_ui;
};
