#pragma once
// A settings file and install directory of the test's own, so construction defaults never come
// from a file on the machine. The install directory's "Vorlane.ini" is the settings file, as
// it is for the test application.

#include "platform/Profile.h"
#include "toolkit/TempDir.h"

#include <gtest/gtest.h>

class SettingsTest : public ::testing::Test {
protected:
    void WriteSettings(const std::string& text) { m_dir.Write("Vorlane.ini", text); }

    TempDir m_dir;
    Profile m_settings{m_dir.Path("Vorlane.ini")}; // the program's settings and its "Options"
};
