#pragma once
// CGraphSetup: the "Graph Setup" dialog (dialog 137) - its logic, without a widget. It edits
// the graph axes, the performance specifications, the display units and the view mode of a
// results document. The X limits are shown in the units the unit label names: a click on a
// unit button converts them at once so that they keep their meaning.

#include "dialogs/DialogControls.h"

#include <string>

class CVorlaneDoc;

class GraphSetupControls : public DialogControls {
public:
    // Apply: the document's views are updated and the window that owns the dialog is redrawn
    // with its background erased.
    virtual void RedrawOwner() = 0;
};

class CGraphSetup {
public:
    static constexpr int IDD = 137;
    static constexpr int IDC_XMIN = 1012;        // edit
    static constexpr int IDC_XMAX = 1013;        // edit
    static constexpr int IDC_YMIN = 1014;        // edit
    static constexpr int IDC_YMAX = 1015;        // edit
    static constexpr int IDC_SPEC_LIMIT = 1016;  // edit: acceptable NPR
    static constexpr int IDC_RANGE_LIMIT = 1020; // edit: passing dynamic range
    static constexpr int IDC_DBM = 1017;         // first unit button; then 1018, 1019, 1021, 1022
    static constexpr int IDC_DBMV = 1018;
    static constexpr int IDC_DBUV = 1019;
    static constexpr int IDC_DBMV_HZ = 1021;
    static constexpr int IDC_DBUV_HZ = 1022;
    static constexpr int IDC_GRAPH = 1026; // first view button; then 1027, 1029
    static constexpr int IDC_TABLE = 1027;
    static constexpr int IDC_CARRIER = 1029;
    static constexpr int IDC_APPLY = 1025;      // push button
    static constexpr int IDC_UNIT_LABEL = 1028; // label beside the X limits
    // The dialog's right edge sits this many pixels left of its owner's right edge.
    static constexpr int kRightMargin = 10;

    CGraphSetup(GraphSetupControls& controls, CVorlaneDoc& document);

    bool OnInitDialog();
    void OnOK();
    void OnApply();
    void OnUnitsChanged();
    void OnCancel(); // Escape: closes without storing (a unit change already made stays)
    // Stores the values in the document; false, with a message and nothing stored, when an
    // axis maximum is not above its minimum.
    bool SaveToDocument();

    // Fields, in the template's data order.
    CVorlaneDoc& m_document;
    std::string m_strSpecLimit;
    std::string m_strXMax;
    std::string m_strXMin;
    std::string m_strYMax;
    std::string m_strYMin;
    int m_nUnits = 0;
    int m_nViewMode = 0; // the checked view button: ViewMode's order
    std::string m_strRangeLimit;
    std::string m_strUnitLabel;

private:
    void ShowValues();
    void TakeValues();

    GraphSetupControls& m_controls;
};

// After the dialog, whatever its result: the graph is made again from the new settings the
// next time the view draws.
class CVorlaneView;
void RebuildAfterGraphSetup(CVorlaneView& view);
