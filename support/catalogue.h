// The program's texts in the user's language. German is the program's own language:
// every text is written in the source in German (UTF-8) and looked up by that form in
// the catalogue of the chosen language, a GNU gettext message catalogue (.mo) read by
// the program itself. Without a catalogue, or with German chosen, the German text is
// shown as it stands. Texts for the screen come out in CP437, texts for the console
// in UTF-8.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The catalogue's translations: German text (UTF-8) -> translated text (UTF-8).
using NCatalogue = std::map<std::string, std::string, std::less<>>;

// Reads the entries of a .mo file (either byte order). False, and nothing in
// entries, when the data is not a sound catalogue: a bad magic number or revision,
// a table or string outside the data, a string without its closing NUL. The header
// entry (empty text) is left out; of a plural entry the singular forms are kept.
bool ParseCatalogue(const std::vector<uint8_t> &data, NCatalogue &entries);

// The language the environment asks for, as gettext picks a catalogue: the locale
// of messages (LC_ALL, else LC_MESSAGES, else LANG); a C or POSIX locale or none set
// gives German, the source language, and LANGUAGE is then not looked at; otherwise
// the first language of LANGUAGE (a colon-separated list), else the locale's.
// "de" for German, "en" for every other language.
std::string LanguageOfEnvironment(const char *(*getEnv)(const char *));
std::string LanguageOfEnvironment();

// Chooses the language of every text from now on: "de" (the source language, no
// catalogue) or "en", whose catalogue zirpel.mo is looked for under share/locale
// beside the executable's directory, as installed. A missing or unreadable
// catalogue leaves German. Returns the language in use.
std::string SelectLanguage(const std::string &language);
// The same with the catalogue taken from the given file; used by the tests.
std::string SelectLanguageFromFile(const std::string &language, const std::string &moFile);
// The language in use: "de" or "en".
const std::string &CurrentLanguage();

// The text for the screen in the language in use, in CP437. german is the German
// text in UTF-8 exactly as the catalogue holds it. The reference stays valid for
// the whole run.
const std::string &Tr(std::string_view german);
// The same for a text that means something else in one place (context names the
// place): "Abbruch" that stops a sending, not a dialog's cancel.
const std::string &TrIn(std::string_view context, std::string_view german);
// The same with each "%s" of the text replaced, in order, by the next of args
// (CP437 texts themselves, such as a file name or a number).
std::string Tr(std::string_view german, std::initializer_list<std::string> args);
// The text for the console (or the system) in the language in use, in UTF-8; args
// (UTF-8 themselves) fill its "%s" as above.
std::string TrConsole(std::string_view german, std::initializer_list<std::string> args = {});
// Marks a German text that is looked up later with Tr (in a table of texts); the
// catalogue's extraction finds it by this name.
constexpr const char *TrLater(const char *german) {
  return german;
}

// While a set is given, every German text looked up is put into it (the fit check
// of the tests learns so which texts it has seen in their places); nullptr ends it.
void RecordLookups(std::set<std::string> *lookups);
