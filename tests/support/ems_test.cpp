/*
 * Tests the paged EMS storage: allocating and freeing pages by handle, mapping them into the page
 * frame and addressing them directly. Calls report their outcome in the global EmsStatus, which
 * the next call overwrites, so it is checked straight after each one. The fixture starts the
 * storage afresh and frees the handles collected by Alloc.
 */
#include "support/ems.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <vector>

namespace {

class EmsTest : public ::testing::Test {
protected:
  void SetUp() override { InitEms(); }
  void TearDown() override {
    for (uint16_t h : Handles) EmsFree(h);
  }
  uint16_t Alloc(uint16_t pages) {
    const uint16_t h = EmsAlloc(pages);
    // Handle 0 means a refusal and owns nothing to free.
    if (h) Handles.push_back(h);
    return h;
  }
  std::vector<uint16_t> Handles;
};

TEST_F(EmsTest, StartUpFindsFreePages) {
  EXPECT_EQ(EmsStatus, EmsOk);
  EXPECT_GT(EmsFreePages, 0);
}

TEST_F(EmsTest, AllocAndFreeChangeTheFreeCount) {
  const uint16_t before = EmsFreePages;
  // Calls EmsAlloc directly because the test frees the handle itself, so TearDown need not know
  // it.
  const uint16_t h = EmsAlloc(4);
  EXPECT_NE(h, 0);
  EXPECT_EQ(EmsStatus, EmsOk);
  EXPECT_EQ(EmsFreePages, before - 4);
  EmsFree(h);
  EXPECT_EQ(EmsStatus, EmsOk);
  EXPECT_EQ(EmsFreePages, before);
  EmsFree(h); // twice: the handle is gone
  EXPECT_EQ(EmsStatus, EmsBadHandle);
  EXPECT_EQ(EmsFreePages, before);
}

TEST_F(EmsTest, RefusedAllocationsGiveHandleZero) {
  const uint16_t before = EmsFreePages;
  EXPECT_EQ(Alloc(0), 0);
  EXPECT_EQ(EmsStatus, EmsZeroPages);
  EXPECT_EQ(Alloc(uint16_t(before + 1)), 0);
  EXPECT_EQ(EmsStatus, EmsTooFewPages);
  EXPECT_EQ(EmsFreePages, before);
  EmsFree(0);
  EXPECT_EQ(EmsStatus, EmsBadHandle);
}

TEST_F(EmsTest, HandlesAreDistinctUntilTheyRunOut) {
  std::vector<uint16_t> seen;
  // Ends only on a refusal. The status check below requires that the handles run out before the
  // pages do.
  for (;;) {
    const uint16_t h = Alloc(1);
    if (!h) break;
    for (uint16_t s : seen) ASSERT_NE(s, h);
    seen.push_back(h);
  }
  EXPECT_EQ(EmsStatus, EmsNoHandles);
  EXPECT_EQ(seen.size(), 255u);
}

TEST_F(EmsTest, MappedPagesShowTheHandlesStorage) {
  const uint16_t h = Alloc(3);
  EmsMap(2, h, 1);
  EXPECT_EQ(EmsStatus, EmsOk);
  uint8_t *frame = EmsFramePage(2);
  ASSERT_NE(frame, nullptr);
  frame[5] = 0xAB;
  size_t available = 0;
  // Offset EmsPageSize + 5 from logical page 0 is byte 5 of logical page 1, the page mapped above,
  // so the byte written through the frame must appear here.
  const uint8_t *direct = EmsAddress(h, 0, EmsPageSize + 5, available);
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(*direct, 0xAB);
  // Three pages less one page and 5 bytes leave two pages less 5.
  EXPECT_EQ(available, 2 * EmsPageSize - 5);
  EXPECT_EQ(EmsAddress(h, 3, 0, available), nullptr);
  EXPECT_EQ(available, 0u);

  EmsMap(4, h, 0);
  EXPECT_EQ(EmsStatus, EmsBadPhysicalPage);
  EmsMap(0, h, 3);
  EXPECT_EQ(EmsStatus, EmsBadLogicalPage);
  EmsMap(0, 250, 0);
  EXPECT_EQ(EmsStatus, EmsBadHandle);
  // The refused mappings left physical page 0 empty.
  EXPECT_EQ(EmsFramePage(0), nullptr);

  EmsFree(h);
  Handles.clear();
  EXPECT_EQ(EmsFramePage(2), nullptr); // released pages are not visible any more
}

TEST(EmsStartUp, NoStorageEndsTheProgramWithTheMessage) {
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO); // the message goes to standard output
        EmsTotalPages = 0;
        InitEms();
      },
      ::testing::ExitedWithCode(1),
      // The console shows the text in UTF-8.
      "###Kein EMS vorhanden\\.\r\n   Das Programm ben\xC3\xB6tigt EMS, um\r\n"
      "   ordnungsgem\xC3\xA4ss zu funktionieren\\.\n");
}

} // namespace
