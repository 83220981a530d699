// The program's texts in the user's language: resource texts (menus, dialogs, message
// boxes, the help window's title) are looked up when they are loaded, with the English text
// itself as the key, so a text without a translation stays exactly as written.
#pragma once

#include <string>

class QLocale;
class QTranslator;

namespace pm {

// The one context every resource text is kept under in the program's .ts files.
inline constexpr const char* kTranslationContext = "PmTessary";

// Loads the program's own catalogue for the locale: beside the program in a build, in its
// data folder when installed; false when the locale has none (English has none).
bool loadProgramTranslation(QTranslator& translator, const QLocale& locale);

// Loads Qt's own translations and the program's for the user's locale; once, after the
// application object exists.
void installTranslators();

// The translation of an English resource text, or the text itself; the result is UTF-8.
std::string translatedText(const char* english);

}  // namespace pm
