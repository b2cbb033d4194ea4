// The instrument command set: payloads and reply parsing, as tables, over a scripted link.

#include "comm/Instrument.h"

#include "LinkOwner.h"
#include "ScriptedTransport.h"
#include "comm/SerialLink.h"
#include "platform/Text.h"
#include "sim/InstrumentModel.h"
#include "testdoubles/TestEventLoop.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

class InstrumentTest : public ::testing::Test {
protected:
    InstrumentTest()
        : m_link(m_comm, m_owner.Handle(), WM_LINK_RESULT, WM_COMM_EVENT, 1, 9600, 1000, 3),
          m_port(m_scripted.m_pPort), m_instrument(&m_link) {
        m_owner.m_pLink = &m_link;
    }

    // The payload of the last frame the PC wrote ("" when it wrote nothing).
    std::string LastPayload() const {
        if (m_port->m_writes.empty())
            return "";
        const std::string& f = m_port->m_writes.back();
        return f.size() >= 3 ? f.substr(1, f.size() - 3) : "";
    }
    // The instrument answers `payload` as a frame: the response code of that answer.
    int Answer(const std::string& payload) {
        m_port->m_writes.clear();
        m_port->TxDone();
        m_port->Receive(InstrumentModel::Frame(payload));
        return Result();
    }
    int AnswerAck() {
        m_port->m_writes.clear();
        m_port->TxDone();
        m_port->Receive(Bytes({0x06}));
        return Result();
    }
    int Result() {
        m_owner.m_results.clear();
        m_loop.RunUntilIdle();
        EXPECT_EQ(m_owner.m_results.size(), 1u);
        return m_owner.m_results.empty() ? -1 : m_instrument.ParseResult(m_owner.m_results[0]);
    }
    // Identifies with an identity reply of the given version and an identity block whose
    // 16th byte is `variant`.
    void Identify(const std::string& version, int variant) {
        InstrumentConfig config;
        config.m_strVersion = version;
        config.m_nVariant = variant;
        InstrumentModel model(config);
        m_instrument.Identify();
        ASSERT_EQ(Answer(model.IdentityReply()), RSP_IN_PROGRESS);
        ASSERT_EQ(Answer(model.Answer(LastPayload())), RSP_IDENTIFIED);
    }

    TestEventLoop m_loop;
    Profile m_settings;
    CommContext m_comm{m_loop, m_settings};
    ScopedScriptedPort m_scripted{m_comm};
    LinkOwner m_owner{m_loop};
    CSerialLink m_link;
    ScriptedTransport* m_port;
    CInstrument m_instrument;
};

TEST_F(InstrumentTest, CommandPayloads) {
    struct Case {
        std::function<void(CInstrument&)> command;
        const char* payload;
        int pending;
    } cases[] = {
        {[](CInstrument& i) { i.Identify(); }, "X", RSP_IDENTIFIED},
        {[](CInstrument& i) { i.SetLevel(-1000); }, "RFC18", RSP_LEVEL},
        {[](CInstrument& i) { i.SetLevel(250); }, "R00FA", RSP_LEVEL},
        {[](CInstrument& i) { i.SetLevel(-1235); }, "RFB2D", RSP_LEVEL},
        {[](CInstrument& i) { i.SetRangeNotch(5, 0, 0); }, "H110", RSP_H_DONE},
        {[](CInstrument& i) { i.SetRangeNotch(4, 3, 7); }, "H431", RSP_H_DONE},
        {[](CInstrument& i) { i.SendA(0, 3, 31, 0); }, "A031F0000", RSP_A_DONE},
        {[](CInstrument& i) { i.SendA(0, 7, 31, 0); }, "A031F0000", RSP_A_DONE},
        {[](CInstrument& i) { i.SendA(10, 1, 255, 0xBEEF); }, "AA1FFBEEF", RSP_A_DONE},
        {[](CInstrument& i) { i.ReadTemps(); }, "T", RSP_TEMPS},
        {[](CInstrument& i) { i.Finish(); }, "Q", RSP_FINISHED},
    };
    for (const Case& c : cases) {
        c.command(m_instrument);
        EXPECT_EQ(LastPayload(), c.payload);
        EXPECT_EQ(m_instrument.m_nPendingCode, c.pending) << c.payload;
    }
    m_instrument.SetLevel(-1000);
    EXPECT_EQ(m_instrument.m_nPLevel, 0xFC18);
}

TEST_F(InstrumentTest, LabelRequestsFollowVersionAndVariant) {
    struct Case {
        float version;
        int variant;
        const char* ranges;
        const char* notches;
    } cases[] = {
        {2.1f, 1, "G101F030", "G1022030"}, {2.1f, 4, "G101F030", "G1022030"},
        {2.1f, 3, "G1023040", "G1027040"}, {2.1f, 5, "G1023040", "G1027040"},
        {3.0f, 1, "G2023040", "G2027040"}, {4.0f, 1, "M", "M"},
    };
    for (const Case& c : cases) {
        m_instrument.m_fVersion = c.version;
        m_instrument.m_nVariant = c.variant;
        m_instrument.ReadRangeLabels();
        EXPECT_EQ(LastPayload(), c.ranges);
        EXPECT_EQ(m_instrument.m_nPendingCode, RSP_RANGES);
        m_instrument.ReadNotchLabels();
        EXPECT_EQ(LastPayload(), c.notches);
        EXPECT_EQ(m_instrument.m_nPendingCode, RSP_NOTCHES);
    }
}

TEST_F(InstrumentTest, IdentityReplyFieldsAndBlockRequest) {
    struct Case {
        const char* version;
        float number;
        const char* block;
        int major;
        int minor;
    } cases[] = {
        {"V2.10", 2.1f, "G1000010", 1, 0},
        {"V3.00", 3.0f, "G2000010", 3, 7},
        {"V4.00", 4.0f, "G2000010", 3, 7},
    };
    for (const Case& c : cases) {
        InstrumentConfig config;
        config.m_strVersion = c.version;
        config.m_strSerial = "123"; // padded with FFh, which ends it
        config.m_nMajor = 3;
        config.m_nMinor = 7;
        InstrumentModel model(config);
        m_instrument.Identify();
        EXPECT_EQ(Answer(model.IdentityReply()), RSP_IN_PROGRESS) << c.version;
        EXPECT_EQ(LastPayload(), c.block);
        EXPECT_EQ(m_instrument.m_nPendingCode, RSP_IDENTIFIED);
        EXPECT_EQ(m_instrument.m_strModel, "KVAX 7300");
        EXPECT_EQ(m_instrument.m_strVersion, c.version);
        EXPECT_FLOAT_EQ(m_instrument.m_fVersion, c.number);
        EXPECT_EQ(m_instrument.m_strSerial, "123");
        EXPECT_EQ(m_instrument.m_strProgram, "NPR1");
        EXPECT_EQ(m_instrument.m_nIdNumber, 1);
        EXPECT_EQ(m_instrument.m_nMajor, c.major);
        EXPECT_EQ(m_instrument.m_nMinor, c.minor);
    }
}

TEST_F(InstrumentTest, ShortIdentityReplyIsUnexpectedAndSendsNothing) {
    m_instrument.Identify();
    EXPECT_EQ(Answer("X" + std::string(24, 'A')), RSP_UNEXPECTED); // 25 characters
    EXPECT_TRUE(m_port->m_writes.empty());
    EXPECT_FLOAT_EQ(m_instrument.m_fVersion, 1.0f);
}

TEST_F(InstrumentTest, VariantOutsideOneToHundredBecomesOne) {
    for (auto [byte, variant] : {std::pair{0, 1}, {200, 1}, {100, 100}, {4, 4}}) {
        Identify("V2.10", byte);
        EXPECT_EQ(m_instrument.m_nVariant, variant) << byte;
    }
}

TEST_F(InstrumentTest, GLabelsThreeOrFour) {
    // Version 2.1 and variant 4: the three-label request, read as four labels.
    Identify("V2.10", 4);
    m_instrument.m_strRangeLabel[3] = "old";
    InstrumentModel model;
    model.Config().m_nVariant = 4;
    m_instrument.ReadRangeLabels();
    EXPECT_EQ(Answer(model.Answer(LastPayload())), RSP_RANGES);
    EXPECT_EQ(m_instrument.RangeLabel(1), "5:42 MHz");
    EXPECT_EQ(m_instrument.RangeLabel(3), "50:550 MHz");
    EXPECT_EQ(m_instrument.RangeLabel(4), ""); // emptied; beyond the reply
    EXPECT_EQ(m_instrument.m_nRangeCount, 3);

    // Version 2.1 and variant 1: three labels; the fourth is emptied, not read.
    Identify("V2.10", 1);
    model.Config().m_nVariant = 5; // memory with four labels
    m_instrument.m_strNotchLabel[3] = "old";
    m_instrument.ReadNotchLabels();
    // A reply with four labels. The link takes for the answer only a reply of the length asked
    // for: this one goes out as a command whose answer is not checked.
    m_link.Send(LastPayload());
    EXPECT_EQ(Answer(model.Answer("G1027040")), RSP_NOTCHES);
    EXPECT_EQ(m_instrument.NotchLabel(1), "20 MHz");
    EXPECT_EQ(m_instrument.NotchLabel(3), "310 MHz");
    EXPECT_EQ(m_instrument.NotchLabel(4), "");
    EXPECT_EQ(m_instrument.m_nNotchCount, 3);

    // Version 3: four labels.
    Identify("V3.00", 1);
    m_instrument.ReadNotchLabels();
    EXPECT_EQ(Answer(model.Answer(LastPayload())), RSP_NOTCHES);
    EXPECT_EQ(m_instrument.NotchLabel(4), "520 MHz");
    EXPECT_FLOAT_EQ(m_instrument.m_fNotchFreq[3], 520.0f);
}

TEST_F(InstrumentTest, GLabelEndsAtFFhOrAfter15Bytes) {
    m_instrument.m_fVersion = 3.0f;
    m_instrument.ReadRangeLabels();
    std::string reply = "G";
    const std::string labels[4] = {"ABCDEFGHIJKLMNOPQ", "5:42", "", "1:2"};
    for (const std::string& label : labels) {
        std::string slot = label.substr(0, 16);
        for (std::size_t i = 0; i < 16; ++i) {
            reply += i < slot.size() ? Format("%02X", static_cast<unsigned>(slot[i])) : "FF";
        }
    }
    EXPECT_EQ(Answer(reply), RSP_RANGES);
    EXPECT_EQ(m_instrument.RangeLabel(1), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(m_instrument.RangeLabel(2), "5:42");
    EXPECT_EQ(m_instrument.RangeLabel(3), "");
    EXPECT_EQ(m_instrument.RangeLabel(4), "1:2");
    EXPECT_EQ(m_instrument.m_nRangeCount, 0); // the first label has no colon
}

TEST_F(InstrumentTest, MLabelsFromSixteenCharacterFields) {
    m_instrument.m_fVersion = 4.0f;
    std::string reply = "M";
    const char* fields[8] = {"5:42 MHz", "5:65", "50:550", "N/A", "350", "0", "", "42"};
    for (const char* f : fields) {
        std::string field = f;
        field.resize(15, ' ');
        reply += field + "#"; // the 16th character is not part of the label
    }
    for (int pending : {RSP_RANGES, RSP_NOTCHES}) {
        m_instrument.m_nPendingCode = pending;
        m_instrument.ReadRangeLabels(); // "M"
        m_instrument.m_nPendingCode = pending;
        EXPECT_EQ(Answer(reply), pending);
    }
    EXPECT_EQ(m_instrument.RangeLabel(1), "5:42 MHz       ");
    EXPECT_EQ(m_instrument.NotchLabel(4), "42             ");
    EXPECT_EQ(m_instrument.RangeLabel(0), "");
    EXPECT_EQ(m_instrument.NotchLabel(5), "");
    // Ranges 50:550, 5:65, then "N/A" stops the count; notches 350, 0, empty, 42 count 2.
    EXPECT_EQ(m_instrument.m_nRangeCount, 3);
    EXPECT_FLOAT_EQ(m_instrument.m_fRangeLow[2], 50.0f);
    EXPECT_FLOAT_EQ(m_instrument.m_fRangeHigh[2], 550.0f);
    EXPECT_FALSE(m_instrument.m_bRangeValid[3]);
    EXPECT_EQ(m_instrument.m_nNotchCount, 2);
    EXPECT_TRUE(m_instrument.m_bNotchValid[0]);
    EXPECT_FALSE(m_instrument.m_bNotchValid[1]);
    EXPECT_FALSE(m_instrument.m_bNotchValid[2]);
    EXPECT_FLOAT_EQ(m_instrument.m_fNotchFreq[3], 42.0f);
}

TEST_F(InstrumentTest, NulEndsOnlyTheLabelItIsIn) {
    // Firmware 4.00 pads its label fields with NULs: the reply goes on after each of them.
    InstrumentModel model;
    model.Config().m_strVersion = "V4.00";
    model.Config().m_bNulLabels = true;
    m_instrument.m_fVersion = 4.0f;
    m_instrument.ReadRangeLabels();
    const std::string reply = model.Answer(LastPayload());
    ASSERT_NE(reply.find('\0'), std::string::npos);
    EXPECT_EQ(Answer(reply), RSP_RANGES);
    EXPECT_EQ(m_instrument.m_strLastReply, reply);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m_instrument.RangeLabel(i + 1), model.Config().m_strRangeLabels[i]);
        EXPECT_EQ(m_instrument.NotchLabel(i + 1), model.Config().m_strNotchLabels[i]);
    }
    EXPECT_EQ(m_instrument.m_nRangeCount, 4);
    EXPECT_EQ(m_instrument.m_nNotchCount, 4);
}

TEST_F(InstrumentTest, RangeCountStopsAtFirstLabelWithoutColon) {
    m_instrument.m_fVersion = 4.0f;
    m_instrument.ReadRangeLabels();
    std::string reply = "M";
    for (const char* f : {"50:550", "5:65", "N/A", "10:20"}) {
        std::string field = f;
        field.resize(16, ' ');
        reply += field;
    }
    Answer(reply);
    EXPECT_EQ(m_instrument.m_nRangeCount, 2);
    EXPECT_FALSE(m_instrument.m_bRangeValid[3]);
}

TEST_F(InstrumentTest, RepliesByLetter) {
    struct Case {
        std::string reply;
        int pending;
        int code;
    } cases[] = {
        {"RFC18"
         "0BB8"
         "F448"
         "4E20"
         "00",
         RSP_LEVEL, RSP_LEVEL},
        {"R0064", RSP_IDENTIFIED, RSP_IDENTIFIED}, // "R" returns whatever is pending
        {"N003201", RSP_H_DONE, RSP_N_REPLY},
        {"PFC187FFE01", RSP_LEVEL, RSP_P_REPLY},
        {"T00FD0105FF9C012A00F5019AFFFF", RSP_TEMPS, RSP_TEMPS},
        {"D12345", 0, RSP_D_REPLY},
        {"I7F", 0, RSP_I_REPLY},
        {"K0102000300040005", 0, RSP_K_REPLY},
        {"V", RSP_IDENTIFIED, RSP_BUSY},
        {"Z", RSP_LEVEL, RSP_UNEXPECTED},
        {"", RSP_LEVEL, RSP_UNEXPECTED},
        {"G00", RSP_LEVEL, RSP_COMM_ERROR}, // a "G" reply nobody asked for
    };
    m_instrument.SetLevel(-1000);
    for (const Case& c : cases) {
        m_link.Send("?"); // a command whose answers the link does not sort out
        m_instrument.m_nPendingCode = c.pending;
        EXPECT_EQ(Answer(c.reply), c.code) << c.reply;
        EXPECT_EQ(m_instrument.m_strLastReply, c.reply);
    }
    // The fields of those replies (two's complement where signed).
    EXPECT_EQ(m_instrument.m_nInput, -1000); // the short "R0064" is no reading: nothing kept
    EXPECT_EQ(m_instrument.m_nCarrier, 3000);
    EXPECT_EQ(m_instrument.m_nNoise, -3000);
    EXPECT_EQ(m_instrument.m_nNPR, 20000);
    EXPECT_EQ(m_instrument.m_nRStatus, 0);
    EXPECT_EQ(m_instrument.m_nNValue, 0x32);
    EXPECT_EQ(m_instrument.m_nNFlag, 1);
    EXPECT_EQ(m_instrument.m_nPLevel, 0xFC18);
    EXPECT_EQ(m_instrument.m_nPPower, 32766);
    EXPECT_EQ(m_instrument.m_nPStatus, 1);
    EXPECT_EQ(m_instrument.m_nTValues[0], 253);
    EXPECT_EQ(m_instrument.m_nTValues[2], -100);
    EXPECT_EQ(m_instrument.m_nTValues[5], 410);
    EXPECT_FLOAT_EQ(m_instrument.m_fTemps[2], -10.0f);
    EXPECT_EQ(m_instrument.m_nDValue, 0x1234); // reading stops after position 4
    EXPECT_EQ(m_instrument.m_nIValue, 0x7F);
    EXPECT_EQ(m_instrument.m_nKValues[0], 1);
    EXPECT_EQ(m_instrument.m_nKValues[4], 5);
}

TEST_F(InstrumentTest, LevelReplyIsAReadingOnlyWhenCompleteAndOfTheLevelSent) {
    const struct {
        std::string reply; // "" for a bare ACK
        bool reading;
    } cases[] = {
        {"RFC18"
         "0BB8"
         "F448"
         "4E20"
         "01",
         true},
        {"", false},
        {"R", false},
        {"RFC18", false}, // the input field only
        {"RFC18"
         "0BB8"
         "F448"
         "4E20",
         false}, // no status
        {"RFC18"
         "0BB8"
         "F448"
         "4E20"
         "0",
         false}, // a status of one digit
        {"RFC1A"
         "0BB8"
         "F448"
         "4E20"
         "00",
         false}, // the reading of another level
        {"RFC18"
         "0BB8"
         "F44 "
         "4E20"
         "00",
         false}, // a field of three digits
        {"RFC18"
         "0BB8"
         "F448"
         "4E20"
         "00xx",
         true}, // anything after the fields is not read
    };
    for (const auto& c : cases) {
        m_instrument.SetLevel(-1000);
        m_instrument.m_nCarrier = 1;
        EXPECT_EQ(c.reply.empty() ? AnswerAck() : Answer(c.reply), RSP_LEVEL) << c.reply;
        EXPECT_EQ(m_instrument.m_bLevelReading, c.reading) << c.reply;
        EXPECT_EQ(m_instrument.m_nCarrier, c.reading ? 3000 : 1) << c.reply;
    }
    EXPECT_EQ(m_instrument.m_nInput, -1000);
    EXPECT_EQ(m_instrument.m_nNoise, -3000);
    EXPECT_EQ(m_instrument.m_nNPR, 20000);
}

TEST_F(InstrumentTest, AckUsesThePendingCodeAndLeavesValuesAlone) {
    m_instrument.SetLevel(-1000);
    const std::int16_t carrier = m_instrument.m_nCarrier;
    EXPECT_EQ(AnswerAck(), RSP_LEVEL);
    EXPECT_EQ(m_instrument.m_nCarrier, carrier);

    // An ACK with nothing pending starts the identification without making it pending.
    CInstrument fresh(&m_link);
    m_link.Send("Q");
    m_port->TxDone();
    m_port->Receive(Bytes({0x06}));
    m_owner.m_results.clear();
    m_loop.RunUntilIdle();
    ASSERT_EQ(m_owner.m_results.size(), 1u);
    EXPECT_EQ(fresh.ParseResult(m_owner.m_results[0]), RSP_IN_PROGRESS);
    EXPECT_EQ(LastPayload(), "X");
    EXPECT_EQ(fresh.m_nPendingCode, 0);
}

TEST_F(InstrumentTest, LinkResultsWithoutReply) {
    struct Case {
        unsigned result;
        int code;
    } cases[] = {{LINK_NAK, RSP_NAK},
                 {LINK_TIMEOUT, RSP_NO_RESPONSE},
                 {LINK_BAD_CHECKSUM, RSP_COMM_ERROR},
                 {5, RSP_COMM_ERROR},
                 {6, RSP_UNEXPECTED},
                 {0xFFFFFFFFu, RSP_UNEXPECTED}};
    for (const Case& c : cases) {
        EXPECT_EQ(m_instrument.ParseResult(c.result), c.code) << c.result;
    }
}

TEST_F(InstrumentTest, InitialValues) {
    EXPECT_FLOAT_EQ(m_instrument.m_fVersion, 1.0f);
    EXPECT_EQ(m_instrument.m_nPendingCode, 0);
    EXPECT_EQ(m_instrument.m_nCarrier, -32700);
    EXPECT_EQ(m_instrument.m_nPPower, 0x8044);
    EXPECT_EQ(m_instrument.m_nPLevel, 0);
}

// The station's input limit is checked where the level command is built: a level above it is
// never sent, whatever computed it, and the caller learns so from the result. At the limit
// itself it goes out.
TEST_F(InstrumentTest, LevelAboveTheInputLimitIsNeverSent) {
    const struct {
        const char* limit;
        std::int16_t level;
        const char* payload; // "" when nothing may go out
    } cases[] = {
        {"", 32767, "R7FFF"},          // no limit
        {"0", 0, "R0000"},             // exactly at the limit
        {"0", 1, ""},                  // one hundredth above
        {"-10.5 dBm", -1050, "RFBE6"}, // "dBm" after the number is fine
        {"-10.5", -1049, ""},
        {"O", -3000, ""}, // a typo allows nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "MaxInput=" << c.limit << ", level " << c.level);
        m_port->m_writes.clear();
        m_instrument.m_inputLimit = InputLimitFromText(c.limit);
        const int result = m_instrument.SetLevel(c.level);
        EXPECT_EQ(LastPayload(), c.payload);
        EXPECT_EQ(result == CInstrument::kLevelRefused, std::string(c.payload).empty());
    }
}

} // namespace
