// The simulated KVAX 7300: what it answers, when, and the faults it can be told to make.

#include "sim/InstrumentModel.h"

#include "platform/Text.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Sends one command frame at `now` and returns everything the model sends by `until`.
std::string Exchange(InstrumentModel& model, const std::string& payload, std::uint64_t now = 0,
                     std::uint64_t until = 60'000'000) {
    model.Receive(InstrumentModel::Frame(payload), now);
    return model.TakeOutput(until);
}

// The payload of a single reply frame, checked for its framing and checksum.
std::string Payload(const std::string& frame) {
    if (frame.size() < 3 || frame.front() != '\x02' || frame[frame.size() - 2] != '\x03') {
        ADD_FAILURE() << "not a frame";
        return {};
    }
    std::string payload = frame.substr(1, frame.size() - 3);
    unsigned sum = 0;
    for (char c : payload)
        sum += static_cast<unsigned char>(c);
    EXPECT_EQ(static_cast<unsigned char>(frame.back()), sum & 0xFF);
    return payload;
}

struct Level {
    int input, carrier, noise, npr;
};

Level Measure(InstrumentModel& model, int level) {
    std::string reply =
        Payload(Exchange(model, Format("R%04X", static_cast<unsigned>(level) & 0xFFFF)));
    unsigned short v[4] = {};
    EXPECT_EQ(std::sscanf(reply.c_str(), "R%4hX%4hX%4hX%4hX", &v[0], &v[1], &v[2], &v[3]), 4)
        << reply;
    return {static_cast<short>(v[0]), static_cast<short>(v[1]), static_cast<short>(v[2]),
            static_cast<short>(v[3])};
}

TEST(InstrumentModelTest, IdentityAndBusy) {
    InstrumentConfig config;
    config.m_strVersion = "V2.10";
    config.m_strSerial = "42";
    config.m_nBusyCount = 2;
    InstrumentModel model(config);
    EXPECT_EQ(Payload(Exchange(model, "X")), "V");
    EXPECT_EQ(Payload(Exchange(model, "X")), "V");
    std::string id = Payload(Exchange(model, "X"));
    ASSERT_EQ(id.size(), 33u);
    EXPECT_EQ(id.substr(0, 15), "XKVAX 7300V2.10");
    EXPECT_EQ(id.substr(15, 7), "42\xFF\xFF\xFF\xFF\xFF");
    EXPECT_EQ(id.substr(22), "NPR1"
                             "0103.00");
    EXPECT_EQ(model.CommandLog(), (std::vector<std::string>{"X", "X", "X"}));
}

TEST(InstrumentModelTest, NprCurveRisesOneDbPerDbThenFallsTwo) {
    InstrumentModel model;
    const DutModel& dut = model.Config().m_dut;
    Level low1 = Measure(model, -5000), low2 = Measure(model, -4800);
    Level high1 = Measure(model, 600), high2 = Measure(model, 800);
    EXPECT_NEAR((low2.npr - low1.npr) / 200.0, 1.0, 0.05);
    EXPECT_NEAR((high2.npr - high1.npr) / 200.0, -2.0, 0.05);
    EXPECT_EQ(low1.input, -5000);
    EXPECT_NEAR(low1.carrier, -5000 + 100 * dut.m_fGain, 2);
    EXPECT_EQ(low1.npr, low1.carrier - low1.noise);

    int best = -100000, bestLevel = 0;
    for (int level = -5000; level <= 1000; level += 50) {
        Level l = Measure(model, level);
        if (l.npr > best)
            best = l.npr, bestLevel = level;
    }
    EXPECT_GT(bestLevel, -3000);
    EXPECT_LT(bestLevel, 0);
    EXPECT_GT(best, 2500); // a peak of some 30 dB with the default device
}

TEST(InstrumentModelTest, LevelAnswersBeyondLimitsAndOutOfRange) {
    InstrumentModel model;
    InstrumentConfig& c = model.Config();
    c.m_fOverLimit = 5.0f;
    c.m_fUnderLimit = -60.0f;
    EXPECT_EQ(Payload(Exchange(model, "R01F5")), "P01F57FFE01"); // 5.01 dBm
    EXPECT_EQ(Payload(Exchange(model, "RE88F")), "PE88F7FFE02"); // -60.01 dBm
    c.m_outOfRangeSteps = {4};
    c.m_outOfRangeLevels = {-1000};
    EXPECT_NE(Measure(model, -2000).carrier, 32001); // the third level command
    EXPECT_EQ(Measure(model, -2000).carrier, 32001); // the fourth
    EXPECT_EQ(Measure(model, -1000).carrier, 32001);
    EXPECT_NE(Measure(model, -900).carrier, 32001);
    c.m_bRAckOnly = true;
    EXPECT_EQ(Exchange(model, "R0000"), "\x06");
}

TEST(InstrumentModelTest, CommandsAndTheirConfiguredAnswers) {
    InstrumentModel model;
    EXPECT_EQ(Exchange(model, "H110"), "\x06");
    EXPECT_EQ(Exchange(model, "A031F0000"), "\x06");
    EXPECT_EQ(Exchange(model, "Q"), "\x06");
    EXPECT_EQ(Payload(Exchange(model, "T")), "T00FD01050138012A00F5019A");
    EXPECT_EQ(Exchange(model, "M"), "\x15"); // labels by "M" only from version 4
    EXPECT_EQ(Exchange(model, "Z"), "\x15");
    EXPECT_EQ(Payload(Exchange(model, "G1000010")).substr(31), "01"); // the variant byte

    model.Config().m_bHReplyN = true;
    model.Config().m_nNFloor = 0x32;
    model.Config().m_bTReplyAck = true;
    model.Config().m_strVersion = "V4.00";
    EXPECT_EQ(Payload(Exchange(model, "H110")), "N003200");
    EXPECT_EQ(Exchange(model, "T"), "\x06");
    std::string m = Payload(Exchange(model, "M"));
    ASSERT_EQ(m.size(), 129u);
    EXPECT_EQ(m.substr(1, 16), "5:42 MHz        ");
    EXPECT_EQ(m.substr(113, 16), "520 MHz         ");

    // Label fields padded with NULs: the "M" fields, and the label memory's slots.
    model.Config().m_bNulLabels = true;
    m = Payload(Exchange(model, "M"));
    ASSERT_EQ(m.size(), 129u);
    EXPECT_EQ(m.substr(1, 16), std::string("5:42 MHz\0\0\0\0\0\0\0\0", 16));
    model.Config().m_strVersion = "V3.00";
    EXPECT_EQ(Payload(Exchange(model, "G2023010")),
              "G353A3432204D487A0000000000000000"); // 5:42 MHz
}

TEST(InstrumentModelTest, RepliesThatAreNotTheAnswer) {
    InstrumentModel model;
    // A reply of another command: the configured letter, or one that does not answer.
    const struct {
        char letter;
        const char* command;
        char sent;
    } cases[] = {{'N', "R0000", 'N'}, {'N', "H110", 'T'},      {'V', "X", 'T'},    {'T', "T", 'N'},
                 {'G', "Q", 'G'},     {'X', "A031F0000", 'X'}, {'R', "R0000", 'T'}};
    for (const auto& c : cases) {
        model.Config().m_cOtherLetter = c.letter;
        model.QueueFaults({SimFault::OtherLetter});
        EXPECT_EQ(Payload(Exchange(model, c.command))[0], c.sent)
            << c.letter << " to " << c.command;
    }
    // Level replies without their fields, by turns, and one that reads another level.
    model.QueueFaults({SimFault::ShortReading, SimFault::ShortReading, SimFault::OtherInput,
                       SimFault::ShortReading});
    EXPECT_EQ(Payload(Exchange(model, "RF448")), "R");
    EXPECT_EQ(Payload(Exchange(model, "RF448")), "RF448");
    EXPECT_EQ(Payload(Exchange(model, "RF448")), model.LevelReply(-2900));
    EXPECT_EQ(Exchange(model, "H110"), "\x06"); // only level replies are cut
    // An answer sent late.
    model.Config().m_nLateMs = 700;
    model.QueueFaults({SimFault::Late});
    EXPECT_EQ(Exchange(model, "Q", 0, 699'999), "");
    EXPECT_EQ(model.TakeOutput(700'000), "\x06");
}

TEST(InstrumentModelTest, FramingChecksumAndRepetitionOnNak) {
    InstrumentModel model;
    model.Receive(std::string("\x02X\x03\x59", 4), 0); // checksum off by one
    EXPECT_EQ(model.TakeOutput(1000), "\x15");
    EXPECT_TRUE(model.CommandLog().empty());

    std::string reply = Exchange(model, "T");
    model.Receive("\x15", 10);
    EXPECT_EQ(model.TakeOutput(1000), reply); // the last reply again
    EXPECT_EQ(model.NaksReceived(), 1);
    EXPECT_EQ(model.CommandLog(), std::vector<std::string>{"T"});
}

TEST(InstrumentModelTest, MeasurementDelaySplitAndSilence) {
    InstrumentModel model;
    model.Config().m_nMeasureDelayMs = 250;
    model.Receive(InstrumentModel::Frame("R0000"), 1000);
    std::uint64_t due = 0;
    ASSERT_TRUE(model.NextOutputTime(due));
    EXPECT_EQ(due, 251'000u);
    model.TakeOutput(due);

    model.Config().m_nSplitPauseMs = 30;
    model.QueueFaults({SimFault::Split});
    model.Receive(InstrumentModel::Frame("X"), 1'000'000);
    std::string first = model.TakeOutput(1'000'000);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(model.TakeOutput(1'029'999), "");
    std::string rest = model.TakeOutput(2'000'000);
    EXPECT_EQ(first + rest, InstrumentModel::Frame(model.IdentityReply()));

    model.Config().m_nSilentAfter = 2;
    EXPECT_EQ(Exchange(model, "Q", 3'000'000), ""); // the third command
}

TEST(InstrumentModelTest, RandomFaultsAreReproducibleFromTheSeed) {
    auto run = [](std::uint32_t seed) {
        InstrumentConfig config;
        config.m_nSeed = seed;
        config.m_fNakRate = 0.2;
        config.m_fDropRate = 0.2;
        config.m_fBadChecksumRate = 0.2;
        config.m_fStrayRate = 0.2;
        config.m_fSplitRate = 0.2;
        InstrumentModel model(config);
        std::string all;
        for (int i = 0; i < 50; ++i) {
            all += Exchange(model, "X", static_cast<std::uint64_t>(i) * 1'000'000) + "|";
        }
        return all;
    };
    const std::string a = run(7);
    EXPECT_EQ(a, run(7));
    EXPECT_NE(a, run(8));
    const std::string clean = InstrumentModel::Frame(InstrumentModel().IdentityReply()) + "|";
    EXPECT_NE(a.find(clean), std::string::npos);    // some answers are clean
    EXPECT_NE(a.find("|\x15|"), std::string::npos); // some are refused
    EXPECT_NE(a.find("||"), std::string::npos);     // some are dropped
}

} // namespace
