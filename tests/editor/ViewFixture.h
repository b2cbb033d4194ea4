#pragma once
// One form on a definition, in an install directory of the test's own: "Brondel.ini" and
// "Vorlane.ini" are absent unless the test writes them.

#include "FakeListHost.h"
#include "ScriptedViewControls.h"
#include "editor/BrondelView.h"
#include "editor/ChildFrame.h"
#include "editor/EditorPaths.h"
#include "editor/SweepDocument.h"
#include "toolkit/TempDir.h"

#include <gtest/gtest.h>
#include <memory>

class ViewFixture : public ::testing::Test {
protected:
    ViewFixture() { std::filesystem::create_directories(m_dir.Path("Plans")); }

    // A new definition, or the file at `path`, in a new form.
    void Open(const std::string& path = {}) {
        m_pDocument = std::make_unique<SweepDocument>(m_paths, "SwpDef1");
        if (!path.empty()) {
            std::string why;
            ASSERT_TRUE(m_pDocument->OnOpenDocument(path, why)) << why;
        }
        m_pView = std::make_unique<CBrondelView>(*m_pDocument, m_controls, m_host, m_paths);
        m_host.m_pList = &m_pView->List();
        m_pView->OnInitialUpdate();
        m_pFrame = std::make_unique<CChildFrame>(*m_pDocument, *m_pView, m_ui);
    }
    void WriteOptions(const std::string& text) { m_dir.Write("Vorlane.ini", text); }
    std::string WritePlan(const std::string& name, const std::string& text) {
        return m_dir.Write("Plans/" + name, text);
    }
    CNprSetup& Def() { return m_pDocument->Setup(); }
    CEditListCtrl& List() { return m_pView->List(); }
    // The user clicks a units button.
    void ClickUnits(int id) {
        m_controls.ClickRadio(id, {IDC_DBM, IDC_DBMV, IDC_DBUV, IDC_DBMVHZ, IDC_DBUVHZ});
        m_pView->OnUnitsButton();
    }
    // The user types into a cell and leaves it.
    void TypeCell(int row, int col, const std::string& text) {
        List().OnClick(row, col);
        m_host.Type(text);
        List().OnEditorKillFocus();
    }
    std::string Field(int id) const { return m_controls.GetText(id); }

    TempDir m_dir;
    EditorPaths m_paths = SetupPaths(m_dir.Path("Brondel"));
    ScriptedUi m_ui;
    ScriptedViewControls m_controls{m_ui};
    FakeListHost m_host;
    std::unique_ptr<SweepDocument> m_pDocument;
    std::unique_ptr<CBrondelView> m_pView;
    std::unique_ptr<CChildFrame> m_pFrame;
};

// A version 4 definition with the given segment lines ("min\tmax\tstep").
inline std::string PlanText(const std::string& title, const std::string& units,
                            const std::vector<std::string>& segments,
                            const std::string& range = "5:42 MHz") {
    std::string text =
        "Version=4\r\nTitle=" + title +
        "\r\nSpecLimit=40.0\r\nRangeLimit=15.0\r\nGraphMin=0.00\r\nGraphMax=60.00\r\n"
        "XMin=-40.00\r\nXMax=10.00\r\nAuto=1\r\nUnits=" +
        units + "\r\nFreqRange=" + range +
        "\r\nNotchFreq=21.4 MHz\r\nSegments=" + std::to_string(segments.size()) +
        "\r\nMin\tMax\tStep\r\n";
    for (const std::string& s : segments) {
        text += s + "\r\n";
    }
    return text;
}
