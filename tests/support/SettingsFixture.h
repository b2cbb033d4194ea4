#pragma once
// A settings file and install directory of the test's own, so construction defaults never come
// from a file on the machine.

#include "core/ProgramValues.h"
#include "platform/Profile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramValues();
        Program().m_strInstallDir = m_dir.Dir();
        SetProfileFileName(m_dir.Path("Vorlane.ini"));
    }
    void TearDown() override {
        SetProfileFileName("");
        ResetProgramValues();
    }
    void WriteSettings(const std::string& text) { m_dir.Write("Vorlane.ini", text); }

    TempDir m_dir;
};
