// CreateCommObjects: the port and retry limit from the settings, PortUsed written back, and
// the whole stack over the simulated instrument.

#include "LinkOwner.h"
#include "support/TempDir.h"

#include "comm/CommObjects.h"
#include "platform/Profile.h"
#include "platform/TestEventLoop.h"
#include "sim/SimTransport.h"

#include <gtest/gtest.h>

namespace {

class CommObjectsTest : public ::testing::Test {
protected:
    CommObjectsTest() {
        SetProfileFileName(m_dir.Path("Vorlane.ini"));
        SetPortFactory([this](WindowHandle owner, unsigned message, int port, unsigned baud) {
            m_nOpenedPort = port;
            m_nOpenedBaud = baud;
            return MakeSimPortFactory(m_model)(owner, message, port, baud);
        });
    }
    ~CommObjectsTest() override {
        DestroyCommObjects();
        SetPortFactory({});
        SetProfileFileName("");
    }

    TestEventLoop m_loop;
    TempDir m_dir;
    InstrumentModel m_model;
    int m_nOpenedPort = 0;
    unsigned m_nOpenedBaud = 0;
};

TEST_F(CommObjectsTest, PortAndRetriesFromTheSettings) {
    struct Case {
        const char* port;     // "" when the key is missing
        const char* portUsed;
        int opened;
        unsigned retryLimit;
    } cases[] = {
        {"", "", 1, 1},     // automatic search from port 1, one repetition
        {"0", "17", 17, 1}, // automatic search from the port used last
        {"3", "17", 3, 5},  // a fixed port with the configured retries
    };
    LinkOwner owner;
    for (const Case& c : cases) {
        std::remove(GetProfileFileName().c_str());
        if (*c.port) WriteProfileString("Communication", "Port", c.port);
        if (*c.portUsed) WriteProfileString("Communication", "PortUsed", c.portUsed);
        WriteProfileString("Communication", "Retries", "5");
        WriteProfileString("Communication", "Baud", "19200");
        CreateCommObjects(owner.Handle());
        EXPECT_EQ(m_nOpenedPort, c.opened);
        EXPECT_EQ(m_nOpenedBaud, 19200u);
        EXPECT_EQ(Comm().m_pLink->GetRetryLimit(), c.retryLimit);
        EXPECT_EQ(Comm().m_pLink->GetTimeout(), 5000u);
        EXPECT_EQ(Comm().m_nPortUsed, c.opened);
        EXPECT_EQ(GetProfileInt("Communication", "PortUsed", 0), c.opened);
        EXPECT_EQ(Comm().m_pInstrument->m_pLink, Comm().m_pLink.get());
    }
}

TEST_F(CommObjectsTest, IdentifiesAndReadsLabelsOverTheModel) {
    LinkOwner owner;
    int code = 0;
    owner.m_onResult = [&](unsigned result) { code = Comm().m_pInstrument->ParseResult(result); };
    for (const char* version : {"V2.10", "V3.00", "V4.00"}) {
        m_model.Config().m_strVersion = version;
        CreateCommObjects(owner.Handle());
        owner.m_pLink = Comm().m_pLink.get();
        CInstrument& instrument = *Comm().m_pInstrument;

        code = 0;
        instrument.Identify();
        ASSERT_TRUE(m_loop.RunUntil([&] { return code != 0 && code != RSP_IN_PROGRESS; }, 20000));
        EXPECT_EQ(code, RSP_IDENTIFIED) << version;
        EXPECT_EQ(instrument.m_strVersion, version);
        code = 0;
        instrument.ReadRangeLabels();
        ASSERT_TRUE(m_loop.RunUntil([&] { return code != 0; }, 20000));
        EXPECT_EQ(code, RSP_RANGES) << version;
        code = 0;
        instrument.ReadNotchLabels();
        ASSERT_TRUE(m_loop.RunUntil([&] { return code != 0; }, 20000));
        EXPECT_EQ(code, RSP_NOTCHES) << version;
        EXPECT_EQ(instrument.m_nRangeCount, std::string(version) == "V2.10" ? 3 : 4) << version;
        EXPECT_FLOAT_EQ(instrument.m_fNotchFreq[2], 310.0f);
    }
}

} // namespace
