// Spelling as the user chose it: on or off and the language, kept in the user's settings
// folder (never in a document), and the "Spelling" submenu the Edit menus share.
#pragma once

#include <string>
#include <vector>

#include "platform/pmres.h"
#include "platform/pmtypes.h"

// The submenu's items, from a window's own base id: the submenu itself, "Check spelling",
// a line that says why checking is off, then one item per installed language.
constexpr USHORT SPELL_MENU_SUBMENU = 0;
constexpr USHORT SPELL_MENU_CHECK = 1;
constexpr USHORT SPELL_MENU_WHY = 2;
constexpr USHORT SPELL_MENU_FIRST_LANGUAGE = 3;
constexpr USHORT SPELL_MENU_LANGUAGES = 7;

// The submenu's items for a menu resource (the languages' items are filled in when it opens).
std::vector<MENUITEMDEF> SpellingMenuItems(USHORT base);

// Reads the setting; folder (nullptr: the system's) is where dictionaries are looked for.
// Called once at start, again by tests. The dictionary opens when first needed.
void SpellingStart(const char* folder = nullptr);
// Opens the chosen dictionary for the editors, once: a page calls it as it loads.
void SpellingForEditors();
// Closes the dictionary (at the end).
void SpellingStop();

bool SpellingOn();
std::string SpellingLanguage();
// Why checking is off ("" while it is on or turned off by the user).
std::string SpellingWhyOff();

// Turns checking on or off, or chooses a language (turning it on); saved at once.
void SetSpellingOn(bool on);
void SetSpellingLanguage(const std::string& language);

// Sets the submenu's items in a menu whose spelling items start at base.
void SpellingInitMenu(HWND menu, USHORT base);
// Carries out a command of that submenu → false when the id is none of its.
bool SpellingCommand(USHORT id, USHORT base);
