// The sweep definition form on scripted controls: defaults, units, the modified flag, the
// segment commands, Save, Save As, Close, and the mended paths (pending input at the close box,
// failed saves, replacing files, text that is not a number, the 100-segment table).

#include "ViewFixture.h"
#include "setup/SetupFile.h"

#include <sys/stat.h>

namespace {

using Form = ViewFixture;

TEST_F(Form, ANewDefinitionShowsTheDefaults) {
    Open();
    EXPECT_EQ(Field(IDC_TESTNAME), "");
    EXPECT_TRUE(m_controls.GetCheck(IDC_DBM));
    EXPECT_FALSE(m_controls.GetCheck(IDC_DBMV));
    EXPECT_EQ(Field(IDC_XMIN), "-50.00");
    EXPECT_EQ(Field(IDC_XMAX), "10.00");
    EXPECT_TRUE(m_controls.GetCheck(IDC_AUTOSCALE));
    EXPECT_FALSE(m_controls.IsEnabled(IDC_XMIN));
    EXPECT_FALSE(m_controls.IsEnabled(IDC_XMAX));
    EXPECT_EQ(Field(IDC_YMIN), "5.00");
    EXPECT_EQ(Field(IDC_YMAX), "30.00");
    EXPECT_EQ(Field(IDC_SPECLIMIT), "60.0");
    EXPECT_EQ(Field(IDC_RANGELIMIT), "0.0");
    EXPECT_EQ(m_host.Rows(), std::vector<std::string>{"-50.00|10.00|1.00"});
    EXPECT_EQ(m_host.m_headings, (std::vector<std::string>{"Min", "Max", "Size"}));
    EXPECT_EQ(m_host.m_widths, (std::vector<int>{62, 62, 62}));
    EXPECT_EQ(m_host.m_nRowHeight, 22);
    // No "Vorlane.ini": every range and notch button is "N/A" and disabled.
    for (int id : {IDC_RANGE1, IDC_RANGE4, IDC_NOTCH1, IDC_NOTCH4}) {
        EXPECT_EQ(Field(id), "N/A");
        EXPECT_FALSE(m_controls.IsEnabled(id));
    }
    EXPECT_FALSE(m_pDocument->IsModified());
}

TEST_F(Form, RangeAndNotchButtonsComeFromTheSettings) {
    WriteOptions("[Options]\r\nRange1=5:42 MHz\r\nRange2=5:65 MHz\r\nRange3=\r\nNotch1=21.4 "
                 "MHz\r\nNotch2=33 MHz\r\n");
    Open();
    EXPECT_EQ(Field(IDC_RANGE2), "5:65 MHz");
    EXPECT_TRUE(m_controls.GetCheck(IDC_RANGE1));
    EXPECT_FALSE(m_controls.GetCheck(IDC_RANGE2));
    EXPECT_EQ(Field(IDC_RANGE3), "N/A"); // present but empty
    EXPECT_FALSE(m_controls.IsEnabled(IDC_RANGE3));
    EXPECT_TRUE(m_controls.GetCheck(IDC_NOTCH1));

    m_controls.ClickRadio(IDC_NOTCH2, {IDC_NOTCH1, IDC_NOTCH2, IDC_NOTCH3, IDC_NOTCH4});
    m_pView->OnNotchButton(IDC_NOTCH2);
    EXPECT_EQ(Def().GetNotchFreq(), "33 MHz");
    EXPECT_FALSE(m_controls.GetCheck(IDC_NOTCH1));
    EXPECT_TRUE(m_pDocument->IsModified());
}

TEST_F(Form, DBmVShowsEveryPowerHigherAndSavesTheDbmValues) {
    const std::string path =
        WritePlan("Plan.swp", PlanText("P", "dBm", {"-40.00\t-22.00\t2.00", "0.00\t10.00\t0.50"}));
    Open(path);
    ClickUnits(IDC_DBMV);
    EXPECT_EQ(m_host.Rows(), (std::vector<std::string>{"8.75|26.75|2.00", "48.75|58.75|0.50"}));
    EXPECT_EQ(Field(IDC_XMIN), "8.75");
    EXPECT_EQ(Field(IDC_XMAX), "58.75");
    EXPECT_TRUE(m_pDocument->IsModified());

    m_pView->OnFileSave();
    EXPECT_FALSE(m_pDocument->IsModified());
    const std::string written = TempDir::Read(path);
    EXPECT_NE(written.find("Units=dBmV\r\n"), std::string::npos);
    EXPECT_NE(written.find("XMin=-40.00\r\nXMax=10.00\r\n"), std::string::npos);
    EXPECT_NE(written.find(
                  "Segments=2\r\nMin\tMax\tStep\r\n-40.00\t-22.00\t2.00\r\n0.00\t10.00\t0.50\r\n"),
              std::string::npos);
    EXPECT_TRUE(m_ui.m_boxes.empty());
}

TEST_F(Form, PerHertzPowersFollowTheRangeAndConvertingBackLeavesTheDbmValues) {
    WriteOptions("[Options]\r\nRange1=5:42 MHz\r\nRange2=5:65 MHz\r\n");
    const std::string path = WritePlan("Plan.swp", PlanText("P", "dBm", {"-40.00\t-22.00\t2.00"}));
    Open(path);
    ClickUnits(IDC_DBMVHZ);
    // 37 MHz: 10 log10(37e6) = 75.68 dB.
    EXPECT_EQ(m_host.Rows()[0], "-66.93|-48.93|2.00");
    m_controls.ClickRadio(IDC_RANGE2, {IDC_RANGE1, IDC_RANGE2, IDC_RANGE3, IDC_RANGE4});
    m_pView->OnRangeButton(IDC_RANGE2);
    // 60 MHz: 77.78 dB.
    EXPECT_EQ(m_host.Rows()[0], "-69.03|-51.03|2.00");
    EXPECT_EQ(Def().GetFreqRange(), "5:65 MHz");
    for (int id : {IDC_DBUVHZ, IDC_DBUV, IDC_DBMVHZ, IDC_DBM}) {
        ClickUnits(id);
    }
    EXPECT_EQ(m_host.Rows()[0], "-40.00|-22.00|2.00");
    EXPECT_EQ(Def().m_Segments[0].fMin, -40.0f);
    EXPECT_EQ(Def().m_Segments[0].fMax, -22.0f);
}

TEST_F(Form, XAxisChangesCountFromTheSecondDecimal) {
    const std::string path =
        WritePlan("Plan.swp", PlanText("P", "dBmV/Hz", {"-40.00\t-22.00\t2.00"}));
    Open(path);
    m_controls.SetCheck(IDC_AUTOSCALE, false);
    m_pView->OnAutoScale();
    EXPECT_TRUE(m_controls.IsEnabled(IDC_XMAX));
    const std::string shown = Field(IDC_XMAX);
    m_pDocument->SetModifiedFlag(false);
    Def().m_bAuto = false;               // the check box went into the document already
    m_controls.SetText(IDC_XMAX, shown); // retyped unchanged
    m_pView->UpdateSetup();
    EXPECT_FALSE(m_pDocument->IsModified());

    float value = 0.0f;
    ASSERT_TRUE(ParseNumber(shown, value));
    m_controls.SetText(IDC_XMAX, FormatPower(value + 0.01f));
    m_pView->UpdateSetup();
    EXPECT_TRUE(m_pDocument->IsModified());
    EXPECT_EQ(FormatPower(Def().GetXMax()), FormatPower(value + 0.01f));
}

TEST_F(Form, FieldChangesReachTheDocumentExactly) {
    Open();
    m_controls.SetText(IDC_TESTNAME, "Amp 7");
    m_controls.SetText(IDC_SPECLIMIT, "42.5");
    m_controls.SetText(IDC_YMAX, "55");
    m_controls.SetCheck(IDC_AUTOSCALE, false);
    m_pView->UpdateSetup();
    EXPECT_EQ(Def().m_strTitle, "Amp 7");
    EXPECT_EQ(Def().m_fSpecLimit, 42.5f);
    EXPECT_EQ(Def().m_fGraphMax, 55.0f);
    EXPECT_FALSE(Def().m_bAuto);
    EXPECT_TRUE(m_pDocument->IsModified());
}

TEST_F(Form, InsertAndDeleteStep) {
    const std::string path = WritePlan("Plan.swp", PlanText("P", "dBm", {"-30.00\t-20.00\t0.50"}));
    Open(path);
    m_pView->OnDeleteStep(); // the only row stays
    EXPECT_EQ(m_host.Rows().size(), 1u);
    m_pView->OnInsertStep();
    EXPECT_EQ(m_host.Rows(),
              (std::vector<std::string>{"-30.00|-20.00|0.50", "-20.00|-20.00|0.50"}));
    TypeCell(1, 1, "-10");
    m_pView->UpdateSetup();
    EXPECT_EQ(Def().m_nSegments, 2);
    EXPECT_EQ(Def().m_Segments[1].fMax, -10.0f);

    // Deleting the last row moves the current row onto the row that is now last, so that
    // Insert Step copies a real row.
    List().OnClick(1, 0);
    m_pView->OnDeleteStep();
    EXPECT_EQ(List().m_nRow, 0);
    m_pView->OnInsertStep();
    EXPECT_EQ(m_host.Rows()[1], "-20.00|-20.00|0.50");
}

TEST_F(Form, SaveAsProposesANameMadeSafeFromTheTitleInThePlansDirectory) {
    Open();
    m_controls.SetText(IDC_TESTNAME, "LNA 5/42 a/b");
    m_ui.m_chosen.push_back(m_dir.Path("Plans/LNA.swp"));
    m_pView->OnFileSaveAs();
    ASSERT_EQ(m_ui.m_proposed.size(), 1u);
    EXPECT_EQ(m_ui.m_proposed[0], m_paths.m_strPlansDir + "LNA 5_42 a_b.swp");
    EXPECT_EQ(m_pDocument->GetPathName(), m_dir.Path("Plans/LNA.swp"));
    EXPECT_EQ(m_pDocument->GetTitle(), "LNA.swp");
    EXPECT_EQ(m_controls.m_nTitleChanges, 1);
    EXPECT_FALSE(m_pDocument->IsModified());
    EXPECT_NE(TempDir::Read(m_dir.Path("Plans/LNA.swp")).find("Title=LNA 5/42 a/b\r\n"),
              std::string::npos);

    // The title is file text (Windows-1252); the name is UTF-8.
    Open();
    m_controls.SetText(IDC_TESTNAME, "Verst\xE4rker \x96 Kanal 2");
    m_pView->OnFileSaveAs(); // cancelled
    EXPECT_EQ(m_ui.m_proposed.back(),
              m_paths.m_strPlansDir + "Verst\xC3\xA4rker \xE2\x80\x93 Kanal 2.swp");

    // Without a title the document's own name is proposed, not a hidden ".swp".
    Open();
    m_pView->OnFileSaveAs(); // cancelled
    EXPECT_EQ(m_ui.m_proposed.back(), m_paths.m_strPlansDir + "SwpDef1.swp");
    EXPECT_EQ(m_pDocument->GetPathName(), "");
}

TEST_F(Form, SaveAsAsksBeforeReplacingAFile) {
    const std::string other = WritePlan("Other.swp", "keep me\r\n");
    Open();
    m_controls.SetText(IDC_TESTNAME, "T");
    m_ui.m_chosen = {other, other};
    m_ui.m_answers = {IDNO, IDYES};
    // No returns to the file dialog with the refused name; the second choice is replaced.
    m_pView->OnFileSaveAs();
    ASSERT_EQ(m_ui.m_boxes.size(), 2u);
    EXPECT_EQ(m_ui.m_boxes[0].text, "Other.swp already exists.\nDo you want to replace it?");
    ASSERT_EQ(m_ui.m_proposed.size(), 2u);
    EXPECT_EQ(m_ui.m_proposed[1], other);
    EXPECT_EQ(TempDir::Read(other).substr(0, 9), "Version=4");
    EXPECT_FALSE(m_pDocument->IsModified());

    // No, then Cancel in the file dialog: nothing is written.
    const std::string third = WritePlan("Third.swp", "keep me too\r\n");
    Open();
    m_controls.SetText(IDC_TESTNAME, "T");
    m_ui.m_chosen = {third};
    m_ui.m_answers = {IDNO};
    m_pView->OnFileSaveAs();
    EXPECT_EQ(TempDir::Read(third), "keep me too\r\n");
    EXPECT_TRUE(m_pDocument->IsModified());
}

TEST_F(Form, AFailedSaveSaysWhyAndStaysModified) {
    const std::string path = WritePlan("Plan.swp", PlanText("P", "dBm", {"-30.00\t-20.00\t0.50"}));
    Open(path);
    m_controls.SetText(IDC_TESTNAME, "changed");
    // The directory can no longer be written (tests run as root, so it is removed instead).
    std::filesystem::remove_all(m_dir.Path("Plans"));
    m_pView->OnFileSave();
    ASSERT_EQ(m_ui.m_boxes.size(), 1u);
    EXPECT_EQ(m_ui.m_boxes[0].caption, "Error");
    EXPECT_NE(m_ui.m_boxes[0].text.find("could not be saved as " + path), std::string::npos);
    EXPECT_NE(m_ui.m_boxes[0].text.find("No such file or directory"), std::string::npos);
    EXPECT_TRUE(m_pDocument->IsModified());
}

TEST_F(Form, CloseAsksOnlyWhenSomethingChanged) {
    struct Case {
        int answer;
        int closes;
        bool saved;
    };
    for (const Case& c : {Case{IDYES, 1, true}, Case{IDNO, 1, false}, Case{IDCANCEL, 0, false}}) {
        const std::string path =
            WritePlan("Plan.swp", PlanText("P", "dBm", {"-30.00\t-20.00\t0.50"}));
        m_controls.m_nCloseRequests = 0;
        m_ui.m_boxes.clear();
        Open(path);
        m_pView->OnFileClose(); // nothing changed: closes without a question
        EXPECT_TRUE(m_ui.m_boxes.empty());
        EXPECT_EQ(m_controls.m_nCloseRequests, 1);

        m_controls.m_nCloseRequests = 0;
        TypeCell(0, 2, "0.25");
        m_ui.m_answers = {c.answer};
        m_pView->OnFileClose();
        ASSERT_EQ(m_ui.m_boxes.size(), 1u);
        EXPECT_EQ(m_ui.m_boxes[0].text, "Save changes before closing?");
        EXPECT_EQ(m_ui.m_boxes[0].caption, "File Close");
        EXPECT_EQ(m_ui.m_boxes[0].buttons, MessageButtons::YesNoCancel);
        EXPECT_EQ(m_controls.m_nCloseRequests, c.closes) << c.answer;
        EXPECT_EQ(TempDir::Read(path).find("0.25\r\n") != std::string::npos, c.saved) << c.answer;
        // The close request that follows asks nothing more after Yes or No.
        if (c.closes) {
            EXPECT_TRUE(m_pFrame->OnClose());
            EXPECT_EQ(m_ui.m_boxes.size(), 1u) << m_ui.m_boxes.back().text;
        }
    }
}

TEST_F(Form, TheCloseBoxTakesTypedInputAndAsks) {
    Open();
    m_controls.SetText(IDC_TESTNAME, "typed, not saved");
    m_ui.m_answers = {IDCANCEL};
    EXPECT_FALSE(m_pFrame->OnClose());
    ASSERT_EQ(m_ui.m_boxes.size(), 1u);
    EXPECT_EQ(m_ui.m_boxes[0].text, "Save changes to SwpDef1?");
    EXPECT_EQ(m_ui.m_boxes[0].buttons, MessageButtons::YesNoCancel);

    // Yes with a cancelled Save As keeps the window; with a file chosen it closes.
    m_ui.m_answers = {IDYES};
    EXPECT_FALSE(m_pFrame->OnClose());
    m_ui.m_answers = {IDYES};
    m_ui.m_chosen.push_back(m_dir.Path("Plans/typed.swp"));
    EXPECT_TRUE(m_pFrame->OnClose());
    EXPECT_NE(TempDir::Read(m_dir.Path("Plans/typed.swp")).find("Title=typed, not saved"),
              std::string::npos);

    // A cell typed into and not left yet counts as well.
    Open();
    List().OnClick(0, 0);
    m_host.Type("-45");
    m_ui.m_answers = {IDNO};
    m_ui.m_boxes.clear();
    EXPECT_TRUE(m_pFrame->OnClose());
    EXPECT_EQ(m_ui.m_boxes.size(), 1u);
}

TEST_F(Form, TextThatIsNotANumberIsRefusedAndTheValueKept) {
    Open();
    m_controls.SetText(IDC_SPECLIMIT, "forty");
    m_controls.SetText(IDC_YMIN, "12abc");
    EXPECT_FALSE(m_pView->UpdateSetup());
    ASSERT_EQ(m_ui.m_boxes.size(), 2u);
    EXPECT_EQ(m_ui.m_boxes[0].text,
              "Acceptable NPR: \"forty\" is not a number.\nThe value it had, 60.0, is kept.");
    EXPECT_EQ(Field(IDC_SPECLIMIT), "60.0");
    EXPECT_EQ(Field(IDC_YMIN), "5.00");
    EXPECT_EQ(Def().m_fSpecLimit, 60.0f);
    // Close does not go on behind the message.
    m_controls.SetText(IDC_YMAX, "");
    m_pView->OnFileClose();
    EXPECT_EQ(m_controls.m_nCloseRequests, 0);

    m_ui.m_boxes.clear();
    TypeCell(0, 1, "1O.5");
    ASSERT_EQ(m_ui.m_boxes.size(), 1u);
    EXPECT_EQ(m_ui.m_boxes[0].text,
              "Segment 1, Max: \"1O.5\" is not a number.\nThe value it had, 10.00, is kept.");
    EXPECT_EQ(m_host.Rows()[0], "-50.00|10.00|1.00");
}

TEST_F(Form, TheHundredAndFirstRowIsRefused) {
    std::vector<std::string> rows(100, "-30.00\t-20.00\t1.00");
    Open(WritePlan("Full.swp", PlanText("Full", "dBm", rows)));
    List().OnClick(99, 2);
    List().PreTranslateKeyDown(CEditListCtrl::Key::Tab, false);
    m_pView->OnInsertStep();
    ASSERT_EQ(m_ui.m_boxes.size(), 2u);
    EXPECT_EQ(m_ui.m_boxes[0].text, "A sweep definition holds at most 100 segments.");
    EXPECT_EQ(m_host.Rows().size(), 100u);
    m_pView->UpdateSetup();
    EXPECT_EQ(Def().m_nSegments, 100);
}

TEST_F(Form, TheSummaryCountsTheStepsAsTheSweepDoes) {
    WriteOptions("[Communication]\r\nBaud=19200\r\n");
    // -30 to 0 in 0.1: the sweep runs 301 steps (the file reader's count is 300).
    Open(WritePlan("Plan.swp", PlanText("P", "dBm", {"-30.00\t0.00\t0.10", "0.00\t5.00\t1.00"})));
    EXPECT_EQ(Field(IDC_SUMMARY),
              "Total steps: 307   Duration: about 7 s at 19200 baud   Highest level: 5.00 dBm");
    // The line follows rows added and removed in the list.
    List().InsertRowAfter(1);
    EXPECT_EQ(Field(IDC_SUMMARY).substr(0, 16), "Total steps: 308");
    List().DeleteRow(2);
    EXPECT_EQ(Field(IDC_SUMMARY).substr(0, 16), "Total steps: 307");
    ClickUnits(IDC_DBMV);
    EXPECT_EQ(Field(IDC_SUMMARY),
              "Total steps: 307   Duration: about 7 s at 19200 baud   Highest level: 53.75 dBmV");
    // While a cell is typed into, the line follows what it shows.
    List().OnClick(1, 1);
    m_host.Type("58.75");
    m_pView->UpdateSummary();
    EXPECT_EQ(Field(IDC_SUMMARY).substr(0, 18), "Total steps: 312  ");
    EXPECT_NE(Field(IDC_SUMMARY).find("Highest level: 58.75 dBmV"), std::string::npos);
}

// The station's input limit beside the list, from the same settings file as the labels, with
// a warning while a segment as typed goes past it (levels compared in dBm, to the hundredth).
TEST_F(Form, TheInputLimitWarnsWhenASegmentGoesPastIt) {
    // One step: a segment whose end lies below its start sweeps its start only.
    Open(WritePlan("Plan.swp", PlanText("P", "dBm", {"-10.00\t-10.00\t1.00"})));
    EXPECT_EQ(Field(IDC_INPUTLIMIT), "Station input limit: none");

    WriteOptions("[Sweep]\r\nMaxInput=0\r\n");
    ClickUnits(IDC_DBMV);
    EXPECT_EQ(Field(IDC_INPUTLIMIT), "Station input limit: 0.00 dBm (48.75 dBmV)");
    EXPECT_FALSE(m_controls.m_warnings[IDC_INPUTLIMIT]);
    // Exactly at the limit: 48.75 dBmV is 0.00 dBm.
    TypeCell(0, 0, "48.75");
    EXPECT_FALSE(m_controls.m_warnings[IDC_INPUTLIMIT]) << Field(IDC_INPUTLIMIT);
    // One hundredth above, while it is being typed.
    List().OnClick(0, 0);
    m_host.Type("48.76");
    m_pView->UpdateSummary();
    EXPECT_TRUE(m_controls.m_warnings[IDC_INPUTLIMIT]);
    EXPECT_EQ(Field(IDC_INPUTLIMIT), "Station input limit: 0.00 dBm (48.75 dBmV). Segment 1 goes "
                                     "past it, up to 0.01 dBm: Vorlane will refuse this "
                                     "definition.");

    WriteOptions("[Sweep]\r\nMaxInput=zero\r\n");
    m_pView->UpdateSummary();
    EXPECT_TRUE(m_controls.m_warnings[IDC_INPUTLIMIT]);
    EXPECT_EQ(Field(IDC_INPUTLIMIT), "Station input limit: MaxInput=zero is not a level in dBm. "
                                     "Vorlane refuses every sweep until it is put right.");
}

} // namespace
