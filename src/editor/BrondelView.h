#pragma once
// The sweep definition form: one definition with its title, input power units, graph axes,
// performance limits, default frequency range and notch, and the segment table in an editable
// list. Powers are stored in dBm and shown in the chosen units with two decimals; the form
// decides when the document counts as modified and carries out Save, Save As and Close.
//
// The form's fields hold the user's input; it reaches the document through UpdateSetup (Save,
// Save As, Close, OK, a units button, and before the child window or the program closes) and
// ReadSegmentList (a units or range button, and UpdateSetup when the list was edited). The
// range and notch buttons change the document at once.

#include "editor/BrondelViewControls.h"
#include "editor/EditListCtrl.h"
#include "editor/EditorPaths.h"
#include "editor/SweepDocument.h"

#include <array>
#include <string>

class CBrondelView {
public:
    // `document`, `controls` and `listHost` must outlive the view.
    CBrondelView(SweepDocument& document, BrondelViewControls& controls, EditListHost& listHost,
                 const EditorPaths& paths);

    void OnInitialUpdate();

    // Handlers of the form's buttons and the File commands.
    void OnUnitsButton();
    void OnAutoScale();
    void OnRangeButton(int id);
    void OnNotchButton(int id);
    void OnDeleteStep();
    void OnInsertStep();
    void OnFileSave();
    void OnFileSaveAs();
    void OnFileClose();

    // Form to document. False when a field or cell held text that is not a number: it was
    // refused with a message, and the field shows the value it had again.
    bool UpdateSetup();
    // Before the child window or the program closes by another way than Close: the form's
    // input goes into the document, so that the save question is asked when it changed.
    bool TakePendingInput() { return UpdateSetup(); }

    // The summary line under the list, from the rows as they stand (and the cell being typed
    // into): total steps as the sweep counts them, estimated duration and highest level.
    void UpdateSummary();
    std::string SummaryText() const;
    // Beside the list: the station's input limit ("Sweep", "MaxInput" of Vorlane's settings,
    // read from the same file as the range and notch labels), and a warning when a segment as
    // typed goes past it. True for the warning.
    bool InputLimitText(std::string& text) const;

    SweepDocument& GetDocument() { return m_document; }
    CEditListCtrl& List() { return m_listSegments; }

    // Fields exchanged with the controls.
    CEditListCtrl m_listSegments;
    std::string m_strYMax;
    std::string m_strYMin;
    std::string m_strSpecLimit;
    std::string m_strTestName;
    int m_nUnitsButton = -1;
    int m_nAutoScale = 0;
    std::string m_strXMax;
    std::string m_strXMin;
    std::string m_strRangeLimit;
    CNprSetup* m_pSetup = nullptr;

private:
    // Dialog data exchange: true takes the controls into the fields, false the other way.
    void UpdateData(bool saveAndValidate);
    void InitRangeButton(int id, const char* key);
    // Whether a button of `group` that comes before `before` is checked.
    bool AnyChecked(const std::array<int, 4>& group, int before) const;
    void InitNotchButton(int id, const char* key);
    void AddSegmentRow(int i);
    void FillSegmentList();
    // List to document. False (the document unchanged) when a cell is not a number.
    bool ReadSegmentList();
    void ShowXFields();
    // Reads a number typed into a field; on failure tells the user and puts `current` back.
    bool TakeNumber(int id, const char* name, std::string& field, const std::string& current,
                    float& value);
    bool AcceptCell(int row, int col, const std::string& text);
    void RowLimitReached();
    // The definition with the segments as the rows show them now (the cell being typed into
    // included), as the file will hold them. False, with the row, when a cell is not a number.
    bool SegmentsAsTyped(CNprSetup& planned, int& badRow) const;
    // Asks before replacing an existing file, writes, and tells the user why when it fails.
    bool SaveTo(const std::string& path);

    SweepDocument& m_document;
    BrondelViewControls& m_controls;
    EditListHost& m_listHost;
    const EditorPaths& m_paths;
};

// Segment table texts as the form shows them: two decimals in the classic locale.
std::string FormatPower(float value);

// A number typed by the user: the whole text, blanks around it aside, must be one decimal
// number ("%f" syntax, finite). False for anything else, the empty text included.
bool ParseNumber(const std::string& text, float& value);
