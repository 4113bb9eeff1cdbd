#include "support/catalogue.h"

#include "platform/platform.h"
#include "support/utils.h"

#include <cstdlib>

namespace {

constexpr uint32_t MoMagic = 0x950412DE;
// A catalogue of the program's few hundred texts is a few kilobytes; a file far
// larger is none of ours.
constexpr size_t MoMaxSize = 1 << 20;

struct NLanguageState {
  std::string Language = "de";
  NCatalogue Entries;
  // The CP437 screen texts handed out, per language: never erased, so that every
  // reference Tr returned stays valid.
  std::map<std::string, NCatalogue, std::less<>> ScreenTexts;
  std::set<std::string> *Lookups = nullptr;
};

NLanguageState &State() {
  static NLanguageState state;
  return state;
}

// Reads 32-bit numbers of a .mo file in its own byte order.
struct NMoReader {
  const std::vector<uint8_t> &Data;
  bool Swapped = false;

  bool Word(size_t at, uint32_t &value) const {
    if (at > Data.size() || Data.size() - at < 4) return false;
    value = Swapped ? uint32_t(Data[at]) << 24 | uint32_t(Data[at + 1]) << 16 |
                          uint32_t(Data[at + 2]) << 8 | Data[at + 3]
                    : uint32_t(Data[at + 3]) << 24 | uint32_t(Data[at + 2]) << 16 |
                          uint32_t(Data[at + 1]) << 8 | Data[at];
    return true;
  }

  // The string of table entry i: its length, its offset, then the bytes and a NUL.
  bool String(uint32_t table, uint32_t i, std::string &s) const {
    uint32_t length = 0, offset = 0;
    const size_t entry = size_t(table) + size_t(i) * 8;
    if (!Word(entry, length) || !Word(entry + 4, offset)) return false;
    if (offset > Data.size() || Data.size() - offset <= length || Data[offset + length] != 0)
      return false;
    s.assign(reinterpret_cast<const char *>(Data.data()) + offset, length);
    // A plural entry holds its forms separated by NULs: the first is the singular.
    s.resize(s.find('\0') == std::string::npos ? s.size() : s.find('\0'));
    return true;
  }
};

std::string LoadedLanguage(const std::string &language, const std::string &moFile) {
  NLanguageState &state = State();
  state.Language = "de";
  state.Entries.clear();
  if (language != "en") return state.Language;
  std::vector<uint8_t> data;
  if (!ReadDataFile(moFile, data, MoMaxSize) || data.size() > MoMaxSize) return state.Language;
  NCatalogue entries;
  if (!ParseCatalogue(data, entries)) return state.Language;
  state.Entries = std::move(entries);
  state.Language = language;
  return state.Language;
}

// The translation of a catalogue key, in UTF-8; the key itself where there is none.
std::string_view Translated(std::string_view german) {
  NLanguageState &state = State();
  const auto found = state.Entries.find(german);
  // An entry translated as empty counts as untranslated, as in gettext.
  return found == state.Entries.end() || found->second.empty() ? german
                                                               : std::string_view(found->second);
}

} // namespace

bool ParseCatalogue(const std::vector<uint8_t> &data, NCatalogue &entries) {
  entries.clear();
  NMoReader mo{data};
  uint32_t magic = 0, revision = 0, count = 0, originals = 0, translations = 0;
  if (!mo.Word(0, magic)) return false;
  if (magic != MoMagic) {
    mo.Swapped = true;
    if (!mo.Word(0, magic) || magic != MoMagic) return false;
  }
  // Major revisions 0 and 1 share the tables read here.
  if (!mo.Word(4, revision) || revision >> 16 > 1 || !mo.Word(8, count) ||
      !mo.Word(12, originals) || !mo.Word(16, translations))
    return false;
  NCatalogue read;
  for (uint32_t i = 0; i < count; ++i) {
    std::string german, translation;
    if (!mo.String(originals, i, german) || !mo.String(translations, i, translation)) return false;
    if (!german.empty()) read.insert_or_assign(std::move(german), std::move(translation));
  }
  entries = std::move(read);
  return true;
}

std::string LanguageOfEnvironment(const char *(*getEnv)(const char *)) {
  const auto value = [&](const char *name) {
    const char *v = getEnv(name);
    return std::string(v ? v : "");
  };
  std::string locale = value("LC_ALL");
  if (locale.empty()) locale = value("LC_MESSAGES");
  if (locale.empty()) locale = value("LANG");
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.")) return "de";
  std::string first = locale;
  const std::string list = value("LANGUAGE");
  for (size_t start = 0; start < list.size();) {
    const size_t end = std::min(list.find(':', start), list.size());
    if (end > start) {
      first = list.substr(start, end - start);
      break;
    }
    start = end + 1;
  }
  return first.starts_with("de") ? "de" : "en";
}

std::string LanguageOfEnvironment() {
  return LanguageOfEnvironment([](const char *name) -> const char * { return std::getenv(name); });
}

std::string SelectLanguage(const std::string &language) {
  const std::string mo =
      ExecutableDirectory() / ZIRPEL_LOCALE_FROM_BIN / language / "LC_MESSAGES" / "zirpel.mo";
  return LoadedLanguage(language, mo);
}

std::string SelectLanguageFromFile(const std::string &language, const std::string &moFile) {
  return LoadedLanguage(language, moFile);
}

const std::string &CurrentLanguage() {
  return State().Language;
}

// The screen text of a catalogue key (the German text, or context EOT German text as
// a .mo file keys a text with a context), german where the catalogue has none.
static const std::string &ScreenText(std::string_view key, std::string_view german) {
  NLanguageState &state = State();
  if (state.Lookups) state.Lookups->emplace(key);
  NCatalogue &texts = state.ScreenTexts[state.Language];
  auto found = texts.find(key);
  if (found == texts.end()) {
    const std::string_view text = Translated(key);
    found = texts.emplace(key, Utf8ToCp437(text == key ? german : text, '?')).first;
  }
  return found->second;
}

const std::string &Tr(std::string_view german) {
  return ScreenText(german, german);
}

const std::string &TrIn(std::string_view context, std::string_view german) {
  std::string key(context);
  key += '\x04';
  key += german;
  return ScreenText(key, german);
}

// The text with each "%s" replaced, in order, by the next of args.
static std::string Filled(std::string_view text, std::initializer_list<std::string> args) {
  std::string out;
  auto arg = args.begin();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's' && arg != args.end()) {
      out += *arg++;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string Tr(std::string_view german, std::initializer_list<std::string> args) {
  return Filled(Tr(german), args);
}

std::string TrConsole(std::string_view german, std::initializer_list<std::string> args) {
  return Filled(Translated(german), args);
}

void RecordLookups(std::set<std::string> *lookups) {
  State().Lookups = lookups;
}
