/*
 * Edits a document's axis limits, spec and range limits, units and view mode through a set of text
 * fields and radio groups. The member strings are a working copy: OnInitDialog fills them from the
 * document, ShowValues and TakeValues move them to and from the controls, and SaveToDocument
 * checks them and writes them back for both OK and Apply. A change of units is the exception, as
 * it reaches the document at once.
 */
#include "dialogs/GraphSetup.h"

#include "graph/VorlaneView.h"
#include "platform/Text.h"
#include "results/VorlaneDoc.h"

#include <cstdio>
#include <tuple>

namespace {

// The edits hold this rounded text, and saving reads it back: a limit of 1.237 is shown as "1.24"
// and stored as 1.24.
std::string Fixed2(float value) {
    return Format("%.2f", static_cast<double>(value));
}

// "%f" as the dialog reads its edits: false (and `value` untouched) when the text does not
// start with a number.
bool ReadFloat(const std::string& text, float& value) {
    float read = 0.0f;
    // Text after the number is ignored, so "12abc" reads as 12; empty text fails.
    if (std::sscanf(text.c_str(), "%f", &read) != 1) {
        return false;
    }
    value = read;
    return true;
}

} // namespace

CGraphSetup::CGraphSetup(GraphSetupControls& controls, CVorlaneDoc& document)
    : m_document(document), m_controls(controls) {}

// Overwrites every control, so a handler calls TakeValues first or what the user has typed since
// is lost.
void CGraphSetup::ShowValues() {
    m_controls.SetText(IDC_XMIN, m_strXMin);
    m_controls.SetText(IDC_XMAX, m_strXMax);
    m_controls.SetText(IDC_YMIN, m_strYMin);
    m_controls.SetText(IDC_YMAX, m_strYMax);
    m_controls.SetText(IDC_SPEC_LIMIT, m_strSpecLimit);
    m_controls.SetText(IDC_RANGE_LIMIT, m_strRangeLimit);
    m_controls.SetRadio(IDC_DBM, m_nUnits);
    m_controls.SetRadio(IDC_GRAPH, m_nViewMode);
    m_controls.SetText(IDC_UNIT_LABEL, m_strUnitLabel);
}

void CGraphSetup::TakeValues() {
    m_strXMin = m_controls.GetText(IDC_XMIN);
    m_strXMax = m_controls.GetText(IDC_XMAX);
    m_strYMin = m_controls.GetText(IDC_YMIN);
    m_strYMax = m_controls.GetText(IDC_YMAX);
    m_strSpecLimit = m_controls.GetText(IDC_SPEC_LIMIT);
    m_strRangeLimit = m_controls.GetText(IDC_RANGE_LIMIT);
    m_nUnits = m_controls.GetRadio(IDC_DBM);
    m_nViewMode = m_controls.GetRadio(IDC_GRAPH);
    m_strUnitLabel = m_controls.GetText(IDC_UNIT_LABEL);
}

bool CGraphSetup::OnInitDialog() {
    // Right edge 10 pixels inside the owner's, centred vertically on it; the size stays.
    const ScreenRect window = m_controls.GetWindowRect();
    const ScreenRect owner = m_controls.GetOwnerRect();
    // With an owner spanning 100 to 900 across and a window 300 wide, left is 900 - 10 - 300 =
    // 590; with the owner's top at 50, heights of 600 and 400 give a top of 150.
    m_controls.MoveWindow(owner.right - kRightMargin - window.Width(),
                          owner.top + (owner.Height() - window.Height()) / 2);

    m_strSpecLimit = Fixed2(m_document.m_fSpecLimit);
    m_strRangeLimit = Fixed2(m_document.m_fRangeLimit);
    m_strXMax = Fixed2(m_document.GetGraphXMax());
    m_strXMin = Fixed2(m_document.GetGraphXMin());
    m_strYMax = Fixed2(m_document.GetGraphYMax());
    m_strYMin = Fixed2(m_document.GetGraphYMin());
    m_nUnits = m_document.m_nUnits;
    m_strUnitLabel = m_document.GetUnitsName();
    m_nViewMode = static_cast<int>(m_document.m_viewMode); // the buttons in the enum's order
    ShowValues();
    return true;
}

void CGraphSetup::OnUnitsChanged() {
    TakeValues();
    float xMax = 0.0f;
    float xMin = 0.0f;
    const bool maxRead = ReadFloat(m_strXMax, xMax);
    const bool minRead = ReadFloat(m_strXMin, xMin);
    // Converted while the document still holds the old units; ToUnits below then applies the new
    // ones. An edit that did not read keeps its text, and its converted zero is never used.
    xMax = m_document.FromUnits(xMax);
    xMin = m_document.FromUnits(xMin);
    // The document takes the new units at once: the choice stays even when the dialog is then
    // closed with Escape.
    if (m_nUnits >= 0) {
        m_document.m_nUnits = m_nUnits;
    }
    m_strUnitLabel = m_document.GetUnitsName();
    if (maxRead) {
        m_strXMax = Fixed2(m_document.ToUnits(xMax));
    }
    if (minRead) {
        m_strXMin = Fixed2(m_document.ToUnits(xMin));
    }
    ShowValues();
}

bool CGraphSetup::SaveToDocument() {
    TakeValues();
    // An axis of no width draws nothing and a reversed one mirrors the curve: neither is
    // stored, and the dialog stays open to correct it.
    float low = 0.0f, high = 0.0f;
    for (const auto& [minText, maxText, axis] :
         {std::tuple{&m_strXMin, &m_strXMax, "X"}, std::tuple{&m_strYMin, &m_strYMax, "Y"}}) {
        // Both axes are checked before anything is stored, so a refusal here writes nothing. Equal
        // limits such as 5 and 5 are refused, and the negated comparison also refuses a NaN.
        if (ReadFloat(*minText, low) && ReadFloat(*maxText, high) && !(high > low)) {
            m_controls.MessageBox(Format("The %s axis maximum (%s) must be above its minimum (%s).",
                                         axis, maxText->c_str(), minText->c_str()),
                                  "Graph Setup", MessageButtons::Ok, MessageKind::Warning);
            return false;
        }
    }
    if (m_nUnits >= 0) {
        m_document.m_nUnits = m_nUnits;
    }
    // No checked button gives -1, which must not be cast to a ViewMode; the document then keeps
    // its mode.
    if (m_nViewMode >= static_cast<int>(ViewMode::Graph) &&
        m_nViewMode <= static_cast<int>(ViewMode::CarrierPower)) {
        m_document.m_viewMode = static_cast<ViewMode>(m_nViewMode);
    }
    float value = 0.0f;
    if (ReadFloat(m_strXMax, value))
        m_document.SetGraphXMax(value);
    if (ReadFloat(m_strXMin, value))
        m_document.SetGraphXMin(value);
    if (ReadFloat(m_strYMax, value))
        m_document.SetGraphYMax(value);
    if (ReadFloat(m_strYMin, value))
        m_document.SetGraphYMin(value);
    // The result can be ignored: text that does not read leaves the document's limit as it was.
    ReadFloat(m_strSpecLimit, m_document.m_fSpecLimit);
    ReadFloat(m_strRangeLimit, m_document.m_fRangeLimit);
    ShowValues();
    return true;
}

void CGraphSetup::OnOK() {
    if (SaveToDocument())
        m_controls.EndDialog(IDOK);
}

void CGraphSetup::OnApply() {
    if (!SaveToDocument())
        return;
    // The dialog stays open after Apply, so the analysis and the redraw happen here, which OnOK
    // does not do.
    m_document.m_bGraphChanged = true;
    m_document.Analyse();
    m_controls.RedrawOwner();
}

void CGraphSetup::OnCancel() {
    // Nothing is rolled back: values stored by an earlier Apply remain in the document.
    m_controls.EndDialog(IDCANCEL);
}

void RebuildAfterGraphSetup(CVorlaneView& view) {
    view.DeleteGraph();
    view.GetDocument().Analyse();
}
