// The power sweep dialog's own logic: opening and placement, the list of sweep definitions,
// loading one, and the range and notch buttons.

#include "SweepFixture.h"
#include "comm/Instrument.h"
#include "sweep/SetupFileList.h"

#include <algorithm>

namespace {

using SweepDialog = SweepFixture;

const std::vector<SegmentSpec> kOneSegment = {{-30.0f, -28.0f, 1.0f}};

std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST(SetupFileListTest, EntriesOfFileNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"Sample.swp", "Sample"},   {"Amp.swp.swp", "Amp"}, {"X.SWP", "X.SWP"},
        {"My Plan.swp", "My Plan"}, {".swp", ".swp"},       {"a.swpx.swp", "a"}};
    for (auto [file, entry] : cases) {
        EXPECT_EQ(SetupListEntry(file), entry) << file;
    }
}

TEST(SetupFileListTest, SearchMatchesTheExtensionWithoutCaseAndSkipsDirectories) {
    TempDir dir;
    for (const char* name : {"Amp.swp.swp", "X.SWP", "b.Swp", "notes.txt", "swp", "old.swp.bak"}) {
        dir.Write(std::string("Plans/") + name, "Version=4\r\n");
    }
    std::filesystem::create_directories(dir.Path("Plans/Folder.swp"));
    EXPECT_EQ(Sorted(FindSetupFiles(dir.Dir() + "Plans/")),
              (std::vector<std::string>{"Amp.swp.swp", "X.SWP", "b.Swp"}));
    // A directory without its separator is a prefix of the names in its parent, as the
    // search pattern directory + "*.swp" has always meant.
    EXPECT_EQ(FindSetupFiles(dir.Dir() + "Plans/X"), std::vector<std::string>{"X.SWP"});
    EXPECT_TRUE(FindSetupFiles(dir.Dir() + "Missing/").empty());
}

TEST(SetupFileListTest, NamesComeInNameOrderWithoutRegardToCase) {
    TempDir dir;
    // Created in an order of their own, so that the directory's order shows through if the
    // list is not sorted.
    for (const char* name : {"zeta.swp", "Beta.swp", "_under.swp", "alpha.swp", "ALPHA.swp",
                             "beta2.swp", "10dB.swp", "Gamma.SWP"}) {
        dir.Write(std::string("Plans/") + name, "Version=4\r\n");
    }
    // Letters compare in upper case, so "_" (after "Z") follows the letters.
    EXPECT_EQ(FindSetupFiles(dir.Dir() + "Plans/"),
              (std::vector<std::string>{"10dB.swp", "ALPHA.swp", "alpha.swp", "Beta.swp",
                                        "beta2.swp", "Gamma.SWP", "zeta.swp", "_under.swp"}));
}

TEST_F(SweepDialog, OpeningPlacesTheDialogAndShowsThePreviousHeader) {
    WriteDefinition("Test", DefinitionText(kOneSegment));
    Settings().WriteProfileString("Previous", "Technician", "Ann");
    Settings().WriteProfileString("Previous", "Model", "LNA-7");
    Settings().WriteProfileString("Previous", "Serial", "42");
    Settings().WriteProfileString("Previous", "Notes", "again");
    m_ui.m_parent = {100, 50, 1300, 850};
    m_ui.m_window = {0, 0, 400, 300};
    Open();
    // Right edge 10 pixels inside the parent's; top at half the parent's height less half
    // the dialog's.
    EXPECT_EQ(m_ui.m_window.left, 1300 - 10 - 400);
    EXPECT_EQ(m_ui.m_window.top, 400 - 150);
    EXPECT_EQ(m_ui.m_window.Width(), 400);
    EXPECT_EQ(m_ui.GetText(IDC_STATUS), "Checking connection...");
    EXPECT_EQ(m_ui.GetText(IDC_TECHNICIAN), "Ann");
    EXPECT_EQ(m_ui.GetText(IDC_MODEL), "LNA-7");
    EXPECT_EQ(m_ui.GetText(IDC_SERIAL), "42");
    EXPECT_EQ(m_ui.GetText(IDC_NOTES), "again");
    EXPECT_FALSE(m_ui.IsEnabled(IDC_START));
    for (int id : {IDC_RANGE2, IDC_RANGE3, IDC_RANGE4, IDC_NOTCH2, IDC_NOTCH3, IDC_NOTCH4}) {
        EXPECT_FALSE(m_ui.IsEnabled(id)) << id;
    }
    EXPECT_TRUE(m_pDialog->HasCommandOut());
    EXPECT_EQ(m_pDialog->GetPhase(), CPwrSweep::Identifying);
    EXPECT_EQ(Commands(), std::vector<std::string>{"X"});
    EXPECT_TRUE(m_ui.m_boxes.empty());

    // The labels read: START and the buttons the instrument has become usable.
    RunUntil([this] { return m_pDialog->GetPhase() == CPwrSweep::Ready; });
    EXPECT_TRUE(m_ui.IsEnabled(IDC_START));
    EXPECT_EQ(m_ui.GetText(IDC_RANGE2), "5:65 MHz");
    EXPECT_EQ(m_ui.GetText(IDC_NOTCH3), "310 MHz");
    EXPECT_TRUE(m_ui.IsEnabled(IDC_RANGE4));
    EXPECT_TRUE(m_ui.IsEnabled(IDC_NOTCH4));
    EXPECT_TRUE(m_ui.IsChecked(IDC_RANGE1));
    EXPECT_TRUE(m_ui.IsChecked(IDC_NOTCH1));
}

TEST_F(SweepDialog, ListSelectsTheFirstEntryBeginningWithTheNameAndLoadsTheName) {
    Values().m_strListName = "amp"; // the combo box's search ignores case
    WriteDefinition("Amp2", DefinitionText({{-10.0f, -10.0f, 1.0f}}));
    WriteDefinition("Amp", DefinitionText(kOneSegment));
    WriteDefinition("Other", DefinitionText(kOneSegment));
    WriteDefinition("amp", DefinitionText(kOneSegment, "dBmV"));
    Open();
    EXPECT_EQ(m_ui.m_list, (std::vector<std::string>{"Amp", "amp", "Amp2", "Other"}));
    // The first in name order is selected...
    EXPECT_EQ(m_ui.m_nSelection, 0);
    // ...but the current name is what is loaded.
    EXPECT_EQ(m_pDialog->m_pSetup->m_strFileName, "amp.swp");
    EXPECT_EQ(m_pDialog->m_pSetup->GetUnits(), 1);
    EXPECT_TRUE(m_ui.m_boxes.empty());

    // Picking another entry makes it the current definition, here and in the settings.
    const int other = static_cast<int>(std::find(m_ui.m_list.begin(), m_ui.m_list.end(), "Amp2") -
                                       m_ui.m_list.begin());
    m_ui.SelectListEntry(other);
    m_pDialog->OnSelchangeSetupList();
    EXPECT_EQ(Values().m_strListName, "Amp2");
    EXPECT_EQ(Settings().GetProfileString("Paths", "List"), "Amp2");
    EXPECT_EQ(m_pDialog->m_pSetup->m_strFileName, "Amp2.swp");
    EXPECT_FLOAT_EQ(m_pDialog->m_pSetup->GetMinPower(0), -10.0f);
}

TEST_F(SweepDialog, UnreadableDefinitionsAreReportedAndSweepNothing) {
    const struct {
        const char* name;
        const char* file; // written as Plans/<file>, or nothing
        const char* contents;
    } cases[] = {
        {"no file at all", nullptr, nullptr},
        {"not a definition", "Test.swp", "Title=abc\r\n"},
        {"no segments", "Test.swp", "Version=4\r\nTitle=x\r\nSegments=0\r\n"},
        // Not the defaults of a new definition (-50 to +10 dBm): nobody wrote this file.
        {"empty file", "Test.swp", ""},
        // X.SWP is listed whole, so the name looks for X.SWP.swp.
        {"upper-case extension", "X.SWP", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCase();
        if (c.file) {
            m_dir.Write(std::string("Plans/") + c.file,
                        c.contents ? c.contents : DefinitionText(kOneSegment));
        }
        if (std::string(c.name) == "upper-case extension") {
            Values().m_strListName = "X.SWP";
        }
        OpenReady();
        ASSERT_EQ(m_ui.m_boxes.size(), 1u);
        EXPECT_EQ(m_ui.m_boxes[0].text, "Error reading selected setup file.");
        EXPECT_EQ(m_ui.m_boxes[0].title, "Error");
        EXPECT_EQ(m_pDialog->m_pSetup->m_nSegments, 0);
        EXPECT_FALSE(m_ui.IsEnabled(IDC_START));
        // Should START be run all the same (as an unattended run does), it ends at once.
        StartAndRun();
        EXPECT_EQ(m_ui.m_results, std::vector<int>{IDOK});
        EXPECT_EQ(m_pDoc->m_nCount, 0);
        EXPECT_EQ(Tail(Commands(), 3), (std::vector<std::string>{"H110", "A031F0000", "Q"}));
    }
}

TEST_F(SweepDialog, StartIsUsableOnlyWhileADefinitionIsLoaded) {
    m_dir.Write("Plans/Test.swp", "");
    WriteDefinition("Good", DefinitionText(kOneSegment));
    OpenReady();
    EXPECT_FALSE(m_ui.IsEnabled(IDC_START));
    ASSERT_EQ(m_ui.m_list, (std::vector<std::string>{"Good", "Test"}));

    m_ui.SelectListEntry(0);
    m_pDialog->OnSelchangeSetupList();
    EXPECT_TRUE(m_ui.IsEnabled(IDC_START));

    m_ui.SelectListEntry(1);
    m_pDialog->OnSelchangeSetupList();
    EXPECT_FALSE(m_ui.IsEnabled(IDC_START));
    EXPECT_EQ(m_ui.m_boxes.size(), 2u) << "one message at opening, one at the second pick";
}

TEST_F(SweepDialog, DebugPathShowsTheSearchDirectoryFirst) {
    WriteDefinition("Test", DefinitionText(kOneSegment));
    Settings().WriteProfileInt("Debug", "Path", 1);
    Open();
    ASSERT_EQ(m_ui.m_boxes.size(), 1u);
    EXPECT_EQ(m_ui.m_boxes[0].text, Values().m_strPlansDir);
    EXPECT_EQ(m_ui.m_boxes[0].title, "Debug - search directory");
    m_pDialog->OnRefresh();
    EXPECT_EQ(m_ui.m_boxes.size(), 2u);
    EXPECT_EQ(m_ui.m_list, std::vector<std::string>{"Test"});
}

TEST_F(SweepDialog, RangeAndNotchButtonsFollowTheDefinitionAndTheInstrument) {
    const struct {
        const char* name;
        const char* version;
        std::vector<std::string> ranges, notches;
        const char* freqRange; // of the definition
        const char* notchFreq;
        int storedRange, storedNotch; // "Sweep" settings
        int unattendedRange;
        int range, notch; // checked
        std::vector<bool> rangeEnabled, notchEnabled;
    } cases[] = {
        // Trailing blanks do not count.
        {"range text with a blank",
         "V3.00",
         {"5:65 MHz", "5:42 MHz", "50:550 MHz", "50:860 MHz"},
         {"20 MHz", "40 MHz", "310 MHz", "520 MHz"},
         "5:42 MHz ",
         "40 MHz",
         1,
         1,
         0,
         2,
         2,
         {true, true, true, true},
         {true, true, true, true}},
        // Labels padded by the "M" reply.
        {"padded labels",
         "V4.00",
         {"5:42 MHz", "5:65 MHz", "50:550 MHz", "50:860 MHz"},
         {"20 MHz", "40 MHz", "310 MHz", "520 MHz"},
         "5:65 MHz",
         "310 MHz",
         1,
         1,
         0,
         2,
         3,
         {true, true, true, true},
         {true, true, true, true}},
        // An unattended range number wins over the definition.
        {"unattended range",
         "V3.00",
         {"5:42 MHz", "5:65 MHz", "50:550 MHz", "50:860 MHz"},
         {"20 MHz", "40 MHz", "310 MHz", "520 MHz"},
         "5:42 MHz",
         "N/A",
         1,
         1,
         3,
         3,
         1,
         {true, true, true, true},
         {true, true, true, true}},
        // Two notches: buttons 3 and 4 stay disabled whatever their labels say, and a stored
        // notch 3 falls back to 1; empty range labels disable their buttons.
        {"two notches",
         "V3.00",
         {"5:42 MHz", "5:65 MHz", "", ""},
         {"20 MHz", "40 MHz", "0 MHz", "0 MHz"},
         "N/A",
         "N/A",
         1,
         3,
         0,
         1,
         1,
         {true, true, false, false},
         {true, true, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCase();
        InstrumentConfig& config = m_model.Config();
        config.m_strVersion = c.version;
        for (int i = 0; i < 4; ++i) {
            config.m_strRangeLabels[i] = c.ranges[static_cast<size_t>(i)];
            config.m_strNotchLabels[i] = c.notches[static_cast<size_t>(i)];
        }
        Settings().WriteProfileInt("Sweep", "Range", c.storedRange);
        Settings().WriteProfileInt("Sweep", "Notch", c.storedNotch);
        Values().m_nUnattendedRange = c.unattendedRange;
        WriteDefinition("Test", DefinitionText(kOneSegment, "dBm", c.freqRange, c.notchFreq));
        OpenReady();
        const int ranges[4] = {IDC_RANGE1, IDC_RANGE2, IDC_RANGE3, IDC_RANGE4};
        const int notches[4] = {IDC_NOTCH1, IDC_NOTCH2, IDC_NOTCH3, IDC_NOTCH4};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(m_ui.IsChecked(ranges[i]), c.range == i + 1) << "range " << i + 1;
            EXPECT_EQ(m_ui.IsChecked(notches[i]), c.notch == i + 1) << "notch " << i + 1;
            EXPECT_EQ(m_ui.IsEnabled(ranges[i]), c.rangeEnabled[static_cast<size_t>(i)])
                << "range " << i + 1;
            EXPECT_EQ(m_ui.IsEnabled(notches[i]), c.notchEnabled[static_cast<size_t>(i)])
                << "notch " << i + 1;
            // Range labels trimmed on the buttons and in the settings; notch labels as read.
            const std::string range = Context().m_commObjects.m_pInstrument->RangeLabel(i + 1);
            const std::string notch = Context().m_commObjects.m_pInstrument->NotchLabel(i + 1);
            EXPECT_EQ(m_ui.GetText(ranges[i]), std::string(TrimRight(range)));
            EXPECT_EQ(m_ui.GetText(notches[i]), notch);
            EXPECT_EQ(Settings().GetProfileString("Options", Format("Range%d", i + 1), "?"),
                      std::string(TrimRight(range)));
            // (The settings file keeps no blanks around a value.)
            EXPECT_EQ(Settings().GetProfileString("Options", Format("Notch%d", i + 1), "?"),
                      std::string(Trim(notch)));
        }
        EXPECT_EQ(m_pDialog->m_nRange, c.range);
        EXPECT_EQ(m_pDialog->m_nNotch, c.notch);
    }
}

TEST_F(SweepDialog, ClickedButtonsChooseRangeAndNotch) {
    WriteDefinition("Test", DefinitionText(kOneSegment));
    OpenReady();
    m_ui.m_checked[IDC_RANGE4] = true; // as the radio group does when clicked
    m_pDialog->OnRangeButton(IDC_RANGE4);
    m_ui.m_checked[IDC_NOTCH3] = true;
    m_pDialog->OnNotchButton(IDC_NOTCH3);
    EXPECT_EQ(m_pDialog->m_nRange, 4);
    EXPECT_EQ(m_pDialog->m_nNotch, 3);
    EXPECT_FALSE(m_ui.IsChecked(IDC_RANGE1));
    EXPECT_FALSE(m_ui.IsChecked(IDC_NOTCH1));
    // Range 50:860 with notch 310 is a valid choice.
    StartAndRun();
    EXPECT_EQ(CountOf("H430"), 1);
    EXPECT_EQ(m_pDoc->m_strFreqRange, "50:860 MHz");
    EXPECT_EQ(m_pDoc->m_strNotchFreq, "310 MHz");
}

} // namespace
