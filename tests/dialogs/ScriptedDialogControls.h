/*
 * Lets dialog logic run in a test without any window, by keeping the state of its controls in
 * memory. Texts and radio choices sit in maps keyed by control id, so a test plays the user by
 * setting a value and then calling the logic's handler. Boxes and end results pile up in call
 * order until the test clears them. The note window writes into a record held by the controls,
 * which must therefore outlive it.
 */
#pragma once
// Dialog controls for the tests: remember what the logic showed, record every message box and
// the dialog's end, and stand in for the note window.

#include "dialogs/Connect.h"
#include "dialogs/DialogControls.h"
#include "dialogs/MsgWindow.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct ScriptedNote {
    std::string text;
    bool visible = false;
    bool centred = false;
    std::vector<std::string> shownTexts; // the text each time the note was shown
};

class ScriptedNoteWindow : public MsgWindowControls {
public:
    explicit ScriptedNoteWindow(ScriptedNote& note) : m_note(note) {}
    void SetText(const std::string& text) override {
        m_note.text = text;
        // A text set while hidden is recorded only when the note is shown; one set while visible
        // counts as a new showing. "A", show, "B" gives {"A", "B"}.
        if (m_note.visible)
            m_note.shownTexts.push_back(text);
    }
    std::string GetText() const override { return m_note.text; }
    void ShowWindow(bool show) override {
        if (show && !m_note.visible)
            m_note.shownTexts.push_back(m_note.text);
        m_note.visible = show;
    }
    bool IsWindowVisible() const override { return m_note.visible; }
    void CenterWindow() override { m_note.centred = true; }

private:
    ScriptedNote& m_note;
};

class ScriptedDialogControls : public ConnectControls {
public:
    struct Box {
        std::string text;
        std::string title;
        bool operator==(const Box&) const = default;
    };

    void SetText(int id, const std::string& text) override { m_texts[id] = text; }
    std::string GetText(int id) const override {
        auto it = m_texts.find(id);
        return it == m_texts.end() ? std::string() : it->second;
    }
    void SetRadio(int firstId, int index) override { m_radios[firstId] = index; }
    int GetRadio(int firstId) const override {
        auto it = m_radios.find(firstId);
        // -1 marks a group that was never set.
        return it == m_radios.end() ? -1 : it->second;
    }
    int MessageBox(const std::string& text, const std::string& title, MessageButtons,
                   MessageKind) override {
        m_boxes.push_back({text, title});
        // Kept in step with m_boxes: entry i tells whether the note was up when box i appeared.
        m_noteVisibleAtBox.push_back(m_note.visible);
        return IDOK;
    }
    void EndDialog(int result) override { m_results.push_back(result); }
    ScreenRect GetWindowRect() const override { return m_window; }
    ScreenRect GetOwnerRect() const override { return m_owner; }
    void MoveWindow(int left, int top) override {
        // The size is read from the old rectangle before the assignment replaces it.
        m_window = {left, top, left + m_window.Width(), top + m_window.Height()};
    }
    std::unique_ptr<MsgWindowControls> CreateNoteWindow() override {
        ++m_nNotesMade;
        // Each new note starts with an empty record, so shownTexts covers the latest one only.
        m_note = ScriptedNote();
        return std::make_unique<ScriptedNoteWindow>(m_note);
    }

    std::map<int, std::string> m_texts;
    std::map<int, int> m_radios;
    std::vector<Box> m_boxes;
    std::vector<bool> m_noteVisibleAtBox;
    std::vector<int> m_results;
    ScreenRect m_window{0, 0, 300, 200};
    ScreenRect m_owner{0, 0, 800, 600};
    ScriptedNote m_note;
    int m_nNotesMade = 0;
};
