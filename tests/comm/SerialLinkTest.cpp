// The link's framing and receive table against a scripted far end, and its repetition rules
// against the simulated instrument, all on the deterministic loop.

#include "comm/SerialLink.h"

#include "LinkOwner.h"
#include "ScriptedTransport.h"
#include "comm/CommContext.h"
#include "sim/SimTransport.h"
#include "testdoubles/TestEventLoop.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr unsigned kTimeout = 1000;

class LinkTest : public ::testing::Test {
protected:
    void Make(unsigned retryLimit) {
        m_link = std::make_unique<CSerialLink>(m_comm, m_owner.Handle(), WM_LINK_RESULT,
                                               WM_COMM_EVENT, 1, 9600, kTimeout, retryLimit);
        m_owner.m_pLink = m_link.get();
        m_port = m_scripted.m_pPort;
    }
    std::string Reply() const { return std::string(m_link->ReadReply()); }

    TestEventLoop m_loop;
    Profile m_settings;
    CommContext m_comm{m_loop, m_settings};
    ScopedScriptedPort m_scripted{m_comm};
    LinkOwner m_owner{m_loop};
    std::unique_ptr<CSerialLink> m_link;
    ScriptedTransport* m_port = nullptr;
};

TEST_F(LinkTest, FramesPayloadsWithTheirChecksum) {
    Make(3);
    struct Case {
        std::string payload;
        std::string frame;
    } cases[] = {
        {"X", Bytes({0x02, 0x58, 0x03, 0x58})},
        {"G1000010", Bytes({0x02, 0x47, 0x31, 0x30, 0x30, 0x30, 0x30, 0x31, 0x30, 0x03, 0x99})},
        {"R0064", Bytes({0x02, 0x52, 0x30, 0x30, 0x36, 0x34, 0x03, 0x1C})},
        {"", Bytes({0x02, 0x03, 0x00})},
    };
    for (const Case& c : cases) {
        m_port->m_writes.clear();
        m_link->Send(c.payload);
        ASSERT_EQ(m_port->m_writes.size(), 1u) << c.payload;
        EXPECT_EQ(m_port->m_writes[0], c.frame) << c.payload;
        EXPECT_EQ(m_link->GetState(), CSerialLink::Sending);
    }
}

TEST_F(LinkTest, SendCutsThePayloadAt509Bytes) {
    Make(3);
    const std::string payload(600, 'A');
    for (int length : {600, -1}) {
        m_port->m_writes.clear();
        m_link->Send(payload, length);
        ASSERT_EQ(m_port->m_writes.size(), 1u);
        const std::string& frame = m_port->m_writes[0];
        ASSERT_EQ(frame.size(), 512u) << length;
        EXPECT_EQ(frame[510], '\x03');
        EXPECT_EQ(static_cast<unsigned char>(frame[511]), (509u * 'A') & 0xFF);
    }
    // The cut never reaches beyond the payload given.
    m_port->m_writes.clear();
    m_link->Send("X", -1);
    EXPECT_EQ(m_port->m_writes[0], Bytes({0x02, 0x58, 0x03, 0x58}));
}

// What follows one transmitted "X": the bytes the instrument sends, the results they give.
TEST_F(LinkTest, ReceiveTableTurnsAnswersIntoResults) {
    struct Case {
        const char* name;
        std::string answer;
        std::vector<unsigned> results;
        std::string reply;
        CSerialLink::State state;
    } cases[] = {
        {"ACK", Bytes({0x06}), {LINK_ACK}, "", CSerialLink::Idle},
        {"reply", Bytes({0x02, 0x41, 0x42, 0x03, 0x83}), {LINK_REPLY}, "AB", CSerialLink::Idle},
        {"STX inside a frame is payload",
         Bytes({0x02, 0x41, 0x02, 0x03, 0x43}),
         {LINK_REPLY},
         "A\x02",
         CSerialLink::Idle},
        {"NUL bytes are payload, with the rest after them",
         Bytes({0x02, 0x41, 0x00, 0x42, 0x03, 0x83}),
         {LINK_REPLY},
         std::string("A\0B", 3),
         CSerialLink::Idle},
        {"ACK and NAK inside a frame are payload",
         Bytes({0x02, 0x41, 0x06, 0x15, 0x03, 0x5C}),
         {LINK_REPLY},
         "A\x06\x15",
         CSerialLink::Idle},
        {"ETX and other bytes before the answer are ignored",
         Bytes({0x03, 0x41, 0xFF, 0x06}),
         {LINK_ACK},
         "",
         CSerialLink::Idle},
        {"a partial frame waits", Bytes({0x02, 0x41}), {}, "A", CSerialLink::InFrame},
        // The command has its answer: a reply after it answers nothing.
        {"ACK then a reply gives the ACK only",
         Bytes({0x06, 0x02, 0x41, 0x03, 0x41}),
         {LINK_ACK},
         "A",
         CSerialLink::Idle},
    };
    for (const Case& c : cases) {
        Make(3);
        m_owner.m_results.clear();
        m_link->Send("X");
        m_port->TxDone();
        m_port->Receive(c.answer);
        m_loop.RunUntilIdle();
        EXPECT_EQ(m_owner.m_results, c.results) << c.name;
        EXPECT_EQ(Reply(), c.reply) << c.name;
        EXPECT_EQ(m_link->GetState(), c.state) << c.name;
        EXPECT_EQ(m_port->m_writes.size(), 1u) << c.name; // nothing sent back
    }
}

TEST_F(LinkTest, BadChecksumIsAnsweredWithNakAndTheRepeatedFrameAccepted) {
    Make(3);
    m_link->Send("X");
    m_port->TxDone();
    m_port->Receive(Bytes({0x02, 0x41, 0x03, 0x00}));
    m_loop.RunUntilIdle();
    ASSERT_EQ(m_port->m_writes.size(), 2u);
    EXPECT_EQ(m_port->m_writes[1], Bytes({0x15}));
    EXPECT_TRUE(m_owner.m_results.empty());

    m_port->Receive(Bytes({0x02, 0x41, 0x03, 0x41}));
    m_loop.RunUntilIdle();
    EXPECT_EQ(m_owner.m_results, std::vector<unsigned>{LINK_REPLY});
    EXPECT_EQ(Reply(), "A");
}

TEST_F(LinkTest, FourBadChecksumsUseUpThreeRetries) {
    Make(3);
    m_link->Send("X");
    m_port->TxDone();
    for (int i = 0; i < 4; ++i) {
        m_port->Receive(Bytes({0x02, 0x41, 0x03, 0x00}));
        m_loop.RunUntilIdle();
    }
    EXPECT_EQ(m_owner.m_results, std::vector<unsigned>{LINK_BAD_CHECKSUM});
    EXPECT_EQ(m_port->m_writes.size(), 4u); // the frame and three NAKs, no fourth NAK
    m_loop.AdvanceBy(10 * kTimeout);
    EXPECT_EQ(m_owner.m_results.size(), 1u);
}

TEST_F(LinkTest, TimeOutBeforeTransmissionEndsAtOnceWithoutRepetition) {
    Make(3);
    m_link->Send("X");
    m_loop.AdvanceBy(kTimeout);
    EXPECT_EQ(m_owner.m_results, std::vector<unsigned>{LINK_TIMEOUT});
    EXPECT_EQ(m_port->m_writes.size(), 1u);
}

TEST_F(LinkTest, DriverErrorAndIdleTimeOutChangeNothing) {
    Make(3);
    m_port->Event(COMM_ERROR);
    m_port->Event(COMM_TIMEOUT); // Idle, no exchange under way
    m_loop.RunUntilIdle();
    EXPECT_TRUE(m_owner.m_results.empty());
    EXPECT_EQ(m_link->GetState(), CSerialLink::Idle);
    EXPECT_TRUE(m_port->m_writes.empty());

    m_link->Send("X");
    m_port->TxDone();
    m_port->Event(COMM_ERROR);
    m_loop.RunUntilIdle();
    EXPECT_EQ(m_link->GetState(), CSerialLink::AwaitReply);
}

// A reply refused for its checksum and never sent again: the exchange still ends. The NAK's
// time-out repeats the command within the same count, and LINK_TIMEOUT follows at the end.
TEST_F(LinkTest, IgnoredChecksumNakEndsInRepetitionAndTimeOut) {
    Make(1);
    m_link->Send("X");
    m_port->TxDone();
    m_port->Receive(Bytes({0x02, 0x41, 0x03, 0x00}));
    m_loop.RunUntilIdle();
    ASSERT_EQ(m_port->m_writes.size(), 2u); // frame, NAK
    m_loop.AdvanceBy(kTimeout);
    // The NAK used the one retry: the time-out ends the exchange without another frame.
    EXPECT_EQ(m_owner.m_results, std::vector<unsigned>{LINK_TIMEOUT});
    EXPECT_EQ(m_port->m_writes.size(), 2u);

    Make(3);
    m_owner.m_results.clear();
    m_link->Send("X");
    m_port->TxDone();
    m_port->Receive(Bytes({0x02, 0x41, 0x03, 0x00}));
    m_loop.AdvanceBy(kTimeout);
    ASSERT_EQ(m_port->m_writes.size(), 3u); // frame, NAK, frame again
    EXPECT_EQ(m_port->m_writes[2], Bytes({0x02, 0x58, 0x03, 0x58}));
    EXPECT_TRUE(m_owner.m_results.empty());
    m_port->TxDone();
    m_port->Receive(Bytes({0x02, 0x42, 0x03, 0x42}));
    m_loop.RunUntilIdle();
    EXPECT_EQ(m_owner.m_results, std::vector<unsigned>{LINK_REPLY});
}

TEST_F(LinkTest, WhatDoesNotAnswerTheCommandIsDiscardedAndTheExchangeWaitsOn) {
    Make(1);
    LinkAnswers level;
    level.m_bAnyFrame = false;
    level.m_strLetters = "RP";
    LinkAnswers identity;
    identity.m_bAck = false;
    identity.m_bAnyFrame = false;
    identity.m_strLetters = "XV";
    testing::internal::CaptureStderr();

    // A reply of another command, then the command's own answer within the time-out.
    m_link->Send("R0064", level);
    m_port->TxDone();
    m_port->Receive(InstrumentModel::Frame("N003200"));
    m_loop.RunUntilIdle();
    EXPECT_TRUE(m_owner.m_results.empty());
    EXPECT_EQ(m_link->GetState(), CSerialLink::AwaitReply);
    const std::string reading = "R00640BB8F448177000";
    m_port->Receive(InstrumentModel::Frame(reading));
    m_loop.RunUntilIdle();
    EXPECT_EQ(m_owner.m_results, std::vector<unsigned>{LINK_REPLY});
    EXPECT_EQ(Reply(), reading);
    EXPECT_EQ(m_port->m_writes.size(), 1u);

    // An ACK that does not answer: the time-out and the retries still run.
    m_owner.m_results.clear();
    m_port->m_writes.clear();
    m_link->Send("X", identity);
    m_port->TxDone();
    m_port->Receive(Bytes({0x06}));
    m_loop.AdvanceBy(kTimeout - 1);
    EXPECT_TRUE(m_owner.m_results.empty());
    EXPECT_EQ(m_port->m_writes.size(), 1u);
    m_loop.AdvanceBy(1);
    EXPECT_EQ(m_port->m_writes.size(), 2u); // sent again
    m_port->TxDone();
    m_port->Receive(Bytes({0x06}));
    m_loop.AdvanceBy(kTimeout);
    EXPECT_EQ(m_owner.m_results, std::vector<unsigned>{LINK_TIMEOUT});

    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "KVAX 7300 link: reply \"N003200\" discarded, not the answer to \"R0064\"\n"
              "KVAX 7300 link: ACK discarded, not the answer to \"X\"\n"
              "KVAX 7300 link: ACK discarded, not the answer to \"X\"\n");
}

// A try that timed out is answered late: the late answer is not taken for the answer to the next,
// different command of the same kind (same letter, same length), which waits for it; and the
// command's time-out grows to what the instrument showed it needs.
TEST_F(LinkTest, LateAnswerToATimedOutTryIsNotTheNextCommandsAnswer) {
    Make(3);
    LinkAnswers labels;
    labels.m_bAck = false;
    labels.m_bAnyFrame = false;
    labels.m_strLetters = "G";
    m_link->Send("GA", labels);
    m_port->TxDone();
    m_loop.AdvanceBy(kTimeout); // the first try times out and goes again
    ASSERT_EQ(m_port->m_writes.size(), 2u);
    m_port->TxDone();
    m_loop.AdvanceBy(200);
    m_port->Receive(InstrumentModel::Frame("Granges")); // the first try's answer, 1200 ms late
    m_loop.RunUntilIdle();
    EXPECT_EQ(m_owner.m_results, std::vector<unsigned>{LINK_REPLY});
    EXPECT_EQ(Reply(), "Granges");
    EXPECT_EQ(m_link->AnswersOwed(), 0u); // counted when the next command is given
    EXPECT_EQ(m_link->LearnedTimeout('G'), 1800u);

    // The next command waits: the second try's answer is still to come.
    m_owner.m_results.clear();
    m_link->Send("GB", labels);
    EXPECT_TRUE(m_link->IsHoldingCommand());
    EXPECT_EQ(m_port->m_writes.size(), 2u);
    m_loop.AdvanceBy(1000);
    m_port->Receive(InstrumentModel::Frame("Granges")); // answers the second try: discarded
    m_loop.RunUntilIdle();
    EXPECT_TRUE(m_owner.m_results.empty());
    ASSERT_EQ(m_port->m_writes.size(), 3u); // and now the command goes out
    EXPECT_EQ(m_link->ExchangeTimeout(), 1800u);
    m_port->TxDone();
    m_port->Receive(InstrumentModel::Frame("Gnotches"));
    m_loop.RunUntilIdle();
    EXPECT_EQ(m_owner.m_results, std::vector<unsigned>{LINK_REPLY});
    EXPECT_EQ(Reply(), "Gnotches");

    // A try whose answer never comes (a reply the instrument lost) holds the next command only
    // as long as an owed answer could still follow the last one: "G" was last answered at once
    // ("Gnotches"), so twice that and the turn-round margin - not a second time-out.
    m_owner.m_results.clear();
    m_link->Send("GC", labels);
    m_port->TxDone();
    m_loop.AdvanceBy(1800);
    ASSERT_EQ(m_port->m_writes.size(), 5u);
    m_port->TxDone();
    m_port->Receive(InstrumentModel::Frame("Gc"));
    m_loop.RunUntilIdle();
    EXPECT_EQ(Reply(), "Gc");
    m_link->Send("GD", labels);
    EXPECT_TRUE(m_link->IsHoldingCommand());
    m_loop.AdvanceBy(CSerialLink::kLineMarginMs - 1);
    EXPECT_EQ(m_port->m_writes.size(), 5u);
    m_loop.AdvanceBy(1);
    EXPECT_EQ(m_port->m_writes.size(), 6u);
    EXPECT_FALSE(m_link->IsHoldingCommand());

    // A port opened afresh owes nothing.
    m_link->Send("GE", labels);
    m_port->TxDone();
    m_loop.AdvanceBy(1800);
    m_link->Reopen(1, 9600, kTimeout, 3);
    m_port = m_scripted.m_pPort;
    m_link->Send("GF", labels);
    EXPECT_EQ(m_port->m_writes.size(), 1u);
}

// One level reply the instrument lost costs one time-out: the repeated try is answered, and
// the next command waits only as long as an owed answer could follow the last one (twice the
// time the last answer in time took, plus the turn-round margin).
TEST_F(LinkTest, ALostReplyCostsOneTimeOut) {
    Make(3);
    LinkAnswers levels;
    levels.m_bAck = false;
    levels.m_bAnyFrame = false;
    levels.m_strLetters = "R";
    const auto answer = [&](const char* reply) {
        m_port->TxDone();
        m_loop.AdvanceBy(40);
        m_port->Receive(InstrumentModel::Frame(reply));
        m_loop.RunUntilIdle();
    };
    m_link->Send("R0001", levels);
    answer("Ra"); // in 40 ms
    const std::uint64_t start = m_loop.NowMs();
    m_link->Send("R0002", levels);
    const unsigned timeout = m_link->ExchangeTimeout();
    m_port->TxDone();
    m_loop.AdvanceBy(timeout); // lost: the same command goes again
    ASSERT_EQ(m_port->m_writes.size(), 3u);
    answer("Rb");
    m_link->Send("R0003", levels);
    m_loop.AdvanceBy(2 * 40 + CSerialLink::kLineMarginMs - 1);
    EXPECT_EQ(m_port->m_writes.size(), 3u);
    m_loop.AdvanceBy(1);
    ASSERT_EQ(m_port->m_writes.size(), 4u);
    EXPECT_EQ(m_loop.NowMs() - start, timeout + 40 + 2 * 40 + CSerialLink::kLineMarginMs);
    answer("Rc");
    EXPECT_EQ(Reply(), "Rc");
}

TEST_F(LinkTest, ReplyIsCutAt511Bytes) {
    Make(3);
    m_link->Send("G");
    m_port->TxDone();
    std::string frame = Bytes({0x02}) + std::string(600, 'B') + Bytes({0x03, (511 * 'B') & 0xFF});
    m_port->Receive(frame);
    m_loop.RunUntilIdle();
    EXPECT_EQ(m_owner.m_results, std::vector<unsigned>{LINK_REPLY});
    EXPECT_EQ(Reply(), std::string(511, 'B'));
}

// The same link against the simulated instrument: the repetition rules.
class LinkOverModelTest : public ::testing::Test {
protected:
    void Make(unsigned retryLimit) {
        m_link = std::make_unique<CSerialLink>(m_comm, m_owner.Handle(), WM_LINK_RESULT,
                                               WM_COMM_EVENT, 1, 9600, kTimeout, retryLimit);
        m_owner.m_pLink = m_link.get();
    }
    // Sends and runs until the exchange has ended (or a minute of virtual time has passed).
    std::vector<unsigned> Exchange(const std::string& payload) {
        m_owner.m_results.clear();
        m_link->Send(payload);
        m_loop.RunUntil([this] { return !m_owner.m_results.empty(); }, 60000);
        m_loop.AdvanceBy(3 * kTimeout); // anything that would still follow
        return m_owner.m_results;
    }
    std::string Reply() const { return std::string(m_link->ReadReply()); }

    TestEventLoop m_loop;
    Profile m_settings;
    CommContext m_comm{m_loop, m_settings};
    InstrumentModel m_model;
    ScopedSimPort m_sim{m_comm, m_model, 1042}; // 9600 baud
    LinkOwner m_owner{m_loop};
    std::unique_ptr<CSerialLink> m_link;
};

TEST_F(LinkOverModelTest, NakStormUsesUpTheRetriesThenRecovers) {
    Make(3);
    m_model.QueueFaults({SimFault::Nak, SimFault::Nak, SimFault::Nak, SimFault::Nak});
    EXPECT_EQ(Exchange("X"), std::vector<unsigned>{LINK_NAK});
    EXPECT_EQ(m_model.CommandLog().size(), 4u); // written 4 times

    m_model.ClearLog();
    m_model.QueueFaults({SimFault::Nak, SimFault::Nak});
    EXPECT_EQ(Exchange("X"), std::vector<unsigned>{LINK_REPLY});
    EXPECT_EQ(m_model.CommandLog().size(), 3u);
    EXPECT_EQ(Reply(), m_model.IdentityReply());
}

TEST_F(LinkOverModelTest, RetriesAfterNakTimeOutAndChecksumShareOneCount) {
    Make(3);
    // Refused, not answered, refused for its checksum (NAK from the link): three retries used,
    // so the second bad checksum ends the exchange.
    m_model.QueueFaults(
        {SimFault::Nak, SimFault::Drop, SimFault::BadChecksum, SimFault::BadChecksum});
    EXPECT_EQ(Exchange("X"), std::vector<unsigned>{LINK_BAD_CHECKSUM});
    EXPECT_EQ(m_model.CommandLog().size(), 3u);
    EXPECT_EQ(m_model.NaksReceived(), 1);
}

TEST_F(LinkOverModelTest, SilentInstrumentTimesOutAfterTheRepetitions) {
    Make(1);
    m_model.Config().m_nSilentAfter = 0;
    const std::uint64_t start = m_loop.NowMs();
    m_owner.m_results.clear();
    m_link->Send("X");
    m_loop.RunUntil([this] { return !m_owner.m_results.empty(); }, 60000);
    EXPECT_EQ(m_owner.m_results, std::vector<unsigned>{LINK_TIMEOUT});
    EXPECT_EQ(m_model.CommandLog().size(), 2u); // written twice
    EXPECT_EQ(m_loop.NowMs() - start, 2 * kTimeout);
}

TEST_F(LinkOverModelTest, SplitAndStrayBytesStillGiveOneReply) {
    Make(3);
    m_model.Config().m_nSplitPauseMs = 100;
    for (SimFault fault : {SimFault::Split, SimFault::Stray}) {
        m_model.QueueFaults({fault});
        EXPECT_EQ(Exchange("X"), std::vector<unsigned>{LINK_REPLY});
        EXPECT_EQ(Reply(), m_model.IdentityReply());
    }
}

TEST_F(LinkOverModelTest, LateReplyAfterUsedUpRetriesIsIgnoredAndTeachesTheTimeout) {
    Make(0);
    m_model.Config().m_nLateMs = 2 * kTimeout;
    m_model.Config().m_strLateLetters = "X"; // a slow instrument: always 2000 ms for "X"
    m_owner.m_results.clear();
    m_link->Send("X");
    m_loop.AdvanceBy(5 * kTimeout); // the reply arrives after the time-out
    EXPECT_EQ(m_owner.m_results, std::vector<unsigned>{LINK_TIMEOUT});
    EXPECT_EQ(m_link->AnswersOwed(), 0u);
    EXPECT_GE(m_link->LearnedTimeout('X'), 3000u); // half as long again as it took

    EXPECT_EQ(Exchange("Q"), std::vector<unsigned>{LINK_ACK}); // the next exchange is clean
    // And the next identification waits long enough, without a second try.
    m_model.ClearLog();
    EXPECT_EQ(Exchange("X"), std::vector<unsigned>{LINK_REPLY});
    EXPECT_EQ(m_model.CommandLog().size(), 1u);
}

TEST_F(LinkOverModelTest, AckThenReplyGivesOneResult) {
    // One answer per command: the reply frame after the ACK is not a second one.
    Make(3);
    m_model.QueueFaults({SimFault::AckThenReply});
    EXPECT_EQ(Exchange("T"), (std::vector<unsigned>{LINK_ACK}));
}

} // namespace
