/*
 * Replaces the dialog window with plain memory: the setters write to public members, the getters
 * read the same members back, and tests may inspect or preset them directly. No call waits for a
 * user, so MessageBox returns at once and EndDialog only notes its result. Boxes, status texts and
 * results pile up until a test clears them.
 */
#pragma once
// The power sweep dialog's controls for the tests: remembers what the logic showed, answers
// message boxes from a queue (OK when the queue is empty) and records every box.

#include "sweep/PwrSweepControls.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

class ScriptedSweepControls : public PwrSweepControls {
public:
    struct Box {
        std::string text;
        std::string title;
        MessageButtons buttons;
    };

    void SetText(int id, const std::string& text) override {
        m_texts[id] = text;
        // Setting the same status twice in a row adds one entry: A, A, B, A is kept as A, B, A.
        if (id == IDC_STATUS && (m_statusHistory.empty() || m_statusHistory.back() != text)) {
            m_statusHistory.push_back(text);
        }
    }
    std::string GetText(int id) const override {
        auto it = m_texts.find(id);
        return it == m_texts.end() ? std::string() : it->second;
    }
    void Enable(int id, bool enable) override { m_enabled[id] = enable; }
    void SetCheck(int id, bool checked) override { m_checked[id] = checked; }

    void ResetList() override {
        m_list.clear();
        // An index kept from the old entries would point into the refilled list.
        m_nSelection = -1;
    }
    void AddListEntry(const std::string& text) override { m_list.push_back(text); }
    void SelectListEntry(int index) override { m_nSelection = index; }
    int GetListSelection() const override { return m_nSelection; }
    std::string GetListEntry(int index) const override {
        return index >= 0 && index < static_cast<int>(m_list.size())
                   ? m_list[static_cast<size_t>(index)]
                   : std::string();
    }

    void SetProgressRange(int lower, int upper) override {
        m_nProgressLower = lower;
        m_nProgressUpper = upper;
    }
    void SetProgressStep(int step) override { m_nProgressStep = step; }
    void SetProgressPos(int position) override { m_nProgressPos = position; }

    int MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                   MessageKind) override {
        // Recorded before the answer is chosen, so a box that gets the default OK is listed too.
        m_boxes.push_back({text, title, buttons});
        if (m_answers.empty()) {
            return IDOK;
        }
        int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    void EndDialog(int result) override { m_results.push_back(result); }

    ScreenRect GetWindowRect() const override { return m_window; }
    ScreenRect GetParentRect() const override { return m_parent; }
    void MoveWindow(int left, int top) override {
        // The size is read from the old rectangle before the assignment replaces it: the initial
        // 400 by 300 window moved to (100, 50) becomes {100, 50, 500, 350}.
        m_window = {left, top, left + m_window.Width(), top + m_window.Height()};
    }

    // Helpers for the assertions.
    bool IsEnabled(int id) const {
        auto it = m_enabled.find(id);
        return it == m_enabled.end() || it->second; // controls start enabled
    }
    bool IsChecked(int id) const {
        auto it = m_checked.find(id);
        // Unlike IsEnabled, an id that was never set counts as off.
        return it != m_checked.end() && it->second;
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const Box& b : m_boxes)
            texts.push_back(b.text);
        return texts;
    }

    std::map<int, std::string> m_texts;
    std::map<int, bool> m_enabled;
    std::map<int, bool> m_checked;
    std::vector<std::string> m_statusHistory;
    std::vector<std::string> m_list;
    int m_nSelection = -1;
    int m_nProgressLower = 0;
    int m_nProgressUpper = 0;
    int m_nProgressStep = 0;
    int m_nProgressPos = 0;
    std::vector<Box> m_boxes;
    // Used up from the front, one per box; answers left over go to later boxes.
    std::deque<int> m_answers;
    // Holds one entry per EndDialog call, so comparing it with a one-element vector also shows
    // that the dialog ended just once.
    std::vector<int> m_results;
    ScreenRect m_window{0, 0, 400, 300};
    ScreenRect m_parent{0, 0, 1200, 800};
};
