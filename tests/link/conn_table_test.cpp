// The connection table: filling, eviction, reclaim, stale handles and
// open/close churn from several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "fake_clock.h"
#include "link/conn_table.h"

using namespace quelvo;
using namespace quelvo_test;
using Rec = quelvo::ConnRecord;

namespace {

// A transport that opens at once and owns nothing.
int32_t OpenNothing(Rec &) { return err::kOk; }
// Installed for CONN_PCI in SetUp, so a PCI open reaches only OpenNothing and succeeds at once,
// with no device behind it.
const LinkTransport kNullTransport = {&OpenNothing, nullptr, nullptr, {}, kRtuFraming};

class ConnTable : public ::testing::Test {
 protected:
  void SetUp() override {
    Conn_InitTable();
    old_ = Conn_SetTransport(CONN_PCI, &kNullTransport);
  }
  void TearDown() override {
    // Records are freed while kNullTransport is still installed, and only then is the saved
    // transport put back.
    Conn_FreeAll();
    Conn_SetTransport(CONN_PCI, old_);
  }
  // Returns nullptr when Conn_Alloc finds no slot, so filling loops can check only the last
  // handle.
  ConnHandle Open() {
    Rec *rec = Conn_Alloc();
    if (!rec) return nullptr;
    EXPECT_EQ(Conn_Open(CONN_PCI, "PCI1", rec), err::kOk);
    return Conn_HandleOf(rec);
  }
  // The ASSERT inside a void helper ends only this helper, not the calling test.
  void Close(ConnHandle h) {
    ConnRef r = Conn_Use(h);
    ASSERT_TRUE(r);
    Conn_Close(r.get());
  }
  // Only for handles still in the table: the ConnRef is dereferenced unchecked.
  static uint32_t SlotOf(ConnHandle h) { return Conn_Use(h)->slot; }
  // The table's notion of time in these tests: advancing it is what ages closed records.
  FakeClock clock_;
  const LinkTransport *old_ = nullptr;
};

TEST_F(ConnTable, FullTableRefusesThenEvictsTheLongestClosedLowestSlotFirst) {
  std::vector<ConnHandle> h;
  for (uint32_t i = 0; i < CONN_TABLE_SIZE; ++i) h.push_back(Open());
  ASSERT_NE(h.back(), nullptr);
  EXPECT_EQ(Conn_Alloc(), nullptr);  // every slot open: the export gives 20005

  // Slot 9 closes at t=0, then 7, 3 and 5 all close at t=100.
  Close(h[9]);
  clock_.Advance(100);
  Close(h[7]);
  Close(h[3]);  // same close time as slot 7
  Close(h[5]);
  // At t=100 slot 9 has been idle 100 ms while the others have been idle 0 ms, and a record closed
  // this very millisecond is not evictable.
  EXPECT_EQ(Conn_Alloc() == nullptr, false);  // slot 9 closed longest
  EXPECT_EQ(Conn_SlotState(9), SlotState::Opening);
  clock_.Advance(1);
  // At t=101 slots 3, 5 and 7 are all idle 1 ms, so the tie goes by slot number.
  for (uint32_t expect : {3u, 5u, 7u}) {  // equal idle: lowest slot first
    Rec *rec = Conn_Alloc();
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->slot, expect);
  }
  EXPECT_EQ(Conn_Alloc(), nullptr);
}

// Eviction needs at least one whole millisecond since the close.
TEST_F(ConnTable, RecordClosedThisMillisecondIsNotEvicted) {
  std::vector<ConnHandle> h;
  for (uint32_t i = 0; i < CONN_TABLE_SIZE; ++i) h.push_back(Open());
  Close(h[0]);
  EXPECT_EQ(Conn_Alloc(), nullptr);
  clock_.Advance(1);
  EXPECT_NE(Conn_Alloc(), nullptr);
}

TEST_F(ConnTable, ClosedRecordsAreReclaimedAfterTwentyMinutes) {
  ConnHandle a = Open(), b = Open();
  Close(a);
  // A closed record stays in the table, so its handle still resolves here.
  const uint32_t slot = SlotOf(a);
  // The limit is inclusive: idle time equal to CONN_IDLE_RECLAIM_MS keeps the record, and one more
  // millisecond gets it reclaimed.
  clock_.Advance(CONN_IDLE_RECLAIM_MS);
  ConnHandle c = Open();  // exactly 20 minutes: kept
  EXPECT_EQ(Conn_SlotState(slot), SlotState::Closed);
  clock_.Advance(1);
  ConnHandle d = Open();  // swept although free slots exist; its slot is the first free one
  EXPECT_EQ(SlotOf(d), slot);
  // The slot is reused but the handle differs, so the old handle no longer resolves.
  EXPECT_NE(d, a);
  EXPECT_FALSE(Conn_Use(a));
  EXPECT_TRUE(Conn_IsValid(b) && Conn_IsValid(c) && Conn_IsValid(d));
}

TEST_F(ConnTable, ReclaimWorksAcrossWhatA32BitTickWouldWrap) {
  ConnHandle a = Open();
  Close(a);
  // That is 2,160,000,000 ms, past INT32_MAX. The ull keeps the product itself from overflowing
  // int.
  clock_.Advance(25ull * 24 * 3600 * 1000);  // 25 days
  Open();
  EXPECT_FALSE(Conn_Use(a));
}

TEST_F(ConnTable, StaleAndForeignHandlesAreRefusedWithoutReadingAnything) {
  ConnHandle a = Open();
  EXPECT_TRUE(Conn_IsValid(a));
  Close(a);
  EXPECT_FALSE(Conn_IsValid(a));
  // Invalid but still resolvable: Conn_IsValid refuses closed records, while Conn_Use still finds
  // them until they are reclaimed.
  EXPECT_TRUE(Conn_Use(a));  // closed but still in the table
  EXPECT_EQ(Conn_Close(Conn_Use(a).get()), err::kOk);  // closing twice is harmless
  clock_.Advance(CONN_IDLE_RECLAIM_MS + 1);
  ConnHandle b = Open();  // reclaims a's record and reuses its slot
  // In a fresh table a was the first record opened, so it held slot 0.
  EXPECT_EQ(SlotOf(b), 0u);
  EXPECT_NE(a, b);
  EXPECT_FALSE(Conn_IsValid(a));
  EXPECT_FALSE(Conn_Use(a));
  EXPECT_TRUE(Conn_IsValid(b));
  int local = 0;
  // A real ConnRecord that the table never handed out is refused just like arbitrary addresses.
  Rec *heap = new Rec();  // a record the table never gave out
  for (ConnHandle bad : {ConnHandle(nullptr), reinterpret_cast<ConnHandle>(&local),
                         reinterpret_cast<ConnHandle>(heap), reinterpret_cast<ConnHandle>(uintptr_t(1)),
                         reinterpret_cast<ConnHandle>(~uintptr_t(0))})
    EXPECT_FALSE(Conn_IsValid(bad));
  delete heap;
}

TEST_F(ConnTable, ARecordInUseIsNeitherEvictedNorReclaimed) {
  std::vector<ConnHandle> h;
  for (uint32_t i = 0; i < CONN_TABLE_SIZE; ++i) h.push_back(Open());
  Close(h[4]);
  clock_.Advance(CONN_IDLE_RECLAIM_MS + 1);
  {
    // Holding a ConnRef pins the record: while it lives, even an idle time past the reclaim limit
    // neither reclaims nor evicts it.
    ConnRef in_use = Conn_Use(h[4]);
    EXPECT_EQ(Conn_Alloc(), nullptr);
    EXPECT_EQ(in_use->slot, 4u);  // still alive and readable
  }
  // Once the reference is dropped, the same record is reclaimed and slot 4 is handed out.
  Rec *rec = Conn_Alloc();
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->slot, 4u);
}

TEST_F(ConnTable, OpenChecksKindAndKeepsTheConnectString) {
  struct {
    int32_t kind;
    int32_t rc;
  } cases[] = {{0, err::kArgument}, {3, err::kArgument}, {6, err::kArgument}, {CONN_COM, err::kArgument},
               {CONN_LOCAL, err::kDeviceInterface}, {CONN_PCI, err::kOk}};
  for (const auto &c : cases) {
    Rec *rec = Conn_Alloc();
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(Conn_Open(c.kind, "x", rec), c.rc) << c.kind;
    EXPECT_EQ(Conn_IsValid(Conn_HandleOf(rec)), c.rc == err::kOk) << c.kind;
    // A failed open leaves the record allocated, so it is freed here to release its slot.
    if (c.rc != err::kOk) Conn_Free(rec);
  }
  EXPECT_EQ(Conn_Open(CONN_PCI, "x", nullptr), err::kArgument);
  std::string longer(2000, 'a');
  Rec *rec = Conn_Alloc();
  ASSERT_EQ(Conn_Open(CONN_PCI, longer.c_str(), rec), err::kOk);
  // A 2000-character string keeps only its first 1023 characters.
  EXPECT_EQ(std::string(rec->connect_string), longer.substr(0, 1023));
  // The engine and link fields a fresh PCI open leaves behind.
  EXPECT_EQ(rec->engine.backend, &kMbRtu);
  EXPECT_EQ(rec->engine.unit, 254);
  EXPECT_EQ(rec->reply_timeout_ms.load(), 5000u);
  EXPECT_EQ(rec->autoclose_count.load(), 3u);
  EXPECT_EQ(rec->last_pushed_sequence, 0xFFFF);
}

// Opens, closes, frees and stale lookups from several threads at once: every
// open handle stays valid until its own close, and the table ends empty.
TEST_F(ConnTable, ConcurrentChurn) {
  // Eight threads of 300 rounds share one table and one clock. Each round either frees its record
  // or closes it through Conn_UseOpen, and any failed allocation or lookup counts as a failure.
  constexpr int kThreads = 8, kRounds = 300;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::vector<ConnHandle> stale;
      for (int i = 0; i < kRounds; ++i) {
        Rec *rec = Conn_Alloc();
        if (!rec) {
          ++failures;
          continue;
        }
        if (Conn_Open(CONN_PCI, "PCI1", rec) != err::kOk) ++failures;
        ConnHandle h = Conn_HandleOf(rec);
        if (!Conn_IsValid(h)) ++failures;
        // Results are ignored; these lookups of old handles only race with other threads reusing
        // those slots.
        for (ConnHandle s : stale) Conn_IsValid(s);
        if ((i + t) % 3 == 0) {
          Conn_Free(rec);
        } else {
          ConnRef r = Conn_UseOpen(h);
          if (!r) ++failures;
          Conn_Close(r.get());
          if (Conn_IsValid(h)) ++failures;
        }
        stale.push_back(h);
        // Only the last 16 handles are kept for stale probing.
        if (stale.size() > 16) stale.erase(stale.begin());
        clock_.Advance(5000);  // closed records age out while others open
      }
    });
  }
  for (auto &th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  // Records left closed by the churn are freed here, so the count must reach zero.
  Conn_FreeAll();
  EXPECT_EQ(Conn_CountRecords(), 0u);
}

}  // namespace
