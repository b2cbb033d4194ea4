/*
 * Points the process-wide program values and profile file name at a fresh temporary directory
 * before each test, and resets both afterwards.
 */
#pragma once
// A settings file and program values of the test's own.

#include "core/ProgramValues.h"
#include "platform/Profile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

class ResultsSettingsTest : public ::testing::Test {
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
    // Must use the file name given in SetUp, which sets only the path and writes no file.
    void WriteSettings(const std::string& text) { m_dir.Write("Vorlane.ini", text); }

    TempDir m_dir;
};
