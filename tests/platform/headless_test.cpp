/*
 * Runs NHeadlessPlatform on scripted input and a simulated clock, then checks what a program
 * polling it would see. Input is queued with a time, the clock is moved by Advance, AdvanceTo or
 * IdleWait, and polling hands out what has come due, one change per call. Tones and presented
 * frames are checked through the platform's own logs and counters. The image tests fill the
 * framebuffer with a known pattern, save it and decode the file byte by byte.
 */
#include "platform/headless_platform.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <tuple>
#include <unistd.h>

namespace {

struct NHeadlessFixture : ::testing::Test {
  NHeadlessPlatform P;
};

// Keys are scripted out of order and come out by time; those sharing time 2000 keep the order in
// which they were scripted.
TEST_F(NHeadlessFixture, ScriptedKeysArriveAtTheirTimesOnePerPoll) {
  P.ScriptKey(2000, 'b');
  P.ScriptKey(1000, 'a');
  // The second character is above 127 and must arrive as 0x84, not sign-extended to 0xFF84.
  P.ScriptText(2000, "c\x84");
  // A key whose low byte is zero, 18432 as a whole, must pass through unchanged in 16 bits.
  P.ScriptKey(3000, 72 * 256);
  EXPECT_EQ(P.PollKey(), 0);
  P.AdvanceTo(1999);
  EXPECT_EQ(P.PollKey(), 'a');
  EXPECT_EQ(P.PollKey(), 0);
  P.AdvanceTo(5000);
  for (uint16_t key : {uint16_t('b'), uint16_t('c'), uint16_t(0x84), uint16_t(72 * 256)})
    EXPECT_EQ(P.PollKey(), key);
  EXPECT_EQ(P.PollKey(), 0);
}

TEST_F(NHeadlessFixture, AClickBetweenTwoPollsIsNotLost) {
  int16_t x, y;
  uint8_t b;
  // Press at 1000, release at 1010 and the move at 1020 are all due before the first poll. Each
  // MouseState call takes just one of them, so the short press is still seen.
  P.ScriptClick(1000, 100, 50, PlatLeftButton, 10);
  P.ScriptMouse(1020, 120, 60, 0);
  P.AdvanceTo(2000);
  P.MouseState(x, y, b);
  EXPECT_EQ((std::tuple{x, y, b}), (std::tuple{int16_t(100), int16_t(50), PlatLeftButton}));
  P.MouseState(x, y, b);
  EXPECT_EQ((std::tuple{x, y, b}), (std::tuple{int16_t(100), int16_t(50), uint8_t(0)}));
  P.MouseState(x, y, b); // the move after the click
  EXPECT_EQ((std::tuple{x, y, b}), (std::tuple{int16_t(120), int16_t(60), uint8_t(0)}));
}

TEST_F(NHeadlessFixture, MousePositionStaysWithinTheRange) {
  int16_t x, y;
  uint8_t b;
  P.ScriptMouse(10, 400, -5, 0);
  P.Advance(10);
  P.MouseState(x, y, b);
  EXPECT_EQ(x, 319);
  EXPECT_EQ(y, 0);
  // The limits are x from 10 to 20 and y from 30 to 40. The pointer at 319,0 is pulled to the
  // nearest corner, 20,30, without any mouse input.
  P.SetMouseRange(10, 20, 30, 40);
  P.MouseState(x, y, b);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 30);
  P.SetMousePosition(15, 35);
  P.MouseState(x, y, b);
  EXPECT_EQ(x, 15);
  EXPECT_EQ(y, 35);
  P.MouseAvailable = false;
  EXPECT_FALSE(P.MousePresent());
}

TEST_F(NHeadlessFixture, IdleWaitSleepsToTheNextInputOrTick) {
  P.ScriptKey(20000, 'x');
  P.IdleWait();
  EXPECT_EQ(P.Now(), 20000u);
  P.IdleWait(); // a key waits: returns at once
  EXPECT_EQ(P.Now(), 20000u);
  EXPECT_EQ(P.PollKey(), 'x');
  P.IdleWait();
  EXPECT_EQ(P.Now(), TickTime(1));
  // The wait that returned at once is counted as well.
  EXPECT_EQ(P.IdleWaits, 3);
}

std::vector<NContactChange> TakeContacts(NPlatform &p) {
  std::vector<NContactChange> all;
  // TakeContact returns false once no change is left, which ends the loop.
  for (NContactChange c; p.TakeContact(c);) all.push_back(c);
  return all;
}

TEST_F(NHeadlessFixture, WatchedContactsComeStampedAndReachNeitherKeysNorMouse) {
  NKeyContacts contacts;
  // The index in these arrays is the contact's number in the reported changes: 0 for left Ctrl, 1
  // for right Ctrl.
  contacts.Keys = {HidLeftCtrl, HidRightCtrl};
  // The left button also reports as contact 0; contact 1 has no button.
  contacts.Buttons = {PlatLeftButton, 0};
  contacts.ButtonArea = {100, 100, 50, 50};
  P.ScriptContactKey(1000, HidLeftCtrl, true); // before the watch: nothing
  P.ScriptContactKey(1500, HidLeftCtrl, false);
  P.AdvanceTo(2000);
  EXPECT_TRUE(TakeContacts(P).empty());
  P.WatchContacts(contacts);
  P.ScriptContactKey(3000, HidLeftCtrl, true);
  P.ScriptContactKey(3100, HidLeftCtrl, true); // auto-repeat
  P.ScriptContactKey(3200, HidRightCtrl, true);
  P.ScriptContactKey(3300, HidSpace, true); // no contact
  P.ScriptContactKey(4000, HidLeftCtrl, false);
  P.ScriptClick(5000, 120, 120, PlatLeftButton, 700); // inside the area: a contact
  P.ScriptClick(8000, 10, 10, PlatLeftButton, 100);   // outside: the mouse's
  P.AdvanceTo(9000);
  // The repeated press at 3100 adds no entry, as the contact is already down. The click inside the
  // area gives a press at 5000 and a release at 5000 + 700.
  EXPECT_EQ(
      TakeContacts(P),
      (std::vector<NContactChange>{
          {3000, 0, true}, {3200, 1, true}, {4000, 0, false}, {5000, 0, true}, {5700, 0, false}}));
  int16_t x, y;
  uint8_t b;
  std::vector<uint8_t> buttons;
  // More polls than needed: the outside click takes two, and the rest would reveal the inside
  // click if it leaked through to the mouse.
  for (int i = 0; i < 4; ++i) P.MouseState(x, y, b), buttons.push_back(b);
  EXPECT_EQ(buttons, (std::vector<uint8_t>{PlatLeftButton, 0, 0, 0}));
  EXPECT_EQ(P.PollKey(), 0);
  // Ending the watch releases what is held.
  P.ScriptContactKey(10000, HidRightCtrl, false);
  P.AdvanceTo(9500);
  P.WatchContacts({});
  // The release wakes one idle wait; a loop that does not take it sleeps again.
  P.IdleWait();
  EXPECT_EQ(P.Now(), 9500u);
  P.IdleWait();
  EXPECT_EQ(P.Now(), 10000u); // the key's release, scripted input
  P.IdleWait();
  EXPECT_GT(P.Now(), 10000u);
  P.AdvanceTo(11000);
  EXPECT_EQ(TakeContacts(P), (std::vector<NContactChange>{{9500, 1, false}}));
}

TEST_F(NHeadlessFixture, ThePressedKeyIsTakenOnceWatchedOrNot) {
  EXPECT_EQ(P.TakePressedKey(), 0);
  P.ScriptContactKey(1000, HidLeftShift, true);
  P.ScriptContactKey(1100, HidLeftShift, false); // a release is no press
  P.AdvanceTo(2000);
  EXPECT_EQ(P.TakePressedKey(), HidLeftShift);
  EXPECT_EQ(P.TakePressedKey(), 0);
  NKeyContacts contacts;
  contacts.Keys = {HidRightAlt, 0};
  P.WatchContacts(contacts);
  P.ScriptContactKey(3000, HidSpace, true);
  // Only the latest press is kept: Space at 3000 is replaced by this one, although it is also a
  // watched contact.
  P.ScriptContactKey(3500, HidRightAlt, true); // a contact: the last press
  P.AdvanceTo(4000);
  EXPECT_EQ(P.TakePressedKey(), HidRightAlt);
}

TEST_F(NHeadlessFixture, WakeAtEndsOneIdleWaitEarly) {
  P.WakeAt(5000);
  P.IdleWait();
  EXPECT_EQ(P.Now(), 5000u);
  // The wake time is used up, so this wait runs on to the first tick.
  P.IdleWait();
  EXPECT_EQ(P.Now(), TickTime(1));
  P.Sidetone(6000, 700, 60000);
  P.Sidetone(6500, 10, 60000); // below the lowest pitch: off
  // The log holds the times passed in, not the clock's, which already stands at the first tick.
  EXPECT_EQ(P.SidetoneLog, (std::vector<NToneEvent>{{6000, 700}, {6500, 0}}));
}

TEST_F(NHeadlessFixture, QuitWhenTheScriptIsDoneEndsALoopAfterItsInputWasTaken) {
  P.ScriptText(100000, "abc");
  P.ScriptClick(200000, 5, 5);
  // The delay counts from the last scripted input, the click's release at 250000.
  P.QuitWhenScriptDone(300000);
  std::string typed;
  int presses = 0;
  uint8_t held = 0;
  while (!P.QuitRequested()) {
    int16_t x, y;
    uint8_t b;
    P.MouseState(x, y, b);
    // Keeps only a button that is down now and was up at the last poll, so a held button counts
    // once.
    presses += (b & ~held) & PlatLeftButton;
    held = b;
    // Waits only when no key was pending, so the three characters are taken in three turns of the
    // loop.
    if (uint16_t k = P.PollKey())
      typed += char(k);
    else
      P.IdleWait();
  }
  EXPECT_EQ(typed, "abc");
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(held, 0);
  EXPECT_EQ(P.Now(), 250000u + 300000u);
}

TEST_F(NHeadlessFixture, ScriptedQuitActsAtItsTime) {
  P.ScriptQuit(70000);
  EXPECT_FALSE(P.QuitRequested());
  P.AdvanceTo(69999);
  EXPECT_FALSE(P.QuitRequested());
  // The clock stands one microsecond short of the quit; this wait carries it there.
  P.IdleWait();
  EXPECT_TRUE(P.QuitRequested());
}

TEST_F(NHeadlessFixture, ToneLogHoldsChangesOnly) {
  P.ToneOn(600);
  P.Advance(1000);
  P.ToneOn(600); // continues
  P.ToneOn(10);  // below 19 Hz: does nothing
  P.Advance(1000);
  P.ToneOff();
  P.ToneOff();
  P.ToneOn(18);
  P.Advance(1000);
  P.ToneOn(700);
  P.WrongKeySound();
  // The second ToneOn(600), the second ToneOff and both pitches that are too low leave no entry.
  // The refused 10 Hz also leaves the 600 Hz tone sounding until 2000.
  std::vector<NToneEvent> expected = {{0, 600}, {2000, 0}, {3000, 700}, {3000, ClickHz, true}};
  EXPECT_EQ(P.ToneLog, expected);
  EXPECT_EQ(P.ToneHz(), 0); // the click cut the tone
}

TEST_F(NHeadlessFixture, PresentCountsOnlyChangedFrames) {
  P.Present();
  EXPECT_EQ(P.PresentedFrames, 0); // no screen yet
  P.DisplayAvailable = false;
  EXPECT_FALSE(P.OpenGraphics());
  P.DisplayAvailable = true;
  // Set before the screen opens, to show that opening wipes it.
  P.Framebuffer[5] = 7;
  ASSERT_TRUE(P.OpenGraphics());
  EXPECT_EQ(P.Framebuffer[5], 0); // cleared
  // The first frame counts even though it is blank; the second is identical and does not.
  P.Present();
  P.Present();
  EXPECT_EQ(P.PresentedFrames, 1);
  P.Framebuffer[FrameWidth * FrameHeight - 1] = 4;
  P.Present();
  // No pixel changes here, but the last one uses entry 4, so the new colour makes a new frame.
  P.Palette[4] = {1, 2, 3};
  P.Present();
  P.Present();
  EXPECT_EQ(P.PresentedFrames, 3);
  P.CloseGraphics();
  P.Framebuffer[0] = 1;
  P.Present();
  EXPECT_EQ(P.PresentedFrames, 3);
}

// Returns an empty vector if the file cannot be opened; the callers' size checks then fail.
std::vector<uint8_t> ReadAll(const std::filesystem::path &path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

uint32_t BE32(const uint8_t *p) {
  // The top byte is widened before the shift, because 128 or more shifted by 24 would not fit an
  // int. The bytes 0, 0, 1, 64 give 320.
  return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

struct NImageFixture : NHeadlessFixture {
  ScopedTempDir Temp;
  // Temp must be declared before Dir, since members are initialised in that order.
  std::filesystem::path Dir = Temp.Path;
  void SetUp() override {
    ASSERT_TRUE(P.OpenGraphics());
    // Values run from 0 to 16, so one lies beyond the 16 colours. As 320 is no multiple of 17,
    // each row starts 14 further on in the pattern, and a shifted or repeated row would show.
    for (int i = 0; i < FrameWidth * FrameHeight; ++i) P.Framebuffer[i] = uint8_t(i % 17);
  }
  // The pixel's colour as the default palette shows it (index 16 shows as 0).
  std::array<uint8_t, 3> Expected(int i) const { return DefaultPalette[(i % 17) & 15]; }
};

TEST_F(NImageFixture, PpmHoldsThePaletteColours) {
  ASSERT_TRUE(P.SavePpm((Dir / "f.ppm").string()));
  auto bytes = ReadAll(Dir / "f.ppm");
  std::string header = "P6\n320 200\n255\n";
  // A 15-byte header and three bytes for each of 64000 pixels: 192015 in all.
  ASSERT_EQ(bytes.size(), header.size() + FrameWidth * FrameHeight * 3);
  EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
  for (int i = 0; i < FrameWidth * FrameHeight; ++i)
    ASSERT_EQ((std::array{bytes[header.size() + 3 * i], bytes[header.size() + 3 * i + 1],
                          bytes[header.size() + 3 * i + 2]}),
              Expected(i))
        << i;
  // Saving into a directory that does not exist reports failure.
  EXPECT_FALSE(P.SavePpm((Dir / "missing" / "f.ppm").string()));
}

// Reads the chunks back, inflates the stored blocks and checks the pixels, the
// Adler-32 sum and the known CRC of the empty IEND chunk.
TEST_F(NImageFixture, PngIsAValidStoredDeflateImage) {
  ASSERT_TRUE(P.SavePng((Dir / "f.png").string()));
  auto png = ReadAll(Dir / "f.png");
  const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_GT(png.size(), 8u);
  ASSERT_TRUE(std::equal(std::begin(signature), std::end(signature), png.begin()));
  size_t pos = 8;
  std::vector<std::string> types;
  std::vector<uint8_t> idat, ihdr, iendCrc;
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so 12 bytes besides the
  // data.
  while (pos + 12 <= png.size()) {
    uint32_t len = BE32(&png[pos]);
    std::string type(png.begin() + pos + 4, png.begin() + pos + 8);
    ASSERT_LE(pos + 12 + len, png.size());
    std::vector<uint8_t> data(png.begin() + pos + 8, png.begin() + pos + 8 + len);
    types.push_back(type);
    if (type == "IHDR") ihdr = data;
    if (type == "IDAT") idat.insert(idat.end(), data.begin(), data.end());
    // IEND carries no data, so its CRC follows the type directly.
    if (type == "IEND") iendCrc.assign(png.begin() + pos + 8, png.begin() + pos + 12);
    pos += 12 + len;
  }
  EXPECT_EQ(pos, png.size());
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  ASSERT_EQ(ihdr.size(), 13u);
  EXPECT_EQ(BE32(&ihdr[0]), 320u);
  EXPECT_EQ(BE32(&ihdr[4]), 200u);
  EXPECT_EQ(ihdr[8], 8);
  // Colour type 2 is plain RGB, three bytes per pixel with no palette.
  EXPECT_EQ(ihdr[9], 2);
  EXPECT_EQ(iendCrc, (std::vector<uint8_t>{0xAE, 0x42, 0x60, 0x82}));

  ASSERT_GE(idat.size(), 6u);
  EXPECT_EQ((idat[0] * 256 + idat[1]) % 31, 0); // zlib header check
  std::vector<uint8_t> raw;
  size_t at = 2;
  for (bool last = false; !last;) {
    ASSERT_LE(at + 5, idat.size());
    last = idat[at] & 1;
    EXPECT_EQ(idat[at] & 6, 0); // stored
    // Deflate stores these lengths low byte first, unlike the PNG fields read by BE32. The second
    // is the complement of the first. A block holds at most 65535 bytes, so this image needs at
    // least three.
    unsigned len = idat[at + 1] | idat[at + 2] << 8, nlen = idat[at + 3] | idat[at + 4] << 8;
    EXPECT_EQ(len ^ 0xFFFF, nlen);
    ASSERT_LE(at + 5 + len, idat.size());
    raw.insert(raw.end(), idat.begin() + at + 5, idat.begin() + at + 5 + len);
    at += 5 + len;
  }
  // Exactly the four bytes of the checksum must remain after the last block.
  ASSERT_EQ(at + 4, idat.size());
  // Adler-32 starts from 1 and 0; a single byte 5 would make both sums 6.
  uint32_t a = 1, b = 0;
  for (uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  EXPECT_EQ(BE32(&idat[at]), b << 16 | a);
  ASSERT_EQ(raw.size(), size_t(FrameHeight) * (1 + FrameWidth * 3));
  for (int y = 0; y < FrameHeight; ++y) {
    // Each row is one filter byte and 960 colour bytes; filter 0 means the pixels are stored as
    // they are.
    const uint8_t *row = &raw[y * (1 + FrameWidth * 3)];
    ASSERT_EQ(row[0], 0) << y;
    for (int x = 0; x < FrameWidth; ++x)
      ASSERT_EQ((std::array{row[1 + 3 * x], row[2 + 3 * x], row[3 + 3 * x]}),
                Expected(y * FrameWidth + x))
          << x << "," << y;
  }
}

TEST(HeadlessPlatform, DestroyingTheCurrentPlatformClearsTheGlobal) {
  auto p = std::make_unique<NHeadlessPlatform>();
  Platform = p.get();
  // Destroys the object the global still points to; unless the destructor resets it, later users
  // would follow a dangling pointer.
  p.reset();
  EXPECT_EQ(Platform, nullptr);
}

} // namespace
