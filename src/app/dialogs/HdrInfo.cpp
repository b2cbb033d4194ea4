/*
 * Moves the header texts between the document and the dialog's controls, with the string members
 * as the stop between them. Opening copies document to members to controls; OK goes the other way
 * and then closes. FinishHeaderInfo is meant to run after the dialog has ended, with its result.
 */
#include "dialogs/HdrInfo.h"

#include "platform/Encoding.h"
#include "platform/Profile.h"
#include "results/VorlaneDoc.h"

CHdrInfo::CHdrInfo(DialogControls& controls, CVorlaneDoc& document)
    : m_document(document), m_controls(controls) {}

void CHdrInfo::ShowValues() {
    m_controls.SetText(IDC_TECHNICIAN, m_strTechnician);
    m_controls.SetText(IDC_MODEL, m_strModel);
    m_controls.SetText(IDC_SERIAL, m_strSerial);
    m_controls.SetText(IDC_NOTES, m_strNotes);
    m_controls.SetText(IDC_TEST_NAME, m_strTestName);
    m_controls.SetText(IDC_DATE, m_strDate);
    m_controls.SetText(IDC_FILE_NAME, m_strFileName);
}

// Overwrites every text member, so a value set in a member but not yet shown is lost.
void CHdrInfo::TakeValues() {
    m_strTechnician = m_controls.GetText(IDC_TECHNICIAN);
    m_strModel = m_controls.GetText(IDC_MODEL);
    m_strSerial = m_controls.GetText(IDC_SERIAL);
    m_strNotes = m_controls.GetText(IDC_NOTES);
    m_strTestName = m_controls.GetText(IDC_TEST_NAME);
    m_strDate = m_controls.GetText(IDC_DATE);
    m_strFileName = m_controls.GetText(IDC_FILE_NAME);
}

bool CHdrInfo::OnInitDialog() {
    m_strDate = m_document.m_strDateSaved;
    m_strTestName = m_document.m_strTestName;
    m_strTechnician = m_document.m_strTechnician;
    m_strModel = m_document.m_strModel;
    m_strSerial = m_document.m_strSerial;
    m_strNotes = m_document.m_strNotes;
    // Shown as the dialog's other texts are: the name in the files' code page.
    m_strFileName = FileNameAsFileText(m_document.GetDisplayName());
    ShowValues();
    return true;
}

void CHdrInfo::OnOK() {
    TakeValues();
    // Date and test name come from labels: they come back as they were shown.
    m_document.m_strDateSaved = m_strDate;
    m_document.m_strTestName = m_strTestName;
    m_document.m_strTechnician = m_strTechnician;
    m_document.m_strModel = m_strModel;
    m_document.m_strSerial = m_strSerial;
    // The file name is not written back: it was made from the document's display name for showing
    // only.
    m_document.m_strNotes = m_strNotes;
    ShowValues();
    m_controls.EndDialog(IDOK);
}

// Nothing needs undoing, since edits stay in the controls until OnOK.
void CHdrInfo::OnCancel() {
    m_controls.EndDialog(IDCANCEL);
}

void FinishHeaderInfo(CVorlaneDoc& document, const Profile& settings, int result) {
    if (result == IDOK) {
        document.SetModifiedFlag(true);
    }
    // Read from the document, not from the dialog, so after Cancel these are the values from
    // before the edits.
    settings.WriteProfileString("Previous", "Technician", document.m_strTechnician);
    settings.WriteProfileString("Previous", "Model", document.m_strModel);
}
