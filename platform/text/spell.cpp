// The spelling service on Hunspell. Hunspell takes words in its dictionary's encoding and
// says nothing when a file is missing or unreadable, so the files are looked at first and
// a word of the dictionary must pass once it is loaded.
#include "text/spell.h"

#include <hunspell/hunspell.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "platform/pmdos.h"
#include "platform/pmlang.h"
#include "platform/pmsys.h"

// A loaded dictionary with what the user has taught it. PmSpellOpen creates it and PmSpellClose
// destroys it together with its Hunspell handle.
struct PmSpeller {
    Hunhandle* handle = nullptr;
    std::string language;
    bool latin1 = false;  // the dictionary's encoding: UTF-8 or ISO 8859-1
    // Words that check passes without asking Hunspell: those the user ignored, and added words the
    // dictionary's encoding cannot hold. They match exactly, so case counts, and they last as long
    // as this speller.
    std::set<QString> ignored;
};

namespace {

// A null folder stands for the system's dictionary folder.
QString folderOf(const char* folder)
{
    return QString::fromUtf8(folder ? folder : PM_SPELL_SYSTEM_FOLDER);
}

// toLatin1 loses characters above 0xFF, so callers let representable accept the word first.
QByteArray toDictionary(const PmSpeller* s, const QString& word)
{
    return s->latin1 ? word.toLatin1() : word.toUtf8();
}

QString fromDictionary(const PmSpeller* s, const char* word)
{
    return s->latin1 ? QString::fromLatin1(word) : QString::fromUtf8(word);
}

// Words the dictionary cannot spell (a character outside ISO 8859-1) are taken as wrong.
bool representable(const PmSpeller* s, const QString& word)
{
    if (!s->latin1)
        return true;
    // This looks at UTF-16 units; both halves of a surrogate pair lie above 0xFF, so such
    // characters fail too.
    return std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() < 0x100; });
}

std::string personalList()
{
    return PmDataFolder() + "/words";
}

// The first word of a .dic file (after its count line), to see that the loaded dictionary
// knows it; "" with why set when the file is not one.
QByteArray firstWord(const QString& dicPath, std::string* why)
{
    QFile f(dicPath);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = PmText("The dictionary %1 cannot be read.", {dicPath.toStdString()});
        return {};
    }
    bool ok = false;
    const long count = f.readLine(64).trimmed().toLong(&ok);
    QByteArray word;
    // Blank lines after the count are passed over until a line yields a word or the file ends.
    while (ok && count > 0 && word.isEmpty() && !f.atEnd()) {
        // "word/FLAGS\tmorphology": the word ends at the first slash or white space.
        const QByteArray line = f.readLine(4096).trimmed();
        // For "abide/DRSG" end stops at 5 and the word is "abide"; a line without flags is taken
        // whole.
        qsizetype end = 0;
        while (end < line.size() && line[end] != '/' && line[end] != '\t' && line[end] != ' ')
            ++end;
        word = line.left(end);
    }
    if (!ok || count <= 0 || word.isEmpty())
        *why = PmText("The dictionary %1 is damaged.", {dicPath.toStdString()});
    return word;
}

}  // namespace

// A language is listed only when its .aff has a .dic beside it. The name order matters to
// PmSpellDefaultLanguage, which takes the first dictionary that suits.
std::vector<std::string> PmSpellLanguages(const char* folder)
{
    QDir dir(folderOf(folder));
    std::vector<std::string> out;
    for (const QString& aff : dir.entryList({QStringLiteral("*.aff")}, QDir::Files | QDir::Readable, QDir::Name)) {
        const QString base = aff.chopped(4);
        if (dir.exists(base + QStringLiteral(".dic")))
            out.push_back(base.toStdString());
    }
    return out;
}

// The first variable that is set decides alone: when nothing installed suits it, the later ones
// are not consulted and the answer is empty. An exact name wins over another region of the same
// language.
std::string PmSpellDefaultLanguage(const char* folder)
{
    const std::vector<std::string> installed = PmSpellLanguages(folder);
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (!value || !*value)
            continue;
        std::string name = value;
        name = name.substr(0, name.find_first_of(".@"));  // en_US.UTF-8 → en_US
        if (name == "C" || name == "POSIX")
            return {};
        if (std::find(installed.begin(), installed.end(), name) != installed.end())
            return name;
        const std::string lang = name.substr(0, name.find('_'));
        // The rfind at position 0 tests for a prefix. With LANG=de_LU.UTF-8 and de_AT and de_DE
        // installed, lang is "de" and de_AT is answered, being first by name.
        for (const std::string& l : installed)
            if (l == lang || l.rfind(lang + "_", 0) == 0)
                return l;
        return {};
    }
    return {};
}

// The caller owns the speller answered and gives it back with PmSpellClose. On failure the answer
// is null and why holds a message for the user.
HSPELL PmSpellOpen(const char* language, const char* folder, std::string* why)
{
    std::string ignoredWhy;
    // From here why can be written without a test, and its being non-empty serves below as the
    // sign of failure.
    if (!why)
        why = &ignoredWhy;
    why->clear();
    const QString lang = QString::fromUtf8(language ? language : "");
    // The language becomes part of a file name, so a slash, which would lead to another folder, is
    // refused.
    if (lang.isEmpty() || lang.contains(QLatin1Char('/'))) {
        *why = PmText("No dictionary is chosen.");
        return nullptr;
    }
    const QString base = folderOf(folder) + QLatin1Char('/') + lang;
    const QString aff = base + QStringLiteral(".aff"), dic = base + QStringLiteral(".dic");
    if (!QFile::exists(aff) || !QFile::exists(dic)) {
        *why = PmText("No dictionary for %1 is installed.", {lang.toStdString()});
        return nullptr;
    }
    // firstWord has already set why when it answers an empty word.
    const QByteArray first = firstWord(dic, why);
    if (first.isEmpty())
        return nullptr;
    auto* s = new PmSpeller;
    s->language = lang.toStdString();
    s->handle = Hunspell_create(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    const char* encoding = Hunspell_get_dic_encoding(s->handle);
    const QByteArray enc = QByteArray(encoding ? encoding : "").toUpper();
    // Both spellings of the Latin-1 name are accepted; enc was put in upper case, so the case in
    // the .aff file does not matter.
    s->latin1 = enc == "ISO8859-1" || enc == "ISO-8859-1";
    if (!s->latin1 && enc != "UTF-8") {
        *why = PmText("The dictionary %1 is in an encoding that is not supported (%2).", {aff.toStdString(), enc.toStdString()});
    } else if (!Hunspell_spell(s->handle, first.constData())) {
        *why = PmText("The dictionary %1 is damaged: it does not know its own words.", {dic.toStdString()});
    }
    if (!why->empty()) {
        // Closing also destroys the Hunspell handle, which exists by now.
        PmSpellClose(s);
        return nullptr;
    }
    // The personal list is UTF-8 with one word a line, and the same list serves every language.
    // Hunspell_add changes only the loaded dictionary, so the words are added again at each open.
    // No list yet is no error.
    QFile words(QString::fromStdString(personalList()));
    if (words.open(QIODevice::ReadOnly)) {
        while (!words.atEnd()) {
            const QString w = QString::fromUtf8(words.readLine(4096)).trimmed();
            if (!w.isEmpty() && representable(s, w))
                Hunspell_add(s->handle, toDictionary(s, w).constData());
        }
    }
    return s;
}

// A speller the editors use must first be replaced through PmSpellUseInEditors, because
// g_editorSpeller keeps the bare pointer. Null is accepted.
void PmSpellClose(HSPELL speller)
{
    if (!speller)
        return;
    if (speller->handle)
        Hunspell_destroy(speller->handle);
    delete speller;
}

std::string PmSpellLanguage(HSPELL speller)
{
    return speller ? speller->language : std::string();
}

namespace pm::spell {

// No speller or an empty word counts as correct, so nothing is marked while checking is off. The
// ignored words are looked up before representable, otherwise an added word outside ISO 8859-1
// would still be wrong.
bool check(HSPELL s, const QString& word)
{
    if (!s || word.isEmpty() || s->ignored.count(word))
        return true;
    if (!representable(s, word))
        return false;
    return Hunspell_spell(s->handle, toDictionary(s, word).constData()) != 0;
}

// Goes from one word boundary to the next and checks the stretch between them. In "teh cat" the
// boundaries after 0 are 3, 4 and 7; the one at 3 ends a word, so "teh" is reported as bad(0, 3),
// while the one at 4 only ends the space.
void errors(HSPELL s, const QString& text, const std::function<void(int, int)>& bad)
{
    if (!s || text.isEmpty())
        return;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    qsizetype start = 0;
    while (start >= 0 && start < text.size()) {
        const qsizetype end = finder.toNextBoundary();
        if (end < 0)
            break;
        if (finder.boundaryReasons() & QTextBoundaryFinder::EndOfItem) {
            QStringView word = QStringView(text).mid(start, end - start);
            // A closing apostrophe is no part of the word ("dogs'").
            while (!word.isEmpty() && (word.back() == QLatin1Char('\'') || word.back() == QChar(0x2019)))
                word.chop(1);
            // Stretches without a letter, and mixtures such as "MP3", are not checked.
            const bool hasLetter = std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); });
            const bool hasDigit = std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
            if (hasLetter && !hasDigit && !check(s, word.toString()))
                bad(static_cast<int>(start), static_cast<int>(word.size()));
        }
        start = end;
    }
}

namespace {
// The speller the editors share, not owned here; null means that they do not check.
HSPELL g_editorSpeller = nullptr;
std::map<void*, std::function<void()>>& editors()
{
    // Built at first use, so it exists whenever an editor registers. The key is the editor's
    // address: registering it again replaces its callback.
    static std::map<void*, std::function<void()>> all;
    return all;
}
}  // namespace

void addEditor(void* editor, std::function<void()> changed)
{
    editors()[editor] = std::move(changed);
}

void removeEditor(void* editor)
{
    editors().erase(editor);
}

}  // namespace pm::spell

// The speller is set before the callbacks run, so an editor that asks PmSpellInEditors from its
// callback gets the new one. Passing the present speller again makes the editors recheck after its
// words have changed.
void PmSpellUseInEditors(HSPELL speller)
{
    pm::spell::g_editorSpeller = speller;
    const auto all = pm::spell::editors();  // a listener may remove itself
    for (const auto& [editor, changed] : all)
        changed();
}

HSPELL PmSpellInEditors()
{
    return pm::spell::g_editorSpeller;
}

BOOL PmSpellCheck(HSPELL speller, const char* word, size_t length)
{
    return pm::spell::check(speller, QString::fromUtf8(word, static_cast<qsizetype>(length))) ? TRUE : FALSE;
}

// The answers are UTF-8 whatever the dictionary's encoding, in Hunspell's order and at most most
// of them.
std::vector<std::string> PmSpellSuggest(HSPELL speller, const char* word, size_t length, size_t most)
{
    std::vector<std::string> out;
    const QString w = QString::fromUtf8(word, static_cast<qsizetype>(length));
    if (!speller || w.isEmpty() || !representable(speller, w))
        return out;
    char** list = nullptr;
    const int n = Hunspell_suggest(speller->handle, &list, toDictionary(speller, w).constData());
    for (int i = 0; i < n && out.size() < most; ++i)
        out.push_back(fromDictionary(speller, list[i]).toStdString());
    // The list is freed with its full count n, even when the loop stopped early at most.
    if (list)
        Hunspell_free_list(speller->handle, &list, n);
    return out;
}

// The word counts for this speller first and is then saved. FALSE from the later steps therefore
// means that it is accepted now but not kept for the next open. A line feed inside the word is
// refused since the list holds one word a line.
BOOL PmSpellAddWord(HSPELL speller, const char* word, size_t length)
{
    const QString w = QString::fromUtf8(word, static_cast<qsizetype>(length)).trimmed();
    if (!speller || w.isEmpty() || w.contains(QLatin1Char('\n')))
        return FALSE;
    if (representable(speller, w))
        Hunspell_add(speller->handle, toDictionary(speller, w).constData());
    else
        speller->ignored.insert(w);
    const std::string folder = PmDataFolder();
    if (PmMakeFolders(folder.c_str()) != NO_ERROR)
        return FALSE;
    QFile words(QString::fromStdString(personalList()));
    if (!words.open(QIODevice::WriteOnly | QIODevice::Append))
        return FALSE;
    const QByteArray line = w.toUtf8() + '\n';
    return words.write(line) == line.size() ? TRUE : FALSE;
}

void PmSpellIgnoreWord(HSPELL speller, const char* word, size_t length)
{
    if (speller && length)
        speller->ignored.insert(QString::fromUtf8(word, static_cast<qsizetype>(length)));
}

// Answers byte ranges, while pm::spell::errors reports UTF-16 positions. In "né teh" the word
// starts at character 3 but byte 4, since "é" takes two bytes; its end, character 6, is byte 7.
std::vector<PmSpellError> PmSpellErrors(HSPELL speller, const char* text, size_t length)
{
    std::vector<PmSpellError> out;
    const QString shown = QString::fromUtf8(text, static_cast<qsizetype>(length));
    // Character indexes back to byte offsets: walk the UTF-8 once, in step with the errors.
    size_t byte = 0;
    int chars = 0;
    // Moves forward only, which suffices because the errors come in text order. A surrogate pair
    // counts as two characters and four bytes.
    auto advance = [&](int to) {
        while (chars < to && byte < length) {
            const QChar c = shown.at(chars);
            const char32_t cp = c.isHighSurrogate() ? 0x10000 : c.unicode();
            chars += c.isHighSurrogate() ? 2 : 1;
            byte += cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        }
        return std::min(byte, length);
    };
    pm::spell::errors(speller, shown, [&](int start, int n) {
        // The start must be taken before the end, as advance cannot go back.
        const size_t b = advance(start);
        out.push_back({b, advance(start + n)});
    });
    return out;
}
