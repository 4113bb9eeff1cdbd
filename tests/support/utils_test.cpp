/*
 * Pins down the basic helpers the program builds on: flag and integer arithmetic, seeded random
 * numbers, sets that hand out their members at random, path splitting, binary files and run-time
 * errors. The random and set tests draw from one shared generator, so each seeds it before the
 * draws it depends on. The file tests write with NByteWriter, call Finish, and then read the bytes
 * back raw or through NByteReader. Errors that end the process run as death tests, in a child
 * process whose exit code and message are checked.
 */
#include "support/utils.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> FileBytes(const fs::path &p) {
  // Reads through the stream buffer, which skips no white space, so CR, LF and 0x1A arrive as they
  // are. A file that cannot be opened gives an empty vector.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST(Integers, MinMaxAndFlags) {
  EXPECT_EQ(IMax(5, 5), 5);
  EXPECT_EQ(IMin(5, 5), 5);
  EXPECT_EQ(IMin(-32768, 0), -32768);
  EXPECT_EQ(IMax(-32768, 32767), 32767);

  // An empty mask satisfies both questions, whatever the value.
  EXPECT_TRUE(HasAllFlags(0, 0));
  EXPECT_TRUE(HasNoFlags(0xFFFF, 0));
  // The order of arguments matters: 6 contains bit 4, but 4 lacks bit 2 of 6.
  EXPECT_TRUE(HasAllFlags(6, 4));
  EXPECT_FALSE(HasAllFlags(4, 6));
  EXPECT_TRUE(HasNoFlags(0x00F0, 0x0F0F));
  EXPECT_FALSE(HasNoFlags(0x00F0, 0x0010));

  // Bits outside the mask must survive, and the top bit must work in 16 bits: 0x0101 becomes
  // 0x8101, then 0x8001.
  uint16_t w = 0x0101;
  SetFlags(w, 0x8000);
  EXPECT_EQ(w, 0x8101);
  ClearFlags(w, 0x0100);
  EXPECT_EQ(w, 0x8001);

  EXPECT_EQ(CountBits(0), 0);
  EXPECT_EQ(CountBits(0xFFFF), 16);
  EXPECT_EQ(CountBits(0x8421), 4);
}

// A bound of zero or less leaves nothing to draw from and gives 0 instead of failing.
TEST(Random, StaysBelowTheBoundAndRepeatsForASeed) {
  EXPECT_EQ(RandomBelow(0), 0);
  EXPECT_EQ(RandomBelow(-3), 0);
  SeedRandom(42);
  std::vector<int32_t> first;
  for (int i = 0; i < 200; ++i) {
    const int32_t r = RandomBelow(7);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 7);
    first.push_back(r);
  }
  SeedRandom(42);
  // The replay needs the same bounds in the same order as the first round.
  for (int32_t r : first) EXPECT_EQ(RandomBelow(7), r);
}

// The draws for a seed are those of the standard's MT19937 through a uniform
// distribution, whatever the bound: the orders and groups a seed gave stay.
TEST(Random, DrawsAreThoseOfTheStandardGeneratorForASeed) {
  for (uint32_t seed : {1u, 42u, 4711u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(seed);
    SeedRandom(seed);
    // Both generators run in step, so one draw too many or too few on either side shifts all that
    // follow. How the distribution maps raw values is left to each standard library; the
    // comparison is with the one the tests are built with.
    std::mt19937 standard(seed);
    for (uint32_t i = 0; i < 100000; ++i) {
      // The product wraps at 32 bits and scatters the bounds over 1 to 20,000,000: i = 0 gives 1,
      // i = 1 gives 14,435,762.
      const auto bound = int32_t(1 + (i * 2654435761u) % 20000000u);
      ASSERT_EQ(RandomBelow(bound), std::uniform_int_distribution<int32_t>(0, bound - 1)(standard))
          << "draw " << i << " below " << bound;
    }
  }
}

TEST(BitSets, HandOutEveryMemberOnceThenMinusOne) {
  SeedRandom(7);
  BitSet set = NewBitSet(3);
  EXPECT_EQ(set.Bits.size(), 1u);
  std::set<int16_t> taken;
  for (int i = 0; i < 3; ++i) {
    const int16_t m = TakeRandomFree(set);
    ASSERT_GE(m, 0);
    ASSERT_LT(m, 3);
    // insert reports false for a value already in the set, which exposes a member handed out
    // twice.
    EXPECT_TRUE(taken.insert(m).second) << "member " << m << " handed out twice";
  }
  EXPECT_EQ(set.FreeCount, 0);
  // Asking a used-up set again keeps giving -1.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(TakeRandomFree(set), -1);

  BitSet empty = NewBitSet(0);
  EXPECT_EQ(TakeRandomFree(empty), -1);
}

TEST(BitSets, SpanSeveralBytesAndChooseUniformly) {
  SeedRandom(11);
  BitSet big = NewBitSet(20);
  // 20 members need 3 bytes, with 4 bits of the last one unused. The highest value taken being 19
  // shows that those spare bits are never handed out.
  EXPECT_EQ(big.Bits.size(), 3u);
  std::set<int16_t> taken;
  for (int i = 0; i < 20; ++i) taken.insert(TakeRandomFree(big));
  EXPECT_EQ(taken.size(), 20u);
  EXPECT_EQ(*taken.rbegin(), 19);

  // The first member taken from a fresh set of 4 is uniform over all four.
  std::array<int, 4> firsts{};
  for (int trial = 0; trial < 4000; ++trial) {
    BitSet set = NewBitSet(4);
    ++firsts[TakeRandomFree(set)];
  }
  // Each member is expected 1000 times with a standard deviation of about 27, so the limits lie
  // more than five deviations away. The fixed seed makes the counts repeat; changing the draws
  // earlier in this test changes them.
  for (int count : firsts) {
    EXPECT_GT(count, 850);
    EXPECT_LT(count, 1150);
  }
}

TEST(Paths, DepthPrefixAndNames) {
  // The root counts as a level of its own, so "/usr" has two, and a trailing slash adds none.
  struct Case {
    const char *path;
    int depth;
  } depths[] = {{"", 0}, {"/", 1}, {"/usr", 2}, {"/usr/", 2}, {"/usr/bin", 3}, {"name", 1}};
  for (const Case &c : depths) EXPECT_EQ(PathDepth(c.path), c.depth) << c.path;

  // The result holds the first n levels and no trailing slash, except for the root itself. A count
  // beyond the depth gives the whole path.
  struct Prefix {
    const char *path;
    int n;
    const char *result;
  } prefixes[] = {
      {"/usr/", 2, "/usr"},
      {"/usr/bin", 1, "/"},
      {"/usr/bin", 9, "/usr/bin"},
      {"/usr/bin", 0, ""},
      {"/usr/bin/", 9, "/usr/bin"},
      {"/a/", 2, "/a"},
      {"/usr/bin", 2, "/usr"},
      {"/", 1, "/"},
      {"", 3, ""},
  };
  for (const Prefix &c : prefixes)
    EXPECT_EQ(PathPrefix(c.path, c.n), c.result) << c.path << " " << c.n;

  EXPECT_EQ(PathLastName("/usr/bin"), "bin");
  EXPECT_EQ(PathLastName("/usr/bin/"), "bin");
  EXPECT_EQ(PathLastName("/"), "/");
  EXPECT_EQ(PathLastName("readme.txt"), "readme.txt");
  // Levels count from 1, which is the root in an absolute path.
  EXPECT_EQ(PathLevelName("/usr/bin", 1), "/");
  EXPECT_EQ(PathLevelName("/usr/bin", 2), "usr");
  EXPECT_EQ(PathLevelName("/usr/bin", 3), "bin");

  // Only ASCII letters change; the CP437 umlauts stay lower case.
  EXPECT_EQ(UpperCase("abz AZ 09 \x84\x94\x81"), "ABZ AZ 09 \x84\x94\x81");
}

TEST(Drives, OnlyTheRootExists) {
  EXPECT_EQ(DriveStatus(0, false), 1);
  EXPECT_EQ(DriveStatus(0, true), 1);
  EXPECT_EQ(DriveStatus(2, true), 0);
}

TEST(ByteFiles, NumbersAreLittleEndianAndRoundTrip) {
  ScopedTempDir dir;
  const fs::path file = dir.Path / "numbers.bin";
  {
    NByteWriter out(file);
    ASSERT_TRUE(out.Ok());
    out.WriteByte(0xAB);
    out.WriteWord(0x1234);
    out.WriteWord(-2);
    out.WriteLong(0x01020304);
    out.WriteLong(40000);
    out.WriteLong(-1);
    out.WriteString("");
    // CR, LF and 0x1A would be altered or taken for an end mark if the file were handled as text.
    // The b stands apart so that it is not read as part of the hex escape.
    out.WriteString("a\r\n\x1A"
                    "b");
    EXPECT_TRUE(out.Finish());
  }
  // Strings are stored as a length byte followed by their characters, so the empty one is a single
  // 0. 40000 is 0x9C40 and is stored as 40 9C 00 00.
  const std::vector<uint8_t> expected = {0xAB, 0x34, 0x12, 0xFE, 0xFF, 0x04, 0x03, 0x02,
                                         0x01, 0x40, 0x9C, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
                                         0xFF, 0x00, 0x05, 'a',  '\r', '\n', 0x1A, 'b'};
  EXPECT_EQ(FileBytes(file), expected);

  NByteReader in(file);
  ASSERT_TRUE(in.IsOpen());
  EXPECT_EQ(in.ReadByte(), 0xAB);
  EXPECT_EQ(in.ReadWord(), 0x1234);
  EXPECT_EQ(in.ReadWord(), -2);
  EXPECT_EQ(in.ReadLong(), 0x01020304);
  EXPECT_EQ(in.ReadLong(), 40000); // high bytes 0: positive, not a 16-bit negative
  EXPECT_EQ(in.ReadLong(), -1);
  EXPECT_EQ(in.ReadString(), "");
  EXPECT_EQ(in.ReadString(), "a\r\n\x1A"
                             "b");
  // Having read the last byte is not yet past the end; only a read that finds nothing sets the
  // flag. Such reads give 26 for each byte, so a word becomes 6682.
  EXPECT_FALSE(in.PastEnd());
  EXPECT_EQ(in.ReadByte(), 26);
  EXPECT_TRUE(in.PastEnd());
  EXPECT_EQ(in.ReadByte(), 26);
  EXPECT_EQ(in.ReadWord(), 26 + 26 * 256);
}

TEST(ByteFiles, LongStringsAreCutTo255) {
  ScopedTempDir dir;
  const fs::path file = dir.Path / "long.bin";
  {
    NByteWriter out(file);
    // The length has to fit in one byte; wrapped instead of cut, 300 would be stored as 44.
    out.WriteString(std::string(300, 'x'));
    EXPECT_TRUE(out.Finish());
  }
  NByteReader in(file);
  EXPECT_EQ(in.ReadString(), std::string(255, 'x'));
  // One more read must hit the end, which shows that the 45 surplus characters were not written.
  in.ReadByte();
  EXPECT_TRUE(in.PastEnd());
}

TEST(ByteFiles, FailuresAreReported) {
  ScopedTempDir dir;
  NByteReader missing(dir.Path / "none");
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(missing.Error(), ENOENT);
  // A file that never opened reads like one at its end, so callers must check IsOpen to tell the
  // two apart.
  EXPECT_EQ(missing.ReadByte(), 26);
  EXPECT_TRUE(missing.PastEnd());

  NByteWriter nowhere(dir.Path / "no-such-dir" / "file");
  EXPECT_FALSE(nowhere.Ok());
  // Writing after a failed open does no harm, and the first error is still there after Finish.
  nowhere.WriteLong(5);
  EXPECT_FALSE(nowhere.Finish());
  EXPECT_EQ(nowhere.Error(), ENOENT);
}

TEST(ByteFilesDeathTest, AFailingReadEndsTheProgram) {
  ScopedTempDir dir;
  NByteReader in(dir.Path); // a directory opens, but cannot be read
  ASSERT_TRUE(in.IsOpen());
  // Unlike a missing file or the end of one, a read error does not return to the caller.
  EXPECT_EXIT(in.ReadByte(), testing::ExitedWithCode(rtAccessDenied), "Laufzeitfehler 5");
}

TEST(Errors, ConsoleReporterPrintsTheMessage) {
  testing::internal::CaptureStdout();
  ConsoleFatalError("Nachricht", false);
  // An empty message is replaced by a general one.
  ConsoleFatalError("", false);
  ConsoleFatalError("\x9A"
                    "berlauf: Gr\x94sse\r",
                    false);
  // The CP437 bytes come out as UTF-8, the CR is kept and a newline is added.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "###Nachricht\n###Es ist ein Laufzeitfehler aufgetreten\n"
            "###\u00DCberlauf: Gr\u00F6sse\r\n");
}

TEST(ErrorsDeathTest, HaltAndRunTimeErrorsExitNonZero) {
  // The pattern is empty because the message goes to standard output, while death tests match
  // standard error.
  EXPECT_EXIT(ConsoleFatalError("Aus", true), testing::ExitedWithCode(1), "");
  EXPECT_EXIT(RunTimeError(rtDiskWrite, "ZIRPEL.STS"), testing::ExitedWithCode(101),
              "Laufzeitfehler 101: ZIRPEL.STS");
  // An exit code keeps only 8 bits, so 256 would arrive as 0 and look like success; it becomes 1.
  EXPECT_EXIT(RunTimeError(256), testing::ExitedWithCode(1), "Laufzeitfehler 256");
  InitUtilities();
  EXPECT_EQ(FatalErrorHook, &ConsoleFatalError);
}

// The flag tells a write from a read, and so decides between the two disk errors.
TEST(Errors, IoErrorNumbers) {
  EXPECT_EQ(IoErrorNumber(ENOENT, false), rtFileNotFound);
  EXPECT_EQ(IoErrorNumber(EACCES, true), rtAccessDenied);
  EXPECT_EQ(IoErrorNumber(ENOSPC, true), rtDiskWrite);
  EXPECT_EQ(IoErrorNumber(EIO, false), rtDiskRead);
}
