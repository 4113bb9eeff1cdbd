/*
 * Checks how UI texts are translated, from the raw bytes of a .mo catalogue up to the strings a
 * lookup returns. The parser tests build catalogues in memory with MoFile and hand them to
 * ParseCatalogue, so they leave the chosen language alone. The environment test feeds rows of
 * locale variables through a fake getenv that reads the row CurrentEnv points to. The remaining
 * tests switch the language that Tr, TrIn and TrConsole share across the process, so they use a
 * fixture that goes back to German after each one.
 */
#include "support/catalogue.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <utility>

namespace {

// The macro must expand to a string literal, because the path is joined to it by literal
// concatenation.
const std::string EnglishCatalogue = ZIRPEL_TEST_LOCALE_DIR "/en/LC_MESSAGES/zirpel.mo";

// A .mo file of the given entries (key, translation), in either byte order, laid out
// as msgfmt lays it out: header, the two tables, then the strings.
std::vector<uint8_t> MoFile(const std::vector<std::pair<std::string, std::string>> &entries,
                            bool bigEndian = false) {
  std::vector<uint8_t> out;
  // Shifts pick the bytes, so the result does not depend on the byte order of the machine running
  // the test.
  const auto word = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out.push_back(uint8_t(bigEndian ? v >> (24 - 8 * i) : v >> (8 * i)));
  };
  const uint32_t n = uint32_t(entries.size());
  // The header is seven 32-bit words, hence 28 bytes, and each table entry takes 8 (length,
  // offset). With two entries the tables start at 28 and 44 and the strings at 60.
  const uint32_t originals = 28, translations = originals + 8 * n;
  uint32_t at = translations + 8 * n;
  word(0x950412DE);
  word(0);
  word(n);
  word(originals);
  word(translations);
  word(0);
  word(0);
  std::string strings;
  // Both tables are written before any string, so offsets are computed ahead: the keys come first,
  // then the translations. For Ja/Yes and Nein/No the offsets are 60, 63, 68 and 72.
  for (int table = 0; table < 2; ++table)
    for (const auto &[key, text] : entries) {
      const std::string &s = table == 0 ? key : text;
      word(uint32_t(s.size()));
      word(at);
      // The length in the table leaves out the closing NUL, but the next offset must step over it.
      at += uint32_t(s.size()) + 1;
      strings += s;
      strings += '\0';
    }
  out.insert(out.end(), strings.begin(), strings.end());
  return out;
}

// One row of the environment test; a null pointer is a variable that is not set, "" one that is
// set but empty.
struct NEnv {
  const char *LcAll, *LcMessages, *Lang, *Language;
  const char *Expected;
};

// Must point to a row before FakeGetEnv is asked for one of the four variables, since it is
// dereferenced unchecked.
const NEnv *CurrentEnv = nullptr;

const char *FakeGetEnv(const char *name) {
  const std::string n = name;
  return n == "LC_ALL"        ? CurrentEnv->LcAll
         : n == "LC_MESSAGES" ? CurrentEnv->LcMessages
         : n == "LANG"        ? CurrentEnv->Lang
         : n == "LANGUAGE"    ? CurrentEnv->Language
                              : nullptr;
}

class CatalogueTest : public ::testing::Test {
protected:
  // Keeps a test that ended in English, or stopped early at a failed assertion, from changing the
  // texts the next one sees.
  void TearDown() override { SelectLanguage("de"); }
};

} // namespace

TEST(Catalogue, ReadsEntriesInBothByteOrdersAndSkipsTheHeader) {
  // The plural strings are given with their lengths (5 + 1 + 7 = 13 and 4 + 1 + 5 = 10), because a
  // plain literal would end at its first NUL. "\x04" stands apart from "Abbruch" because A and b
  // are hex digits and would be drawn into the escape.
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"", "Content-Type: text/plain; charset=UTF-8\n"},
      {"L\xC3\xB6schen", "Delete"},
      {"sending\x04"
       "Abbruch",
       "Stop"},
      // A plural entry: forms separated by NUL; the first counts.
      {std::string("Datei\0Dateien", 13), std::string("file\0files", 10)},
  };
  for (bool big : {false, true}) {
    NCatalogue read;
    ASSERT_TRUE(ParseCatalogue(MoFile(entries, big), read)) << big;
    const NCatalogue expected = {{"L\xC3\xB6schen", "Delete"},
                                 {"sending\x04"
                                  "Abbruch",
                                  "Stop"},
                                 {"Datei", "file"}};
    EXPECT_EQ(read, expected) << big;
  }
}

TEST(Catalogue, RefusesDamagedDataWholeAndNeverReadsOutside) {
  // 75 bytes in little-endian order; the damaged copies below rely on that order when they patch
  // single bytes.
  const std::vector<uint8_t> good = MoFile({{"Ja", "Yes"}, {"Nein", "No"}});
  struct NDamage {
    const char *What;
    std::vector<uint8_t> Data;
  };
  std::vector<NDamage> cases = {{"empty", {}}, {"bad magic", good}, {"revision 2", good}};
  cases[1].Data[0] ^= 1;
  cases[2].Data[6] = 2; // major revision in the high half of the second word
  // Cuts at 1 to 74 bytes, so the header, the tables and the strings are each broken off at every
  // place; the last cut loses just the final NUL.
  for (size_t cut = 1; cut < good.size(); ++cut)
    cases.push_back({"cut short", {good.begin(), good.begin() + long(cut)}});
  // The size stays right here, so only a look at the byte after the last string can reveal the
  // damage.
  auto missingNul = good;
  missingNul.pop_back();
  missingNul.push_back('x');
  cases.push_back({"last string without its NUL", missingNul});
  auto farOffset = good;
  farOffset[28 + 4 + 3] = 0x7F; // offset of the first original far beyond the end
  cases.push_back({"string offset outside", farOffset});
  auto hugeCount = good;
  hugeCount[8 + 3] = 0xFF; // more entries than the tables hold
  cases.push_back({"count beyond the tables", hugeCount});
  auto hugeLength = good;
  // Adding 1 for the NUL to this length gives 0 in 32 bits, so a bounds check done in that width
  // would pass.
  std::fill_n(hugeLength.begin() + 28, 4, 0xFF); // length 2^32 - 1
  cases.push_back({"length wraps around", hugeLength});
  for (const NDamage &c : cases) {
    // Starts with an entry in it to show that a refusal also empties what the caller passed in.
    NCatalogue read = {{"left", "over"}};
    EXPECT_FALSE(ParseCatalogue(c.Data, read)) << c.What << " " << c.Data.size();
    EXPECT_TRUE(read.empty()) << c.What;
  }
  NCatalogue read;
  EXPECT_TRUE(ParseCatalogue(good, read));
  EXPECT_EQ(read.size(), 2u);
}

TEST(Catalogue, TheEnvironmentChoosesTheLanguageAsGettextDoes) {
  // Null and "" both pass the choice on to the next variable. C and POSIX mean German even with a
  // codeset attached, and a locale that is neither these nor German gives English. Empty entries
  // in LANGUAGE are skipped, so "::de_DE" counts as de_DE and ":" as nothing.
  const NEnv cases[] = {
      {nullptr, nullptr, nullptr, nullptr, "de"},
      {"", "", "", "", "de"},
      {nullptr, nullptr, "C", "en", "de"}, // LANGUAGE counts only beside a real locale
      {nullptr, nullptr, "POSIX", "en_GB", "de"},
      {"C.UTF-8", nullptr, "en_US.UTF-8", "en", "de"},
      {nullptr, nullptr, "de_DE.UTF-8", nullptr, "de"},
      {nullptr, nullptr, "de_AT@euro", nullptr, "de"},
      {nullptr, nullptr, "en_US.UTF-8", nullptr, "en"},
      {nullptr, nullptr, "fr_FR.UTF-8", nullptr, "en"},
      {nullptr, nullptr, "ja_JP.eucJP", nullptr, "en"},
      // LC_ALL over LC_MESSAGES over LANG.
      {"fr_FR", "de_DE", "de_DE", nullptr, "en"},
      {"", "de_CH.UTF-8", "en_US", nullptr, "de"},
      {nullptr, "C", "en_US", nullptr, "de"},
      {nullptr, "en_US", "C", nullptr, "en"},
      // LANGUAGE's first entry over the locale.
      {nullptr, nullptr, "de_DE.UTF-8", "en_GB:de", "en"},
      {nullptr, nullptr, "en_US.UTF-8", "de:en", "de"},
      {nullptr, nullptr, "en_US.UTF-8", "::de_DE", "de"},
      {nullptr, nullptr, "de_DE.UTF-8", ":", "de"},
  };
  for (const NEnv &c : cases) {
    CurrentEnv = &c;
    // Null pointers are replaced by "-" because streaming a null char pointer is undefined.
    EXPECT_EQ(LanguageOfEnvironment(FakeGetEnv), c.Expected)
        << (c.LcAll ? c.LcAll : "-") << " " << (c.LcMessages ? c.LcMessages : "-") << " "
        << (c.Lang ? c.Lang : "-") << " " << (c.Language ? c.Language : "-");
  }
}

TEST_F(CatalogueTest, GermanIsTheSourceTextInCp437) {
  // German needs no catalogue file: the UTF-8 key itself is converted, C3 B6 becoming the single
  // byte 94.
  EXPECT_EQ(SelectLanguage("de"), "de");
  EXPECT_EQ(Tr("L\xC3\xB6schen"), "L\x94schen");
  EXPECT_EQ(Tr("\xC3\x9C"
               "berschreiben"),
            "\x9A"
            "berschreiben");
  // The context is only part of the key and must not show up in the text.
  EXPECT_EQ(TrIn("sending", "Abbruch"), "Abbruch");
  EXPECT_EQ(Tr("Es k\xC3\xB6nnen h\xC3\xB6"
               "chstens %s Zeichenkombinationen gespeichert werden. Bitte l\xC3\xB6schen Sie "
               "zuerst eine andere.",
               {"20"}),
            "Es k\x94nnen h\x94"
            "chstens 20 Zeichenkombinationen gespeichert werden. Bitte l\x94schen Sie zuerst "
            "eine andere.");
  // Console texts stay in UTF-8, unlike the screen texts above.
  EXPECT_EQ(TrConsole("Tonh\xC3\xB6he:"), "Tonh\xC3\xB6he:");
}

TEST_F(CatalogueTest, EnglishComesFromTheCatalogueAndTheContextSeparatesMeanings) {
  ASSERT_EQ(SelectLanguageFromFile("en", EnglishCatalogue), "en");
  EXPECT_EQ(CurrentLanguage(), "en");
  EXPECT_EQ(Tr("L\xC3\xB6schen"), "Delete");
  EXPECT_EQ(Tr("Abbruch"), "Cancel");
  EXPECT_EQ(TrIn("sending", "Abbruch"), "Stop");
  EXPECT_EQ(Tr("Gedächtnistraining"), "Instant recognition");
  // The argument is already in CP437 and goes in byte for byte; only the catalogue's text is
  // converted.
  EXPECT_EQ(Tr("Die Datei %s ist nicht vorhanden!", {"A\x84.TXT"}),
            "The file A\x84.TXT does not exist!");
  // Arguments fill in order; a text the catalogue lacks stays German.
  EXPECT_EQ(Tr("ZIRPEL.STS kann in%snicht geschrieben werden (%s). Was Sie jetzt üben, geht am "
               "Ende verloren.",
               {"\r/home\r", "Permission denied"}),
            "ZIRPEL.STS cannot be written in\r/home\r(Permission denied). What you practice now "
            "will be lost at the end.");
  // There is one placeholder, so the second argument is dropped.
  EXPECT_EQ(Tr("Nicht im Katalog: %s", {"x", "y"}), "Nicht im Katalog: x");
  EXPECT_EQ(TrConsole("Morsezeichen"), "Morse code");
  // A reference handed out before stays what it was after a change of language.
  const std::string &english = Tr("Ja");
  SelectLanguage("de");
  EXPECT_EQ(english, "Yes");
  EXPECT_EQ(Tr("Ja"), "Ja");
}

TEST_F(CatalogueTest, AMissingOrDamagedCatalogueLeavesGerman) {
  ScopedTempDir dir;
  const std::string damaged = (dir.Path / "zirpel.mo").string();
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // file is read.
  std::ofstream(damaged, std::ios::binary) << "not a catalogue";
  // Three ways to fail: no file, a file that is no catalogue, and a directory in place of a file.
  for (const std::string &file : {(dir.Path / "none.mo").string(), damaged, dir.Path.string()}) {
    // The return value is the language now in effect, not the one asked for.
    EXPECT_EQ(SelectLanguageFromFile("en", file), "de") << file;
    EXPECT_EQ(Tr("L\xC3\xB6schen"), "L\x94schen") << file;
  }
  // German never reads a catalogue, and a language without one is German.
  EXPECT_EQ(SelectLanguageFromFile("de", EnglishCatalogue), "de");
  // LanguageOfEnvironment turns a French locale into "en" beforehand; asked for directly, "fr"
  // does not fall back to English.
  EXPECT_EQ(SelectLanguageFromFile("fr", EnglishCatalogue), "de");
}

TEST_F(CatalogueTest, TheLookupsAreRecordedWhileAsked) {
  std::set<std::string> seen;
  RecordLookups(&seen);
  Tr("Ja");
  TrIn("sending", "Abbruch");
  TrConsole("Morsezeichen"); // the console's texts are no screen texts
  // Recording has to stop before the set goes out of scope, as the lookups write into it through
  // the pointer.
  RecordLookups(nullptr);
  Tr("Nein");
  // A lookup with a context is recorded under the same joined key that the catalogue uses.
  EXPECT_EQ(seen, (std::set<std::string>{"Ja", "sending\x04"
                                               "Abbruch"}));
}
