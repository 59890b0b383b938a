// Callback channels over a simulated local device: set-up rules, mailbox
// hand-over, waits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "base/errors.h"
#include "device_fixture.h"
#include "tcp_server.h"

namespace {

using devtest::Devices;
using devtest::Eventually;
using quelvo::err::kArgument;

// Every test gets a simulated device set with one local device and an open LOCAL handle. local_
// lets the test inspect and drive the device side.
class Callbacks : public ::testing::Test {
 protected:
  void SetUp() override {
    local_ = d_.devices().AddLocal();
    ASSERT_EQ(d_.Open(QMC_CONN_LOCAL, "LOCAL", &h_), 0);
  }
  Devices d_;
  std::shared_ptr<qmcsim::SimLocal> local_;
  QMC_HANDLE h_ = nullptr;
};

TEST_F(Callbacks, SetUpRules) {
  // Channel counts of 9, 0 and -1 are refused; 8 is accepted below.
  for (int32_t bad : {9, 0, -1}) EXPECT_EQ(QMC_CallBack_Setup(h_, bad), kArgument) << bad;
  // Before set-up there are no channels and no mailboxes.
  EXPECT_EQ(QMC_CallBack_GetChannels(h_), 0);
  EXPECT_EQ(QMC_CallBack_GetPtrSend(h_, 0), nullptr);
  ASSERT_EQ(QMC_CallBack_Setup(h_, 8), 0);
  EXPECT_EQ(QMC_CallBack_GetChannels(h_), 8);
  EXPECT_EQ(QMC_CallBack_Setup(h_, 2), quelvo::err::kCallbacksSet);
  // A 32-character name is refused, while an 8-character one is accepted.
  EXPECT_EQ(QMC_CallBack_AddCmd(h_, "a_name_of_thirty_two_characters_", 0, 0, 0), kArgument);
  EXPECT_EQ(QMC_CallBack_AddCmd(h_, nullptr, 0, 0, 0), kArgument);
  EXPECT_EQ(QMC_CallBack_AddCmd(h_, "ninenine", 7, 0, 0), 0);
  // The device registers the name upper-cased.
  EXPECT_EQ(local_->ChannelOf("NINENINE"), 7);
  EXPECT_EQ(QMC_CallBack_InitDown(h_), 0);
  // 8, which equals the count, and -1 are both out of range. The check reports nothing, the
  // pointers are null, and writing or waiting is refused.
  for (int32_t channel : {8, -1}) {
    EXPECT_EQ(QMC_Callback_CheckBuff(h_, channel), 0);
    EXPECT_EQ(QMC_CallBack_GetPtrRecv(h_, channel), nullptr);
    EXPECT_EQ(QMC_CallBack_GetPtrSend(h_, channel), nullptr);
    EXPECT_EQ(QMC_Callback_WriteAck(h_, channel, 0, "x"), kArgument);
    EXPECT_EQ(QMC_Callback_CheckandWaitBuff(h_, channel, 1), kArgument);
  }
  ASSERT_EQ(QMC_CallBack_Close(h_), 0);
  // Closing the callbacks does not allow a second set-up on the same link.
  EXPECT_EQ(QMC_CallBack_Setup(h_, 2), quelvo::err::kCallbacksSet);
  EXPECT_EQ(QMC_Callback_CheckandWaitBuff(h_, 0, 1), kArgument);  // its event is closed
}

TEST_F(Callbacks, MailboxesOutsideTheSharedMemoryAreRefused) {
  qmcsim::LocalFaults f;
  // The mailboxes are placed eight area sizes into the shared memory, beyond its end, so set-up
  // must refuse them and leave no mailbox behind.
  f.callback_offset = static_cast<int32_t>(local_->area_size()) * 8;  // the last channels would lie past the end
  local_->SetFaults(f);
  EXPECT_EQ(QMC_CallBack_Setup(h_, 2), quelvo::err::kReplyLength);
  EXPECT_EQ(QMC_CallBack_GetPtrSend(h_, 0), nullptr);
  f.callback_offset = 0;
  local_->SetFaults(f);
  EXPECT_EQ(QMC_CallBack_Setup(h_, 2), 0);  // the failed set-up left nothing behind
}

TEST_F(Callbacks, AnswersAreWrittenAndBounded) {
  ASSERT_EQ(QMC_CallBack_Setup(h_, 2), 0);
  QMC_CallbackMailbox *recv0 = QMC_CallBack_GetPtrRecv(h_, 0);
  QMC_CallbackMailbox *send0 = QMC_CallBack_GetPtrSend(h_, 0);
  QMC_CallbackMailbox *send1 = QMC_CallBack_GetPtrSend(h_, 1);
  ASSERT_TRUE(recv0 && send0 && send1);
  // The receive mailbox starts half an area after the send mailbox, so each direction gets half of
  // the area.
  EXPECT_EQ(reinterpret_cast<uint8_t *>(recv0) - reinterpret_cast<uint8_t *>(send0), local_->area_size() / 2);
  // Not flagged: still answered and flagged.
  recv0->message_id = 41;
  EXPECT_EQ(QMC_Callback_CheckBuff(h_, 0), 0);
  // A null text is written as an empty answer with text_length 0.
  ASSERT_EQ(QMC_Callback_WriteAck(h_, 0, -3, nullptr), 0);
  EXPECT_EQ(send0->flag, QMC_MAILBOX_FULL);
  EXPECT_EQ(send0->message_id, 41);
  EXPECT_EQ(send0->value, -3);
  EXPECT_EQ(send0->text_length, 0);
  EXPECT_EQ(recv0->flag, 0u);  // only a flagged message is marked taken
  // The longest answer fits its half area; one more character is refused,
  // and the next channel's mailbox is never touched.
  std::memset(send1, 0x77, 64);
  // most is the longest text accepted. It is written after the mailbox header with a terminating
  // null.
  const size_t most = local_->area_size() / 2 - 17;
  EXPECT_EQ(QMC_Callback_WriteAck(h_, 0, 1, std::string(most + 1, 'z').c_str()), kArgument);
  ASSERT_EQ(QMC_Callback_WriteAck(h_, 0, 1, std::string(most, 'z').c_str()), 0);
  EXPECT_EQ(send0->text_length, static_cast<int32_t>(most));
  // The terminator sits right after the last character.
  EXPECT_EQ(reinterpret_cast<char *>(send0 + 1)[most], '\0');
  // Both ends of the 64 filler bytes in channel 1's send mailbox are unchanged.
  EXPECT_EQ(reinterpret_cast<uint8_t *>(send1)[0], 0x77);
  EXPECT_EQ(reinterpret_cast<uint8_t *>(send1)[63], 0x77);
}

// Three channels are set up with "Ring_Me" on channel 2. The program thread waits until the check
// reports a message, reads the text after the header, and answers twice the value with "re: "
// before the text.
TEST_F(Callbacks, ARoundTripWakesTheWaiter) {
  ASSERT_EQ(QMC_CallBack_Setup(h_, 3), 0);
  ASSERT_EQ(QMC_CallBack_AddCmd(h_, "Ring_Me", 2, 0, 0), 0);
  ASSERT_EQ(QMC_CallBack_InitDown(h_), 0);
  std::thread program([&] {
    // Waits far longer than the test may take: only the device's signal ends it in time.
    for (int i = 0; i < 100 && !QMC_Callback_CheckBuff(h_, 2); ++i) QMC_Callback_CheckandWaitBuff(h_, 2, 60000);
    QMC_CallbackMailbox *in = QMC_CallBack_GetPtrRecv(h_, 2);
    const std::string asked(reinterpret_cast<const char *>(in + 1));
    QMC_Callback_WriteAck(h_, 2, in->value * 2, ("re: " + asked).c_str());
  });
  int32_t value = 0;
  std::string text;
  const auto t0 = devtest::Clock::now();
  // The lower-case name matches the upper-cased registration. The device expects 21 * 2 = 42 and
  // "re: hello" back within 30 s.
  EXPECT_TRUE(local_->RaiseCallback("ring_me", 21, "hello", 30000, &value, &text));
  program.join();
  EXPECT_LT(devtest::Clock::now() - t0, std::chrono::seconds(30));
  EXPECT_EQ(value, 42);
  EXPECT_EQ(text, "re: hello");
  // This message was flagged, so answering it marks it taken, unlike the unflagged one in the
  // previous test.
  EXPECT_EQ(QMC_CallBack_GetPtrRecv(h_, 2)->flag, QMC_MAILBOX_TAKEN);
}

TEST_F(Callbacks, CloseEndsAWait) {
  ASSERT_EQ(QMC_CallBack_Setup(h_, 1), 0);
  std::atomic<int32_t> rc{-1};
  // Closing the whole link while this thread waits must end the wait long before its 60 s run out.
  std::thread waiter([&] { rc = QMC_Callback_CheckandWaitBuff(h_, 0, 60000); });
  EXPECT_TRUE(Eventually([&] { return local_->channel_registrations() > 0; }));  // the wait has begun
  EXPECT_EQ(QMC_Close(h_), 0);
  waiter.join();
  EXPECT_EQ(rc.load(), quelvo::err::kHandle);  // the closed link's code, not a wait that ran out
}

// A PCI card and an Ethernet link both answer every callback and local-only call with
// kNeedLocalLink. Calls that return a count, a flag or a pointer give 0 or null instead.
TEST(CallbacksElsewhere, OtherLinksAnswerThatTheyNeedALocalOne) {
  Devices d;
  d.devices().AddCard(quelvo::DeviceClass::Pci);
  qmcsim::Controller eth_sim;
  qmcsim::TcpServer server(eth_sim);
  // Port 0 lets the server take any free port; an empty string means it started.
  ASSERT_EQ(server.Start("127.0.0.1", 0), "");
  QMC_HANDLE pci = nullptr, eth = nullptr;
  ASSERT_EQ(d.Open(QMC_CONN_PCI, "PCI1", &pci), 0);
  ASSERT_EQ(QMC_OpenEth(("127.0.0.1:" + std::to_string(server.Port())).c_str(), &eth), 0);
  for (QMC_HANDLE h : {pci, eth}) {
    const int32_t need = quelvo::err::kNeedLocalLink;
    EXPECT_EQ(QMC_CallBack_Setup(h, 2), need);
    EXPECT_EQ(QMC_CallBack_AddCmd(h, "X", 0, 0, 0), need);
    EXPECT_EQ(QMC_CallBack_InitDown(h), need);
    EXPECT_EQ(QMC_CallBack_Close(h), need);
    EXPECT_EQ(QMC_CallBack_GetChannels(h), 0);
    EXPECT_EQ(QMC_Callback_CheckBuff(h, 0), 0);
    EXPECT_EQ(QMC_Callback_WriteAck(h, 0, 0, ""), need);
    EXPECT_EQ(QMC_Callback_CheckandWaitBuff(h, 0, 0), need);
    EXPECT_EQ(QMC_Local_GetHmiInfo(h, 0, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(QMC_Local_GetHmiKeyState(h, 0, 0, nullptr, nullptr), need);
    uint8_t bytes[4];
    EXPECT_EQ(QMC_Local_GetRegister(h, "D", 16, 0, 1, bytes), need);
    char reply[QMC_TEXT_OUT_MAX];
    EXPECT_EQ(QMC_Local_DirectCommand(h, "?1", reply), need);
    EXPECT_EQ(QMC_Local_SetQvLatchInfo(h, 0, 0), need);
  }
  EXPECT_EQ(QMC_Close(eth), 0);
  server.Stop();
}

}  // namespace
