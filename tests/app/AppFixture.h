#pragma once
// The test application in-process on the Qt event loop, with its own settings file, plans and
// data directories, and kvax-sim (answering at once) on COM1.

#include "context/ProgramContext.h"
#include "platform/qt/QtEventLoop.h"
#include "testdoubles/RecordingProcessLauncher.h"
#include "toolkit/QtWait.h"
#include "toolkit/SimProcess.h"
#include "toolkit/TempDir.h"
#include "vorlane/MainWindow.h"
#include "vorlane/VorlaneApp.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Calls `step` every 10 ms - inside whichever modal loop runs at the time - until it returns
// true. The driver of a user's clicks while the program sits in its dialogs.
inline void Drive(QObject* context, std::function<bool()> step) {
    auto* timer = new QTimer(context);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, context, [timer, step = std::move(step)] {
        if (step()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

template <typename T> T* Modal() {
    return qobject_cast<T*>(QApplication::activeModalWidget());
}

// A short definition: 3 steps at -30..-28 dBm and 2 at -25.5..-25 dBm, range 5:42 MHz and notch
// 20 MHz (the simulator's range 1 and notch 1).
inline const char* kTestDefinition =
    "Version=4\r\nTitle=Amplifier\r\nSpecLimit=35.0\r\nRangeLimit=12.0\r\nGraphMin=0.00\r\n"
    "GraphMax=60.00\r\nXMin=-40.00\r\nXMax=0.00\r\nAuto=1\r\nUnits=dBm\r\nFreqRange=5:42 MHz\r\n"
    "NotchFreq=20 "
    "MHz\r\nSegments=2\r\nMin\tMax\tStep\r\n-30.00\t-28.00\t1.00\r\n-25.50\t-25.00\t0.50\r\n";
constexpr int kTestDefinitionSteps = 5;

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_sim.Ready());
        m_dir.Write("Plans/Test.swp", kTestDefinition);
        m_dir.Write("Vorlane.ini", "[Communication]\r\nPort=1\r\nCom1=" + m_sim.Link() +
                                       "\r\n[Paths]\r\nList=Test\r\n");
        std::filesystem::create_directories(m_dir.Path("Data"));
        m_pContext = std::make_unique<ProgramContext>(m_loop, m_launcher,
                                                      Profile(m_dir.Path("Vorlane.ini")));
        ProgramValues& values = m_pContext->m_values;
        values.m_strInstallDir = m_dir.Dir();
        values.m_strDataDir = m_dir.Dir() + "Data/";
        values.m_strPlansDir = m_dir.Dir() + "Plans/";
        values.m_strListName = "Test";
        m_pApp = std::make_unique<CVorlaneApp>(*m_pContext);
    }
    void TearDown() override {
        m_pApp.reset();
        m_pContext.reset();
    }

    // Start-up, then Cancel in the sweep dialog that the first document opens.
    void StartAndCancelFirstSweep() {
        ASSERT_TRUE(m_pApp->InitInstance(m_dir.Path("Vorlane")));
        bool cancelled = false;
        Drive(Main(), [&] {
            QDialog* dialog = Modal<QDialog>();
            if (!dialog || dialog->windowTitle() != "Power Sweep")
                return false;
            dialog->reject();
            cancelled = true;
            return true;
        });
        ASSERT_TRUE(Spin([&] { return cancelled && !QApplication::activeModalWidget(); }));
    }

    MainWindow* Main() const { return m_pApp->GetMainWindow(); }

    SimProcess m_sim{{"--instant"}};
    TempDir m_dir;
    QtEventLoop m_loop;
    RecordingProcessLauncher m_launcher;
    std::unique_ptr<ProgramContext> m_pContext;
    std::unique_ptr<CVorlaneApp> m_pApp;
};
