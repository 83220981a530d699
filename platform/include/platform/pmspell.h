// Spelling: words checked against an installed dictionary (Hunspell's .aff and .dic files)
// and the user's personal word list. Words are UTF-8; the text checked is never changed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/pmtypes.h"

using HSPELL = struct PmSpeller*;

// The system's dictionary folder, used when a call names none.
constexpr const char* PM_SPELL_SYSTEM_FOLDER = "/usr/share/hunspell";

// The languages ("en_US") that have both files in folder (nullptr: the system's), sorted.
std::vector<std::string> PmSpellLanguages(const char* folder = nullptr);
// The language among those of the user's locale (LC_ALL, LC_MESSAGES, LANG): the exact one,
// else one of the same language; "" when none is installed.
std::string PmSpellDefaultLanguage(const char* folder = nullptr);

// Opens a language's dictionary with the personal list ($XDG_DATA_HOME/pmtessary/words)
// added. nullptr when it is missing or damaged; *why (when given) then says so.
HSPELL PmSpellOpen(const char* language, const char* folder, std::string* why);
void PmSpellClose(HSPELL speller);
std::string PmSpellLanguage(HSPELL speller);

// TRUE when the word is spelled right: in the dictionary, the personal list or ignored.
BOOL PmSpellCheck(HSPELL speller, const char* word, size_t length);
// Up to most suggestions for a word, best first.
std::vector<std::string> PmSpellSuggest(HSPELL speller, const char* word, size_t length, size_t most = 8);
// Adds a word to the personal list (kept in the file, for every later start) → FALSE when
// the file could not be written (the word is still taken for this run).
BOOL PmSpellAddWord(HSPELL speller, const char* word, size_t length);
// Takes a word as right until the speller is closed.
void PmSpellIgnoreWord(HSPELL speller, const char* word, size_t length);

// The misspelled words of a UTF-8 text, as byte ranges in order. Words with digits are not
// checked. In bytes that are not UTF-8 the ranges may be off, but never leave the text.
struct PmSpellError {
    size_t begin;
    size_t end;
};
std::vector<PmSpellError> PmSpellErrors(HSPELL speller, const char* text, size_t length);

// The speller every text editor of the program checks with as the user types (nullptr:
// checking is off). The caller keeps it open while it is in use and closes the one it
// replaces after this call; editors check their texts again in slices.
void PmSpellUseInEditors(HSPELL speller);
HSPELL PmSpellInEditors();
