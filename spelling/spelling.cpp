/*
 * Holds one process-wide spelling choice, turns it into an open speller for the editors and keeps
 * it in a short text file. SpellingStart only reads the choice and marks it pending; the first
 * caller that needs the speller, or the reason there is none, goes through openPending, which
 * opens the dictionary. The two setters drop the pending mark, apply the new choice at once and
 * save it. The menu functions fill their lines from the installed languages and turn a chosen item
 * back into a setter call.
 */
#include "spelling/spelling.h"

#include <algorithm>
#include <vector>

#include "platform/pmdos.h"
#include "platform/pmspell.h"
#include "platform/pmsys.h"
#include "platform/pmwin.h"

namespace {

constexpr const char* kFileName = "/spelling";
constexpr const char* kFirstLine = "PM Tessary spelling 1";
constexpr size_t kLimit = 4096;

struct State {
    std::string folder;  // "" for the system's
    bool wanted = false;  // the user's choice
    std::string language;
    std::string why;
    HSPELL speller = nullptr;
    // The choice is read at start, its dictionary opened only when a page first needs it:
    // a start that opens no page pays nothing for it.
    bool pending = false;
    bool chosen = false;  // the choice came from the settings file
};

State& state()
{
    static State s;
    return s;
}

const char* folderArg()
{
    return state().folder.empty() ? nullptr : state().folder.c_str();
}

// Writes three lines, for example "PM Tessary spelling 1", "checking", tab, "on", and "language",
// tab, "en_US". SpellingStart searches for exactly these tabs and newlines, so both must change
// together. When the folder can't be made the choice still holds for this run.
void save()
{
    const std::string folder = PmConfigFolder();
    if (PmMakeFolders(folder.c_str()) != NO_ERROR)
        return;
    const std::string text = std::string(kFirstLine) + "\nchecking\t" + (state().wanted ? "on" : "off") +
                             "\nlanguage\t" + state().language + "\n";
    PmWriteWholeFile((folder + kFileName).c_str(), text.data(), text.size());
}

// Opens what the choice names, or closes the speller when checking is off.
void apply()
{
    State& s = state();
    HSPELL old = s.speller;
    s.speller = nullptr;
    s.why.clear();
    if (s.wanted) {
        if (s.language.empty())
            s.why = PmSpellLanguages(folderArg()).empty() ? "No dictionary is installed." : "No language is chosen.";
        else
            s.speller = PmSpellOpen(s.language.c_str(), folderArg(), &s.why);
    }
    // The editors get the new speller, or null, before the old one is closed, so they are not left
    // holding a closed handle.
    PmSpellUseInEditors(s.speller);
    PmSpellClose(old);
}

void openPending()
{
    State& s = state();
    if (!s.pending)
        return;
    // Cleared before the attempt: a dictionary that fails to open is not tried again at every
    // query, and why keeps the reason.
    s.pending = false;
    apply();
    // A language guessed from the locale that does not open counts as off; a choice read from the
    // file stays wanted.
    if (!s.chosen && !s.speller)
        s.wanted = false;
}

}  // namespace

void SpellingStart(const char* folder)
{
    State& s = state();
    s.folder = folder ? folder : "";
    s.wanted = false;
    s.language.clear();
    s.chosen = false;
    std::vector<uint8_t> data;
    // A reference, so setting read below also marks the choice as coming from the file.
    bool& read = s.chosen;
    if (PmReadSmallFile((PmConfigFolder() + kFileName).c_str(), kLimit, &data) == NO_ERROR) {
        const std::string text(data.begin(), data.end());
        if (text.rfind(std::string(kFirstLine) + "\n", 0) == 0) {
            read = true;
            // The leading newline ties the key to the start of a line; the one ending the first
            // line serves for this.
            s.wanted = text.find("\nchecking\ton\n") != std::string::npos;
            const size_t at = text.find("\nlanguage\t");
            if (at != std::string::npos) {
                // Ten characters are skipped: the newline, the eight letters of "language" and the
                // tab. If no newline follows, the count passed to substr is larger than what is
                // left and the rest of the text is taken.
                const size_t from = at + 10;
                s.language = text.substr(from, text.find('\n', from) - from);
            }
        }
    }
    if (!read) {
        // Never chosen: the locale's language when its dictionary is there.
        s.language = PmSpellDefaultLanguage(folderArg());
        s.wanted = !s.language.empty();
    }
    s.pending = true;
}

void SpellingForEditors()
{
    openPending();
}

// Dropping the pending mark keeps a later SpellingOn from opening the dictionary again.
void SpellingStop()
{
    state().pending = false;
    PmSpellUseInEditors(nullptr);
    PmSpellClose(state().speller);
    state().speller = nullptr;
}

// Not a plain query: the first call may open the dictionary. It tells whether a speller is open,
// not what the user wished.
bool SpellingOn()
{
    openPending();
    return state().speller != nullptr;
}

std::string SpellingLanguage()
{
    return state().language;
}

std::string SpellingWhyOff()
{
    openPending();
    return state().why;
}

void SetSpellingOn(bool on)
{
    // The new choice replaces the one still waiting, which openPending would otherwise apply a
    // second time.
    state().pending = false;
    state().wanted = on;
    apply();
    save();
}

void SetSpellingLanguage(const std::string& language)
{
    state().pending = false;
    state().language = language;
    state().wanted = true;
    apply();
    save();
}

std::vector<MENUITEMDEF> SpellingMenuItems(USHORT base)
{
    std::vector<MENUITEMDEF> items = {
        {static_cast<USHORT>(base + SPELL_MENU_CHECK), "~Check spelling", MIS_TEXT, 0, {}},
        {static_cast<USHORT>(base + SPELL_MENU_WHY), "", MIS_TEXT, MIA_DISABLED, {}},
        {0, "", MIS_SEPARATOR, 0, {}},
    };
    // The menu has a fixed seven language slots: with base 100 they are 103 to 109.
    for (USHORT i = 0; i < SPELL_MENU_LANGUAGES; ++i)
        items.push_back({static_cast<USHORT>(base + SPELL_MENU_FIRST_LANGUAGE + i), "", MIS_TEXT, 0, {}});
    return items;
}

void SpellingInitMenu(HWND menu, USHORT base)
{
    openPending();
    const State& s = state();
    auto attr = [&](USHORT item, USHORT mask, bool set) {
        WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(base + item, TRUE), MPFROM2SHORT(mask, set ? mask : 0));
    };
    const std::vector<std::string> languages = PmSpellLanguages(folderArg());
    attr(SPELL_MENU_CHECK, MIA_CHECKED, SpellingOn());
    attr(SPELL_MENU_CHECK, MIA_DISABLED, languages.empty());
    // An empty text hides the line: there is nothing to explain while checking works.
    std::string why = s.why;
    // Needed also when checking is off by choice, for apply then leaves why empty.
    if (languages.empty())
        why = "No dictionary is installed.";
    WinSendMsg(menu, MM_SETITEMTEXT, MPFROMSHORT(base + SPELL_MENU_WHY), MPFROMP(why.c_str()));
    attr(SPELL_MENU_WHY, MIA_DISABLED, true);
    for (USHORT i = 0; i < SPELL_MENU_LANGUAGES; ++i) {
        const USHORT item = SPELL_MENU_FIRST_LANGUAGE + i;
        // Slots past the installed languages get an empty text; languages past the seventh have no
        // slot.
        const std::string text = i < languages.size() ? languages[i] : std::string();
        WinSendMsg(menu, MM_SETITEMTEXT, MPFROMSHORT(base + item), MPFROMP(text.c_str()));
        attr(item, MIA_CHECKED, !text.empty() && text == s.language && SpellingOn());
    }
}

bool SpellingCommand(USHORT id, USHORT base)
{
    if (id == base + SPELL_MENU_CHECK) {
        // Toggles by the open speller, so choosing the item after a failed opening tries again.
        SetSpellingOn(!SpellingOn());
        return true;
    }
    if (id < base + SPELL_MENU_FIRST_LANGUAGE || id >= base + SPELL_MENU_FIRST_LANGUAGE + SPELL_MENU_LANGUAGES)
        return false;
    const std::vector<std::string> languages = PmSpellLanguages(folderArg());
    // The slot's number is an index into the list, which must come in the order the menu was
    // filled from. With base 100, id 104 gives 1, the second language.
    const size_t i = id - base - SPELL_MENU_FIRST_LANGUAGE;
    if (i < languages.size())
        SetSpellingLanguage(languages[i]);
    return true;
}
