#pragma once
// CHdrInfo: the "Header Information" dialog (dialog 136) - its logic, without a widget. It
// edits the technician, DUT model, DUT serial and notes of a results document and shows its
// file name, date and test name. It writes into the document only on OK.

#include "dialogs/DialogControls.h"

#include <string>

class CVorlaneDoc;
class Profile;

class CHdrInfo {
public:
    static constexpr int IDD = 136;
    static constexpr int IDC_TECHNICIAN = 1000; // edit
    static constexpr int IDC_MODEL = 1001;      // edit: DUT model
    static constexpr int IDC_SERIAL = 1010;     // edit: DUT serial
    static constexpr int IDC_NOTES = 1002;      // edit
    static constexpr int IDC_TEST_NAME = 1003;  // sunken label
    static constexpr int IDC_DATE = 1004;       // sunken label
    static constexpr int IDC_FILE_NAME = 1005;  // sunken label

    CHdrInfo(DialogControls& controls, CVorlaneDoc& document);

    bool OnInitDialog();
    void OnOK();
    void OnCancel();

    // Fields, in the template's data order.
    CVorlaneDoc& m_document;
    std::string m_strDate;
    std::string m_strFileName;
    std::string m_strModel;
    std::string m_strNotes;
    std::string m_strSerial;
    std::string m_strTechnician;
    std::string m_strTestName;

private:
    void ShowValues();
    void TakeValues();

    DialogControls& m_controls;
};

// The end of the Header Info command: OK marks the document modified; in every case the
// technician and model it holds become the defaults of the next sweep ("Previous").
void FinishHeaderInfo(CVorlaneDoc& document, const Profile& settings, int result);
