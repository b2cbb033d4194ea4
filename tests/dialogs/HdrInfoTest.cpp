// Header Information: what it shows, what OK stores, and that the command always leaves the
// technician and model in "Previous" for the next sweep.

#include "dialogs/HdrInfo.h"

#include "ScriptedDialogControls.h"
#include "graph/GraphTestSupport.h"
#include "platform/Profile.h"
#include "toolkit/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Holds a document, scripted controls and the logic between them. The file name is set before
// OnInitDialog because that call copies the document's values into the controls.
class HdrInfoTest : public ::testing::Test {
protected:
    HdrInfoTest() {
        m_pDoc->m_strFileName = "/data/runs/LA-820_001.txt";
        m_info.OnInitDialog();
    }
    std::string Previous(const char* key) const {
        return m_settings.GetProfileString("Previous", key, "<none>");
    }

    TempDir m_dir;
    Profile m_settings{m_dir.Path("Vorlane.ini")};
    std::unique_ptr<CVorlaneDoc> m_pDoc = MakeFivePointDoc();
    ScriptedDialogControls m_ui;
    CHdrInfo m_info{m_ui, *m_pDoc};
};

TEST_F(HdrInfoTest, ShowsTheHeaderAndOkStoresTheEditsAndMarksTheDocumentModified) {
    // Only the last part of the path is shown; the directory is dropped.
    EXPECT_EQ(m_ui.GetText(CHdrInfo::IDC_FILE_NAME), "LA-820_001.txt");
    EXPECT_EQ(m_ui.GetText(CHdrInfo::IDC_DATE), "03/14/26");
    EXPECT_EQ(m_ui.GetText(CHdrInfo::IDC_TEST_NAME), "Sample");
    EXPECT_EQ(m_ui.GetText(CHdrInfo::IDC_TECHNICIAN), "Bench 2");
    EXPECT_EQ(m_ui.GetText(CHdrInfo::IDC_MODEL), "LA-820");
    EXPECT_EQ(m_ui.GetText(CHdrInfo::IDC_SERIAL), "A10342");
    EXPECT_EQ(m_ui.GetText(CHdrInfo::IDC_NOTES), "notes of Run1.txt");

    m_ui.SetText(CHdrInfo::IDC_TECHNICIAN, "Night shift");
    m_ui.SetText(CHdrInfo::IDC_MODEL, "LA-821");
    m_ui.SetText(CHdrInfo::IDC_SERIAL, "B7");
    m_ui.SetText(CHdrInfo::IDC_NOTES, "after repair");
    // Cleared just before OK, so that the modified flag checked below can only have been set from
    // here on.
    m_pDoc->SetModifiedFlag(false);
    m_info.OnOK();
    // Plays the part of the command after the dialog has closed. back() needs a recorded result,
    // so OnOK or OnCancel has to come first.
    FinishHeaderInfo(*m_pDoc, m_settings, m_ui.m_results.back());
    EXPECT_EQ(m_ui.m_results, std::vector<int>{IDOK});
    EXPECT_EQ(m_pDoc->m_strTechnician, "Night shift");
    EXPECT_EQ(m_pDoc->m_strModel, "LA-821");
    EXPECT_EQ(m_pDoc->m_strSerial, "B7");
    EXPECT_EQ(m_pDoc->m_strNotes, "after repair");
    EXPECT_EQ(m_pDoc->m_strDateSaved, "03/14/26");
    EXPECT_EQ(m_pDoc->m_strTestName, "Sample");
    EXPECT_TRUE(m_pDoc->IsModified());
    EXPECT_EQ(Previous("Technician"), "Night shift");
    EXPECT_EQ(Previous("Model"), "LA-821");
}

TEST_F(HdrInfoTest, CancelChangesNothingButStillWritesPrevious) {
    m_ui.SetText(CHdrInfo::IDC_TECHNICIAN, "Somebody else");
    m_pDoc->SetModifiedFlag(false);
    m_info.OnCancel();
    FinishHeaderInfo(*m_pDoc, m_settings, m_ui.m_results.back());
    EXPECT_EQ(m_pDoc->m_strTechnician, "Bench 2");
    EXPECT_FALSE(m_pDoc->IsModified());
    // "Previous" is filled from the document and not from the controls, so after Cancel it
    // receives "Bench 2" and the discarded edit appears nowhere.
    EXPECT_EQ(Previous("Technician"), "Bench 2");
    EXPECT_EQ(Previous("Model"), "LA-820");
}

} // namespace
