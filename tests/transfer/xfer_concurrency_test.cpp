// Transfers sharing one link with other threads: one transfer at a time,
// state polls passing between chunks, a close ending a transfer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "core/req_core.h"
#include "eventually.h"
#include "xfer_link.h"

namespace xfertest {
namespace {

using quelvo::ConnRecord;
namespace err = quelvo::err;

TEST_F(XferLinkTest, TwoTransfersStayIntactWhileAThirdThreadPolls) {
  Propose(64, 4);
  const Bytes a = Pattern(64 * 300 + 1, 1), b = Pattern(64 * 200 + 9, 2);
  std::atomic<bool> done{false};
  std::atomic<int> polls{0}, poll_errors{0};
  std::thread poller([&] {
    while (!done) {
      uint8_t state = 0;
      if (On([&](ConnRecord &r) { return quelvo::Req_GetByte(r, quelvo::kReqState, &state); }) != 0) ++poll_errors;
      ++polls;
    }
  });
  // The transfers start once the poller is under way: on a busy machine it
  // might otherwise not get a core before both are over.
  EXPECT_TRUE(testsupport::Eventually([&] { return polls > 0; }));
  int32_t ra = -1, rb = -1;
  std::thread ta([&] { ra = On([&](ConnRecord &r) { return quelvo::Xfer_DownMem(r, 209, 0, a.data(), static_cast<uint32_t>(a.size()), "A"); }); });
  std::thread tb([&] { rb = On([&](ConnRecord &r) { return quelvo::Xfer_DownMem(r, 209, 0, b.data(), static_cast<uint32_t>(b.size()), "B"); }); });
  ta.join();
  tb.join();
  done = true;
  poller.join();
  EXPECT_EQ(ra, 0);
  EXPECT_EQ(rb, 0);
  EXPECT_EQ(sim_.Files().Get(209, "A"), a);
  EXPECT_EQ(sim_.Files().Get(209, "B"), b);
  EXPECT_GT(polls.load(), 0);
  EXPECT_EQ(poll_errors.load(), 0);
  EXPECT_EQ(Progress(), 0.0f);
}

TEST_F(XferLinkTest, CloseDuringATransferEndsIt) {
  Propose(32, 1);
  sim_.Faults().Add(qmcsim::Fault{qmcsim::FaultKind::kDelay, -1, 72, 209, 5, 0, {}});
  const Bytes data = Pattern(32 * 2000);
  int32_t rc = -1;
  std::thread t([&] { rc = On([&](ConnRecord &r) { return quelvo::Xfer_DownMem(r, 209, 0, data.data(), static_cast<uint32_t>(data.size()), "C"); }); });
  while (sim_.CountLog(72, 209) < 5) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  testsupport::CloseLink(h_);
  t.join();
  EXPECT_EQ(rc, err::kHandle);
  EXPECT_EQ(Progress(), 0.0f);
  sim_.Faults().Clear();
}

TEST_F(XferLinkTest, CloseTurnsAwayTransfersWaitingForTheLink) {
  // The transfer lock stays held by this thread through the close: the
  // waiters can only come back because the close woke them.
  std::vector<std::thread> waiters;
  int32_t rc[3] = {-1, -1, -1};
  const Bytes data = Pattern(100);
  {
    quelvo::ConnRef r = quelvo::Conn_UseOpen(h_);
    ASSERT_TRUE(r);
    quelvo::XferLock held(*r);
    ASSERT_EQ(held.Result(), 0);
    waiters.emplace_back([&] { rc[0] = quelvo::Xfer_DownMem(*r, 209, 0, data.data(), 100, "W"); });
    waiters.emplace_back([&] {
      uint32_t size = 0;
      rc[1] = quelvo::Xfer_UpBegin(*r, 210, &size, "W");
    });
    waiters.emplace_back([&] {
      quelvo::XferLock lock(*r);
      rc[2] = lock.Result();
    });
    testsupport::CloseLink(h_);
    for (auto &t : waiters) t.join();
  }
  for (int32_t c : rc) EXPECT_EQ(c, err::kHandle);
  EXPECT_EQ(Sent(209).size() + Sent(210).size(), 0u);
}

}  // namespace
}  // namespace xfertest
