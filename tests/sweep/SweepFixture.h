#pragma once
// A power sweep dialog over the in-process instrument model on the deterministic event loop,
// with a settings file, install and plans directories of the test's own.

#include "ScriptedSweepControls.h"
#include "context/ProgramContext.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "results/VorlaneDoc.h"
#include "sim/InstrumentModel.h"
#include "sim/SimTransport.h"
#include "sweep/PwrSweep.h"
#include "testdoubles/RecordingProcessLauncher.h"
#include "testdoubles/TestEventLoop.h"
#include "toolkit/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

struct SegmentSpec {
    float min; // dBm, as the file stores it
    float max;
    float step;
};

// A version 4 sweep definition file.
inline std::string DefinitionText(const std::vector<SegmentSpec>& segments,
                                  const std::string& units = "dBm",
                                  const std::string& freqRange = "5:42 MHz",
                                  const std::string& notch = "20 MHz", bool autoScale = true,
                                  float xMin = -40.0f, float xMax = 0.0f) {
    std::string text = "Version=4\r\nTitle=Amplifier\r\nSpecLimit=35.0\r\nRangeLimit=12.0\r\n"
                       "GraphMin=5.00\r\nGraphMax=45.00\r\n";
    text += Format("XMin=%.3f\r\nXMax=%.3f\r\nAuto=%d\r\n", static_cast<double>(xMin),
                   static_cast<double>(xMax), autoScale ? 1 : 0);
    text += "Units=" + units + "\r\nFreqRange=" + freqRange + "\r\nNotchFreq=" + notch + "\r\n";
    text += Format("Segments=%d\r\nMin\tMax\tStep\r\n", static_cast<int>(segments.size()));
    for (const SegmentSpec& s : segments) {
        text += Format("%.3f\t%.3f\t%.3f\r\n", static_cast<double>(s.min),
                       static_cast<double>(s.max), static_cast<double>(s.step));
    }
    return text;
}

// One R reply's values, hundredths.
struct Reading {
    int input;
    int carrier;
    int noise;
    int npr;
};

// What the model answers to a level command ("R" reply fields), without touching the model
// that the test talks to.
inline Reading PredictedReading(const InstrumentConfig& config, int level) {
    InstrumentConfig plain = config;
    plain.m_outOfRangeLevels.clear();
    plain.m_outOfRangeSteps.clear();
    InstrumentModel predictor(plain);
    const std::string reply = predictor.LevelReply(level);
    unsigned short f[4] = {};
    std::sscanf(reply.c_str() + 1, "%4hX%4hX%4hX%4hX", &f[0], &f[1], &f[2], &f[3]);
    return {static_cast<short>(f[0]), static_cast<short>(f[1]), static_cast<short>(f[2]),
            static_cast<short>(f[3])};
}

// The level of an "R" command payload.
inline int LevelOf(const std::string& payload) {
    unsigned short value = 0;
    std::sscanf(payload.c_str() + 1, "%4hX", &value);
    return static_cast<short>(value);
}

// The last n entries.
inline std::vector<std::string> Tail(const std::vector<std::string>& v, std::size_t n) {
    return std::vector<std::string>(v.end() - static_cast<long>(std::min(n, v.size())), v.end());
}

class SweepFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_pContext = std::make_unique<ProgramContext>(ContextLoop(), m_launcher,
                                                      Profile(m_dir.Path("Vorlane.ini")));
        ProgramValues& program = Values();
        program.m_strInstallDir = m_dir.Dir();
        program.m_strPlansDir = m_dir.Dir() + "Plans/";
        program.m_strDataDir = m_dir.Dir() + "Data/";
        program.m_strListName = "Test";
        std::filesystem::create_directories(program.m_strPlansDir);
        std::filesystem::create_directories(program.m_strDataDir);
        m_pDoc = std::make_unique<CVorlaneDoc>(Settings());
    }
    void TearDown() override {
        m_pDialog.reset();
        DestroyCommObjects(*m_pContext);
        m_pSim.reset();
        m_pContext.reset();
    }

    // The loop the program runs on: the virtual one, unless a test needs real time.
    virtual EventLoop& ContextLoop() { return m_loop; }
    ProgramContext& Context() { return *m_pContext; }
    ProgramValues& Values() { return m_pContext->m_values; }
    const Profile& Settings() { return m_pContext->m_settings; }

    // A fresh start for the next case of a table: no settings, no definitions, a new model.
    void ResetCase() {
        TearDown();
        std::filesystem::remove_all(m_dir.Path("Plans"));
        std::filesystem::remove(m_dir.Path("Vorlane.ini"));
        SetUp();
        m_model = InstrumentModel();
        m_ui = ScriptedSweepControls();
        m_nByteTimeUs = 0;
    }

    void WriteDefinition(const std::string& name, const std::string& text) {
        m_dir.Write("Plans/" + name + ".swp", text);
    }

    // Run Sweep: the communication objects anew, then the dialog opens.
    void Open() {
        m_pSim = std::make_unique<ScopedSimPort>(m_pContext->m_comm, m_model, m_nByteTimeUs);
        CreateCommObjects(*m_pContext, kNoWindow);
        m_pDialog = std::make_unique<CPwrSweep>(m_ui, m_pDoc.get(), *m_pContext);
        m_pDialog->OnInitDialog();
    }
    // Opens and runs until the labels are read and START waits.
    void OpenReady() {
        Open();
        RunUntil([this] {
            return m_pDialog->GetPhase() == CPwrSweep::Ready &&
                   m_ui.GetText(IDC_STATUS) == "Press START to begin.";
        });
        ASSERT_EQ(m_pDialog->GetPhase(), CPwrSweep::Ready);
    }
    bool RunUntil(const std::function<bool()>& done, std::uint64_t limitMs = 600000) {
        return m_loop.RunUntil(done, limitMs);
    }
    bool RunUntilClosed(std::uint64_t limitMs = 600000) {
        return RunUntil([this] { return m_pDialog->GetResult() != 0; }, limitMs);
    }
    // START, then the sweep to its end.
    void StartAndRun() {
        m_pDialog->OnStart();
        ASSERT_TRUE(RunUntilClosed());
    }

    std::vector<std::string> Commands() const { return m_model.CommandLog(); }
    std::vector<int> Levels() const {
        std::vector<int> levels;
        for (const std::string& c : m_model.CommandLog()) {
            if (!c.empty() && c[0] == 'R')
                levels.push_back(LevelOf(c));
        }
        return levels;
    }
    int CountOf(const std::string& payload) const {
        int n = 0;
        for (const std::string& c : m_model.CommandLog())
            n += c == payload ? 1 : 0;
        return n;
    }

    TestEventLoop m_loop;
    RecordingProcessLauncher m_launcher; // Edit starts nothing
    TempDir m_dir;
    std::unique_ptr<ProgramContext> m_pContext;
    InstrumentModel m_model;
    ScriptedSweepControls m_ui;
    std::unique_ptr<CVorlaneDoc> m_pDoc;
    std::unique_ptr<ScopedSimPort> m_pSim;
    std::unique_ptr<CPwrSweep> m_pDialog;
    unsigned m_nByteTimeUs = 0; // time of one byte on the simulated line
};
