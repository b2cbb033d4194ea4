/*
 * Keeps the sweep definition form, its segment list and the document's setup in step. UpdateData
 * moves text between the controls and the member strings; UpdateSetup and ReadSegmentList carry it
 * on into the setup, and FillSegmentList and ShowXFields bring values back after the units or the
 * range change. OnInitialUpdate has to come before the edit handlers, as it sets the setup pointer
 * and the list's callbacks. The summary and the input limit are worked out on a copy of the setup,
 * so text still being typed does not reach the document through them.
 */
#include "editor/BrondelView.h"

#include "fileformat/LineReaders.h"
#include "fileformat/PowerUnits.h"
#include "fileformat/StepMath.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "setup/SweepLevels.h"
#include "setup/SweepTime.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// The position in this array is the unit number passed to SetUnits and compared with GetUnits, so
// the order must not change on its own.
constexpr std::array<int, 5> kUnitsButtons = {IDC_DBM, IDC_DBMV, IDC_DBUV, IDC_DBMVHZ, IDC_DBUVHZ};
constexpr std::array<int, 4> kRangeButtons = {IDC_RANGE1, IDC_RANGE2, IDC_RANGE3, IDC_RANGE4};
constexpr std::array<int, 4> kNotchButtons = {IDC_NOTCH1, IDC_NOTCH2, IDC_NOTCH3, IDC_NOTCH4};

constexpr int kColumnWidth = 62; // pixels, each of "Min", "Max", "Size"
constexpr int kRowHeight = 22;   // pixels

const char* const kSaveFilter = "Sweep Definition(*.swp)";

// A power as the file will hold it: dBm with two decimals.
float AsWritten(float dBm) {
    // The value goes through text so that it becomes the very float that reading the two decimals
    // gives: -10.126 turns into -10.13.
    return std::strtof(Format("%.2f", D(dBm)).c_str(), nullptr);
}

} // namespace

std::string FormatPower(float value) {
    return Format("%.2f", D(value));
}

// Stricter than a plain strtof: the whole trimmed text must be one finite number. "12 dB", "inf",
// an empty text and a number out of float's range are refused, and `value` is then left as it was.
bool ParseNumber(const std::string& text, float& value) {
    const std::string trimmed(Trim(text));
    if (trimmed.empty()) {
        return false;
    }
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    const float parsed = std::strtof(trimmed.c_str(), &end);
    if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(parsed) || errno == ERANGE) {
        return false;
    }
    value = parsed;
    return true;
}

CBrondelView::CBrondelView(SweepDocument& document, BrondelViewControls& controls,
                           EditListHost& listHost, const EditorPaths& paths)
    : m_listSegments(listHost), m_document(document), m_controls(controls), m_listHost(listHost),
      m_paths(paths) {}

// True reads the controls into the member strings, false writes them back; neither direction
// touches the setup. Handlers that end with false begin by reading, or the closing write would put
// older strings over what the user has typed.
void CBrondelView::UpdateData(bool saveAndValidate) {
    if (saveAndValidate) {
        m_strTestName = m_controls.GetText(IDC_TESTNAME);
        m_strSpecLimit = m_controls.GetText(IDC_SPECLIMIT);
        m_strRangeLimit = m_controls.GetText(IDC_RANGELIMIT);
        m_strYMin = m_controls.GetText(IDC_YMIN);
        m_strYMax = m_controls.GetText(IDC_YMAX);
        m_strXMin = m_controls.GetText(IDC_XMIN);
        m_strXMax = m_controls.GetText(IDC_XMAX);
        // -1 stays when no units button is checked. OnUnitsButton tests for it before it hands the
        // index to SetUnits.
        m_nUnitsButton = -1;
        for (size_t i = 0; i < kUnitsButtons.size(); ++i) {
            if (m_controls.GetCheck(kUnitsButtons[i])) {
                m_nUnitsButton = static_cast<int>(i);
                break;
            }
        }
        m_nAutoScale = m_controls.GetCheck(IDC_AUTOSCALE) ? 1 : 0;
    } else {
        m_controls.SetText(IDC_TESTNAME, m_strTestName);
        m_controls.SetText(IDC_SPECLIMIT, m_strSpecLimit);
        m_controls.SetText(IDC_RANGELIMIT, m_strRangeLimit);
        m_controls.SetText(IDC_YMIN, m_strYMin);
        m_controls.SetText(IDC_YMAX, m_strYMax);
        m_controls.SetText(IDC_XMIN, m_strXMin);
        m_controls.SetText(IDC_XMAX, m_strXMax);
        for (size_t i = 0; i < kUnitsButtons.size(); ++i) {
            m_controls.SetCheck(kUnitsButtons[i], static_cast<int>(i) == m_nUnitsButton);
        }
        m_controls.SetCheck(IDC_AUTOSCALE, m_nAutoScale != 0);
    }
}

void CBrondelView::OnInitialUpdate() {
    UpdateData(true);
    m_listHost.InsertColumn(0, "Min", kColumnWidth);
    m_listHost.InsertColumn(1, "Max", kColumnWidth);
    m_listHost.InsertColumn(2, "Size", kColumnWidth);
    // Set before the buttons below, whose labels are compared with the setup. SummaryText and
    // InputLimitText allow for a null pointer until then.
    m_pSetup = &m_document.Setup();

    InitRangeButton(IDC_RANGE1, "Range1");
    InitRangeButton(IDC_RANGE2, "Range2");
    InitRangeButton(IDC_RANGE3, "Range3");
    InitRangeButton(IDC_RANGE4, "Range4");
    InitNotchButton(IDC_NOTCH1, "Notch1");
    InitNotchButton(IDC_NOTCH2, "Notch2");
    InitNotchButton(IDC_NOTCH3, "Notch3");
    InitNotchButton(IDC_NOTCH4, "Notch4");

    m_strTestName = m_pSetup->m_strTitle;
    m_strSpecLimit = Format("%.1f", D(m_pSetup->m_fSpecLimit));
    m_strRangeLimit = Format("%.1f", D(m_pSetup->m_fRangeLimit));
    m_strYMax = Format("%.2f", D(m_pSetup->m_fGraphMax));
    m_strYMin = Format("%.2f", D(m_pSetup->m_fGraphMin));
    m_strXMax = FormatPower(m_pSetup->GetXMax());
    m_strXMin = FormatPower(m_pSetup->GetXMin());
    m_nAutoScale = m_pSetup->m_bAuto ? 1 : 0;
    m_nUnitsButton = m_pSetup->GetUnits();

    // The list's own checks: a cell takes only numbers, and the document holds 100 segments.
    m_listSegments.m_pfnAcceptText = [this](int row, int col, const std::string& text) {
        return AcceptCell(row, col, text);
    };
    m_listSegments.m_nMaxRows = CNprSetup::kMaxSegments;
    m_listSegments.m_pfnRowLimit = [this] { RowLimitReached(); };
    m_listSegments.m_pfnChanged = [this] { UpdateSummary(); };

    FillSegmentList();
    m_listHost.SetRowHeight(kRowHeight);
    // Asked for after the row height is set, since the height decides how many rows fit on a page.
    m_listSegments.m_nRowsPerPage = m_listHost.GetCountPerPage();

    // With auto-scale on, saving puts the X axis onto the segments, so the two fields are closed
    // to typing.
    m_controls.Enable(IDC_XMIN, m_nAutoScale != 1);
    m_controls.Enable(IDC_XMAX, m_nAutoScale != 1);
    UpdateData(false);
    UpdateSummary();
}

// Tells whether a button standing ahead of `before` in the group is checked. The walk ends at
// `before`, so buttons further on, which may not be set up yet, do not count. This holds as long
// as the buttons are initialised in the order of their array.
bool CBrondelView::AnyChecked(const std::array<int, 4>& group, int before) const {
    for (int id : group) {
        if (id == before) {
            return false;
        }
        if (m_controls.GetCheck(id)) {
            return true;
        }
    }
    return false;
}

void CBrondelView::InitRangeButton(int id, const char* key) {
    const std::string label = ReadOptionsLabel(m_paths.OptionsSettings(), key);
    m_controls.SetText(id, label);
    // One choice of the group is shown: when labels repeat ("N/A" for every missing key) the
    // first that matches.
    m_controls.SetCheck(id, label == m_pSetup->GetFreqRange() && !AnyChecked(kRangeButtons, id));
    m_controls.Enable(id, label != "N/A");
}

void CBrondelView::InitNotchButton(int id, const char* key) {
    const std::string label = ReadOptionsLabel(m_paths.OptionsSettings(), key);
    m_controls.SetText(id, label);
    m_controls.SetCheck(id, label == m_pSetup->GetNotchFreq() && !AnyChecked(kNotchButtons, id));
    m_controls.Enable(id, label != "N/A");
}

// Inserts at index i itself, so rows have to be added in rising order, as FillSegmentList does.
void CBrondelView::AddSegmentRow(int i) {
    m_listHost.InsertItem(i, FormatPower(m_pSetup->GetMinPower(i)), i);
    m_listSegments.SetCellText(i, 1, FormatPower(m_pSetup->GetMaxPower(i)));
    m_listSegments.SetCellText(i, 2, FormatPower(m_pSetup->GetStepSize(i)));
}

// Rebuilds the rows from the setup in the units now selected. Edits in the list that
// ReadSegmentList has not taken yet are lost, which is why the units and range handlers call that
// first.
void CBrondelView::FillSegmentList() {
    m_listHost.DeleteAllItems();
    const int segments = m_pSetup->SegmentsInTable();
    for (int i = 0; i < segments; ++i) {
        AddSegmentRow(i);
    }
    // An empty list has no row 0 to focus or scroll to.
    if (segments > 0) {
        m_listHost.SetFocusedRow(0);
        m_listHost.EnsureVisible(0);
    }
}

bool CBrondelView::ReadSegmentList() {
    const int rows = std::min(m_listSegments.m_nRowCount, CNprSetup::kMaxSegments);
    for (int r = 0; r < rows; ++r) {
        // A cell that still shows the stored value keeps it exactly: the text is that value
        // rounded to two decimals in the shown units, and taking it back would move the dBm
        // value by up to half a hundredth with every change of units.
        const bool known = r < m_pSetup->SegmentsInTable();
        const std::string min = m_listHost.GetItemText(r, 0);
        const std::string max = m_listHost.GetItemText(r, 1);
        const std::string step = m_listHost.GetItemText(r, 2);
        float value = 0.0f;
        // A stored -10.126 shows as "-10.13"; while the cell still reads so, the stored value is
        // left alone, and "-10.20" replaces it. For a row the setup does not have yet, `known` is
        // false and the stored value is not asked for. Cells are compared by position, so after a
        // row is inserted in the middle the rows below are checked against whatever the setup
        // holds at their index.
        if (!(known && min == FormatPower(m_pSetup->GetMinPower(r)))) {
            value = known ? m_pSetup->GetMinPower(r) : 0.0f;
            ScanFloat(min, value);
            m_pSetup->SetMinPower(r, value);
        }
        if (!(known && max == FormatPower(m_pSetup->GetMaxPower(r)))) {
            value = known ? m_pSetup->GetMaxPower(r) : 0.0f;
            ScanFloat(max, value);
            m_pSetup->SetMaxPower(r, value);
        }
        if (!(known && step == FormatPower(m_pSetup->GetStepSize(r)))) {
            value = known ? m_pSetup->GetStepSize(r) : 0.0f;
            ScanFloat(step, value);
            m_pSetup->SetStepSize(r, value);
        }
    }
    // Needed even when no cell differs: deleting the last row changes nothing but this count.
    // Entries past it are not erased here.
    m_pSetup->m_nSegments = rows;
    m_document.SetModifiedFlag();
    // The rows are in the document now; only a further edit needs them taken again.
    m_listSegments.SetModified(0);
    return true;
}

// Reads one number field. When the text is refused, `value` must not be used: the old text goes
// back into both the member string and the control, so the next UpdateData(true) finds a number
// there again.
bool CBrondelView::TakeNumber(int id, const char* name, std::string& field,
                              const std::string& current, float& value) {
    if (ParseNumber(field, value)) {
        return true;
    }
    m_controls.MessageBox(Format("%s: \"%s\" is not a number.\nThe value it had, %s, is kept.",
                                 name, field.c_str(), current.c_str()),
                          "Error", MessageButtons::Ok, MessageKind::Error);
    field = current;
    m_controls.SetText(id, field);
    return false;
}

// Takes the whole form into the setup. A refused field does not stop the others: each is tried,
// each bad one gets its own message, and the result is false if one of the number fields was
// refused. Saving and closing both stop on false.
bool CBrondelView::UpdateSetup() {
    UpdateData(true);
    // Comes before the list's modified flag is looked at further down, so that an edit still open
    // in a cell is counted.
    m_listSegments.CommitEdit();
    bool accepted = true;

    if (m_strTestName != m_pSetup->m_strTitle) {
        m_pSetup->m_strTitle = m_strTestName;
        m_document.SetModifiedFlag();
    }

    // One row for each field stored without unit conversion. `field` points at the view's string
    // and `target` at the setup's number; `decimals` repeats the format OnInitialUpdate uses, so a
    // restored text looks as it did at first.
    struct LimitField {
        int id;
        const char* name;
        std::string* field;
        float* target;
        int decimals;
    };
    const LimitField limits[] = {
        {IDC_SPECLIMIT, "Acceptable NPR", &m_strSpecLimit, &m_pSetup->m_fSpecLimit, 1},
        {IDC_RANGELIMIT, "Passing dynamic range", &m_strRangeLimit, &m_pSetup->m_fRangeLimit, 1},
        {IDC_YMAX, "Y (NPR) Max", &m_strYMax, &m_pSetup->m_fGraphMax, 2},
        {IDC_YMIN, "Y (NPR) Min", &m_strYMin, &m_pSetup->m_fGraphMin, 2},
    };
    for (const LimitField& limit : limits) {
        float value = 0.0f;
        if (!TakeNumber(limit.id, limit.name, *limit.field,
                        Format("%.*f", limit.decimals, D(*limit.target)), value)) {
            accepted = false;
        } else if (value != *limit.target) { // exact: these values are never converted
            *limit.target = value;
            m_document.SetModifiedFlag();
        }
    }

    // The X values pass through the unit conversion: they count as changed only when they
    // differ in the hundredths shown.
    float value = 0.0f;
    // With -5.004 stored the field shows "-5.00"; both come to -500 hundredths, so the stored
    // value stays. Typing "-5.01" gives -501 and is taken.
    if (!TakeNumber(IDC_XMAX, "X (Power) Max", m_strXMax, FormatPower(m_pSetup->GetXMax()),
                    value)) {
        accepted = false;
    } else if (RoundScaled(m_pSetup->GetXMax(), 2) != RoundScaled(value, 2)) {
        m_pSetup->SetXMax(value);
        m_document.SetModifiedFlag();
    }
    if (!TakeNumber(IDC_XMIN, "X (Power) Min", m_strXMin, FormatPower(m_pSetup->GetXMin()),
                    value)) {
        accepted = false;
    } else if (RoundScaled(m_pSetup->GetXMin(), 2) != RoundScaled(value, 2)) {
        m_pSetup->SetXMin(value);
        m_document.SetModifiedFlag();
    }

    if (m_nAutoScale != (m_pSetup->m_bAuto ? 1 : 0)) {
        m_pSetup->m_bAuto = m_nAutoScale != 0;
        m_document.SetModifiedFlag();
    }
    // ReadSegmentList marks the document as changed whenever it runs. Calling it for an untouched
    // list would make closing ask about saving when nothing was edited.
    if (m_listSegments.IsModified()) {
        ReadSegmentList();
    }
    UpdateSummary();
    return accepted;
}

// Sets the strings alone; the caller has to move them to the controls, by UpdateData(false) or
// directly as SaveTo does.
void CBrondelView::ShowXFields() {
    m_strXMax = FormatPower(m_pSetup->GetXMax());
    m_strXMin = FormatPower(m_pSetup->GetXMin());
}

// The texts on screen are in the old units, so the list and the fields are taken in before
// SetUnits switches. The other way round, "-10.00" typed as dBm would be read as -10.00 of the new
// unit. After the switch the list and the X fields are written again from the setup.
void CBrondelView::OnUnitsButton() {
    ReadSegmentList();
    UpdateSetup();
    UpdateData(true);
    // A click on the unit already in use does not call SetUnits.
    if (m_nUnitsButton >= 0 && m_nUnitsButton != m_pSetup->GetUnits()) {
        m_pSetup->SetUnits(m_nUnitsButton);
        m_document.SetModifiedFlag();
    }
    FillSegmentList();
    ShowXFields();
    UpdateData(false);
    UpdateSummary();
}

void CBrondelView::OnRangeButton(int id) {
    UpdateData(true);
    // Has to come before SetFreqRange: per-hertz levels in the list belong to the old bandwidth.
    ReadSegmentList();
    // The group is kept to one choice by hand: each button is set, and just the clicked one is on.
    for (int button : kRangeButtons) {
        m_controls.SetCheck(button, button == id);
    }
    // The setup stores the button's label, not its number. InitRangeButton finds the choice again
    // by comparing labels, so a label changed in the options no longer matches an older
    // definition.
    m_pSetup->SetFreqRange(m_controls.GetText(id));
    m_document.SetModifiedFlag();
    // The per-hertz units change with the bandwidth.
    FillSegmentList();
    ShowXFields();
    UpdateData(false);
    UpdateSummary();
}

void CBrondelView::OnNotchButton(int id) {
    UpdateData(true);
    for (int button : kNotchButtons) {
        m_controls.SetCheck(button, button == id);
    }
    // Stored as the label, like the range; InitNotchButton matches on it when the form is opened.
    m_pSetup->SetNotchFreq(m_controls.GetText(id));
    m_document.SetModifiedFlag();
    UpdateData(false);
}

// Changes just the form: the fields open or close at once, while the setup gets the new flag from
// the next UpdateSetup.
void CBrondelView::OnAutoScale() {
    UpdateData(true);
    m_controls.Enable(IDC_XMIN, m_nAutoScale != 1);
    m_controls.Enable(IDC_XMAX, m_nAutoScale != 1);
    UpdateData(false);
}

void CBrondelView::OnDeleteStep() {
    UpdateData(true);
    m_listSegments.DeleteRow(m_listSegments.m_nRow);
    // After the last row went, the current row would name one past the end, and Insert Step
    // would then copy a row that does not exist: it moves to the row that is now last.
    if (m_listSegments.m_nRow >= m_listSegments.m_nRowCount) {
        // With three rows and the last one (2) deleted, the count is 2 and the current row becomes
        // 1. When the list is empty the result is 0, which names no row, so OnInsertStep looks at
        // the count first.
        m_listSegments.m_nRow = std::max(0, m_listSegments.m_nRowCount - 1);
    }
    UpdateData(false);
    UpdateSummary();
}

void CBrondelView::OnInsertStep() {
    UpdateData(true);
    if (m_listSegments.m_nRowCount == 0) {
        // A definition without segments (one that could not be read) gets its first row from
        // the X axis, in steps of 1 dB.
        m_listHost.InsertItem(0, FormatPower(m_pSetup->GetXMin()), 0);
        m_listSegments.SetCellText(0, 1, FormatPower(m_pSetup->GetXMax()));
        m_listSegments.SetCellText(0, 2, FormatPower(1.0f));
        // The row was put in cell by cell, so the flag is set by hand; without it UpdateSetup
        // could pass the list over and the new row would not reach the setup.
        m_listSegments.SetModified(1);
    } else {
        m_listSegments.InsertRowAfter(
            std::min(m_listSegments.m_nRow, m_listSegments.m_nRowCount - 1));
    }
    UpdateData(false);
    UpdateSummary();
}

// Writes the document and reports a failure to the user. It does not clear the modified flag
// itself: the callers do that on true, and Save As also has the new path to set.
bool CBrondelView::SaveTo(const std::string& path) {
    std::string why;
    if (!m_document.OnSaveDocument(path, why)) {
        // The document keeps its modified flag: nothing was written.
        m_controls.MessageBox("The sweep definition could not be saved as " + path + ":\n" + why +
                                  ".\nIt is still marked as changed.",
                              "Error", MessageButtons::Ok, MessageKind::Error);
        return false;
    }
    // With auto-scale the save moved the X axis onto the segments: the fields show it, or the
    // next transfer would take the old range back as a change of the user's.
    ShowXFields();
    // Just the two X controls are written, so the rest of the form stays untouched.
    m_controls.SetText(IDC_XMIN, m_strXMin);
    m_controls.SetText(IDC_XMAX, m_strXMax);
    return true;
}

void CBrondelView::OnFileSave() {
    if (m_document.GetPathName().empty()) {
        // Save As runs UpdateSetup itself, so a document without a path goes there before anything
        // is taken from the form.
        OnFileSaveAs();
        return;
    }
    // With a refused number nothing is written: the user has seen the old value come back and can
    // correct it first.
    if (!UpdateSetup()) {
        return;
    }
    if (SaveTo(m_document.GetPathName())) {
        m_document.SetModifiedFlag(false);
    }
}

void CBrondelView::OnFileSaveAs() {
    if (!UpdateSetup()) {
        return;
    }
    // The title is file text: the name made of it is UTF-8 and safe, and fits a name.
    std::string name = FileNameFromText(m_pSetup->m_strTitle);
    if (name.empty()) {
        // A name of only ".swp" would be a hidden file here.
        name = m_document.GetTitle();
    }
    std::string proposed = m_paths.m_strPlansDir + name + ".swp";
    std::string chosen;
    for (;;) {
        if (!m_controls.GetSaveFileName(proposed, "swp", kSaveFilter, chosen)) {
            // Cancel in the file dialog leaves the document's path and modified flag as they were.
            return;
        }
        // The tests run from left to right, so the question comes up just for an existing file
        // other than the document's own.
        if (chosen == m_document.GetPathName() || !FileExists(chosen) ||
            m_controls.MessageBox(
                PathFileName(chosen) + " already exists.\nDo you want to replace it?", "Save As",
                MessageButtons::YesNo, MessageKind::Question) == IDYES) {
            break;
        }
        // No: back to the file dialog for another name, the refused one proposed.
        proposed = chosen;
    }
    if (SaveTo(chosen)) {
        // The path is adopted after the file is written. If saving fails, the document stays tied
        // to its former file.
        m_document.SetPathName(chosen);
        m_document.SetModifiedFlag(false);
        m_controls.TitleChanged();
    }
}

// The form is taken in before the modified flag is read, so text typed since the last transfer
// counts as a change to be asked about.
void CBrondelView::OnFileClose() {
    if (!UpdateSetup()) {
        return; // the user was told which input was refused; the form stays for a correction
    }
    if (m_document.IsModified()) {
        switch (m_controls.MessageBox("Save changes before closing?", "File Close",
                                      MessageButtons::YesNoCancel, MessageKind::Question)) {
        case IDYES:
            OnFileSave();
            break;
        case IDNO:
            m_document.SetModifiedFlag(false);
            break;
        default:
            // An answer other than Yes or No, Cancel among them, keeps the form open with its
            // changes.
            return;
        }
    }
    m_controls.CloseFrame();
}

// The list's check on a cell's text, hooked up in OnInitialUpdate. The parsed number is thrown
// away: ReadSegmentList reads the text again when the rows are taken. The message quotes the value
// the list still holds for the cell.
bool CBrondelView::AcceptCell(int row, int col, const std::string& text) {
    float value = 0.0f;
    if (ParseNumber(text, value)) {
        return true;
    }
    static const char* const kColumns[] = {"Min", "Max", "Size"};
    // A column outside the three gets a general word, so the name table is not read past its end.
    const char* column = col >= 0 && col < 3 ? kColumns[col] : "cell";
    m_controls.MessageBox(Format("Segment %d, %s: \"%s\" is not a number.\nThe value it had, %s, "
                                 "is kept.",
                                 row + 1, column, text.c_str(),
                                 m_listHost.GetItemText(row, col).c_str()),
                          "Error", MessageButtons::Ok, MessageKind::Error);
    return false;
}

void CBrondelView::RowLimitReached() {
    m_controls.MessageBox(
        Format("A sweep definition holds at most %d segments.", CNprSetup::kMaxSegments), "Error",
        MessageButtons::Ok, MessageKind::Error);
}

void CBrondelView::UpdateSummary() {
    m_controls.SetText(IDC_SUMMARY, SummaryText());
    std::string limit;
    // The text is filled in whether or not there is a warning; the result decides just how the
    // control is marked.
    const bool warning = InputLimitText(limit);
    m_controls.SetText(IDC_INPUTLIMIT, limit);
    m_controls.SetWarning(IDC_INPUTLIMIT, warning);
}

// Puts the list's rows into `planned`, with an open cell counted as it reads at the moment. On the
// first cell that is not a number it returns false with the row's index, counted from 0, and
// `planned` is then partly filled, so callers must not go on using its segments. It should be
// handed a copy, not the document's setup.
bool CBrondelView::SegmentsAsTyped(CNprSetup& planned, int& badRow) const {
    const int rows = std::min(m_listSegments.m_nRowCount, CNprSetup::kMaxSegments);
    for (int r = 0; r < rows; ++r) {
        float cells[3] = {0.0f, 0.0f, 0.0f};
        for (int c = 0; c < 3; ++c) {
            std::string text = m_listHost.GetItemText(r, c);
            // The cell being typed into counts with what it shows now.
            if (m_listSegments.HasEditor() && m_listHost.IsEditorVisible() &&
                r == m_listSegments.m_nRow && c == m_listSegments.m_nCol &&
                m_listHost.IsEditorModified()) {
                text = m_listHost.GetEditorText();
            }
            if (!ParseNumber(text, cells[c])) {
                badRow = r;
                return false;
            }
        }
        // As the file will hold the segment and the sweep will read it back.
        SweepSegment& segment = planned.m_Segments[static_cast<std::size_t>(r)];
        // The limits go back from the shown units to dBm before they are rounded as the file
        // rounds them; rounding in the shown units could land on a different hundredth.
        segment.fMin = AsWritten(planned.FromUnits(cells[0]));
        segment.fMax = AsWritten(planned.FromUnits(cells[1]));
        // The step is a difference in dB, which is the same in each of the units, so it is not
        // converted.
        segment.fStep = AsWritten(cells[2]);
    }
    planned.m_nSegments = std::max(rows, 0);
    return true;
}

// Works on a copy of the setup, so it can run after each edit without changing the document or its
// modified flag.
std::string CBrondelView::SummaryText() const {
    if (!m_pSetup) {
        return {};
    }
    CNprSetup planned = *m_pSetup;
    int badRow = 0;
    if (!SegmentsAsTyped(planned, badRow)) {
        return Format("Segment %d is not complete: no summary.", badRow + 1);
    }
    long long steps = 0;
    float highest = 0.0f;
    for (int r = 0; r < planned.m_nSegments; ++r) {
        steps += SweepStepCount(planned, r);
        // A segment may run downwards, with Min above Max, so the higher end is taken from both.
        const float top = std::max(planned.GetMinPower(r), planned.GetMaxPower(r));
        // The first segment sets the value instead of being compared with the initial 0: a single
        // segment from -40 to -10 has to give -10, not 0.
        highest = r > 0 ? std::max(highest, top) : top;
    }
    const int baud = m_paths.OptionsSettings().GetProfileInt("Communication", "Baud", 9600);
    const unsigned rate = SerialLineRate(baud);
    const double seconds = EstimatedSweepSeconds(steps, baud);
    std::string text = Format("Total steps: %lld   Duration: about %s at %u baud", steps,
                              FormatDuration(seconds).c_str(), rate);
    // Without segments `highest` is still its initial 0, which is no level of the sweep, so it is
    // left out.
    if (planned.m_nSegments > 0) {
        text += Format("   Highest level: %.2f %s", D(highest), PowerUnitName(planned.GetUnits()));
    }
    return text;
}

// Returns true when the text should stand out as a warning: the limit cannot be read, or a segment
// goes past it. `text` is set in each case.
bool CBrondelView::InputLimitText(std::string& text) const {
    const InputLimit limit = ReadInputLimit(Profile(m_paths.OptionsFileName()));
    if (!limit.m_bSet) {
        text = "Station input limit: none";
        return false;
    }
    if (!limit.m_bReadable) {
        text = "Station input limit: MaxInput=" + limit.m_strText +
               " is not a level in dBm. Vorlane refuses every sweep until it is put right.";
        return true;
    }
    text = "Station input limit: " + LevelText(limit.m_nLevel);
    if (!m_pSetup) {
        return false;
    }
    CNprSetup planned = *m_pSetup;
    // Unit 0 is dBm and needs no second figure. The limit is held in hundredths, so 1250 becomes
    // 12.50 before it is converted.
    if (planned.GetUnits() != 0) {
        // The same limit in the units the segments are shown in.
        text +=
            Format(" (%.2f %s)", D(planned.ToUnits(static_cast<float>(limit.m_nLevel) / 100.0f)),
                   PowerUnitName(planned.GetUnits()));
    }
    int badRow = 0;
    // With a cell that is not a number the levels cannot be judged. The limit alone is shown, and
    // SummaryText names the segment.
    if (!SegmentsAsTyped(planned, badRow)) {
        return false;
    }
    const PlanLevels plan = SurveyLevels(planned, limit);
    if (plan.Allowed()) {
        return false;
    }
    std::string segments;
    int count = 0;
    int last = -1;
    for (const LevelRun& run : plan.above) {
        // One segment can have several runs above the limit but is to be named once. Runs in
        // segments 0, 0 and 2 give "1, 3" and a count of 2, which picks the plural wording below.
        // Comparing with the last one alone relies on the runs of a segment standing next to each
        // other.
        if (run.segment != last) {
            segments += (segments.empty() ? "" : ", ") + std::to_string(run.segment + 1);
            last = run.segment;
            ++count;
        }
    }
    text += Format(". %s %s %s past it, up to %s: Vorlane will refuse this definition.",
                   count == 1 ? "Segment" : "Segments", segments.c_str(),
                   count == 1 ? "goes" : "go", LevelText(plan.highest).c_str());
    return true;
}
