// CreateCommObjects: the port and retry limit from the settings, PortUsed written back, and
// the whole stack over the simulated instrument.

#include "LinkOwner.h"
#include "context/ProgramContext.h"
#include "platform/Profile.h"
#include "sim/SimTransport.h"
#include "testdoubles/RecordingProcessLauncher.h"
#include "testdoubles/TestEventLoop.h"
#include "toolkit/TempDir.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Runs the real link and instrument code against a simulated instrument. The constructor installs
// a port factory that notes the requested port and baud rate, then hands the same arguments to the
// simulator's factory. Tests write settings or change m_model first, call CreateCommObjects, start
// a request and run m_loop until the LinkOwner callback has passed the link's result through
// ParseResult.
class CommObjectsTest : public ::testing::Test {
protected:
    CommObjectsTest() {
        m_context.m_comm.SetPortFactory([this](CommContext& comm, WindowHandle owner,
                                               unsigned message, int port, unsigned baud) {
            m_nOpenedPort = port;
            m_nOpenedBaud = baud;
            return MakeSimPortFactory(m_model)(comm, owner, message, port, baud);
        });
    }

    TestEventLoop m_loop;
    RecordingProcessLauncher m_launcher;
    TempDir m_dir;
    InstrumentModel m_model;
    // Built from m_loop, m_launcher and m_dir, so it must be declared after them; the two
    // references below bind into it and must follow it.
    ProgramContext m_context{m_loop, m_launcher, Profile(m_dir.Path("Vorlane.ini"))};
    const Profile& m_settings = m_context.m_settings;
    CommObjects& m_objects = m_context.m_commObjects;
    int m_nOpenedPort = 0;
    unsigned m_nOpenedBaud = 0;
};

TEST_F(CommObjectsTest, PortAndRetriesFromTheSettings) {
    struct Case {
        const char* port; // "" when the key is missing
        const char* portUsed;
        int opened;
        unsigned retryLimit;
    } cases[] = {
        {"", "", 1, 1},     // automatic search from port 1, one repetition
        {"0", "17", 17, 1}, // automatic search from the port used last
        {"3", "17", 3, 5},  // a fixed port with the configured retries
    };
    LinkOwner owner(m_loop);
    for (const Case& c : cases) {
        // Each row starts without a settings file, so an omitted key is really missing and not
        // left from an earlier row, such as the PortUsed that CreateCommObjects writes.
        std::remove(m_settings.GetProfileFileName().c_str());
        if (*c.port)
            m_settings.WriteProfileString("Communication", "Port", c.port);
        if (*c.portUsed)
            m_settings.WriteProfileString("Communication", "PortUsed", c.portUsed);
        // Retries is 5 in each row, so a limit of 1 in the first two shows that the automatic
        // search ignores it.
        m_settings.WriteProfileString("Communication", "Retries", "5");
        m_settings.WriteProfileString("Communication", "Baud", "19200");
        CreateCommObjects(m_context, owner.Handle());
        EXPECT_EQ(m_nOpenedPort, c.opened);
        EXPECT_EQ(m_nOpenedBaud, 19200u);
        EXPECT_EQ(m_objects.m_pLink->GetRetryLimit(), c.retryLimit);
        EXPECT_EQ(m_objects.m_pLink->GetTimeout(), 5000u);
        EXPECT_EQ(m_objects.m_nPortUsed, c.opened);
        // In the last row the fixed port 3 wins over the stored 17 and replaces it in the
        // settings.
        EXPECT_EQ(m_settings.GetProfileInt("Communication", "PortUsed", 0), c.opened);
        EXPECT_EQ(m_objects.m_pInstrument->m_pLink, m_objects.m_pLink.get());
    }
}

TEST_F(CommObjectsTest, IdentifiesAndReadsLabelsOverTheModel) {
    LinkOwner owner(m_loop);
    int code = 0;
    owner.m_onResult = [&](unsigned result) {
        code = m_objects.m_pInstrument->ParseResult(result);
    };
    for (const char* version : {"V2.10", "V3.00", "V4.00"}) {
        m_model.Config().m_strVersion = version;
        CreateCommObjects(m_context, owner.Handle());
        // Set again on each pass, because CreateCommObjects sets up the link anew and the owner
        // would keep the earlier pointer.
        owner.m_pLink = m_objects.m_pLink.get();
        CInstrument& instrument = *m_objects.m_pInstrument;

        code = 0;
        instrument.Identify();
        // Zero means no result yet and RSP_IN_PROGRESS is only an intermediate one, so the wait
        // goes on past both.
        ASSERT_TRUE(m_loop.RunUntil([&] { return code != 0 && code != RSP_IN_PROGRESS; }, 20000));
        EXPECT_EQ(code, RSP_IDENTIFIED) << version;
        EXPECT_EQ(instrument.m_strVersion, version);
        // Without this reset the next wait would end at once on the previous code.
        code = 0;
        instrument.ReadRangeLabels();
        ASSERT_TRUE(m_loop.RunUntil([&] { return code != 0; }, 20000));
        EXPECT_EQ(code, RSP_RANGES) << version;
        code = 0;
        instrument.ReadNotchLabels();
        ASSERT_TRUE(m_loop.RunUntil([&] { return code != 0; }, 20000));
        EXPECT_EQ(code, RSP_NOTCHES) << version;
        // The std::string makes this compare text; two const char pointers would compare
        // addresses.
        EXPECT_EQ(instrument.m_nRangeCount, std::string(version) == "V2.10" ? 3 : 4) << version;
        EXPECT_FLOAT_EQ(instrument.m_fNotchFreq[2], 310.0f);
    }
}

// The program's status bar names the instrument: it is told of every change of the connection,
// when it is made (never connected yet), identified, silent, and released.
TEST_F(CommObjectsTest, TellsTheConnectionAsItChanges) {
    LinkOwner owner(m_loop);
    int code = 0;
    owner.m_onResult = [&](unsigned result) {
        code = m_objects.m_pInstrument->ParseResult(result);
    };
    std::vector<bool> told; // m_bConnected at each call
    m_context.m_comm.m_fnConnectionChanged = [&] {
        // The pointer is tested first so that a call without an instrument counts as not
        // connected.
        told.push_back(m_objects.m_pInstrument && m_objects.m_pInstrument->m_bConnected);
    };
    m_settings.WriteProfileString("Communication", "Port", "1");
    m_settings.WriteProfileString("Communication", "Retries", "1");
    // Identify uses up both answers, so ReadTemps is the first request to meet silence.
    m_model.Config().m_nSilentAfter = 2; // "X" and its "G" block request
    CreateCommObjects(m_context, owner.Handle());
    owner.m_pLink = m_objects.m_pLink.get();
    EXPECT_EQ(told, std::vector<bool>{false});
    m_objects.m_pInstrument->Identify();
    ASSERT_TRUE(m_loop.RunUntil([&] { return code != 0 && code != RSP_IN_PROGRESS; }, 20000));
    ASSERT_EQ(code, RSP_IDENTIFIED);
    EXPECT_EQ(told, (std::vector<bool>{false, true}));
    code = 0;
    m_objects.m_pInstrument->ReadTemps();
    ASSERT_TRUE(m_loop.RunUntil([&] { return code != 0; }, 60000));
    EXPECT_EQ(code, RSP_NO_RESPONSE);
    EXPECT_EQ(told, (std::vector<bool>{false, true, false}));
    DestroyCommObjects(m_context);
    // Release adds its own false after the one for silence, so a repeated state is still reported.
    EXPECT_EQ(told, (std::vector<bool>{false, true, false, false}));
}

} // namespace
