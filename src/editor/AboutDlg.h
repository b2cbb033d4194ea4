#pragma once
// The About box, dialog 100: the program's icon, its version and an OK button.

class CAboutDlg {
public:
    static constexpr int IDD = 100;
    static constexpr const char* kCaption = "About Brondel";
    static constexpr const char* kVersionText = "Brondel Version 2.01";
};
