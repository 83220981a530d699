// The program's catalogues: English has none, so its texts stay as written; German has a
// translation of every menu item and dialog text the resources hold, and of every message
// the program writes at its calls (patterns with their places, fixed texts of message boxes).
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/pmdlg.h"
#include "platform/pmlang.h"
#include "platform/pmres.h"
#include "search/find_window.h"
#include "text/translation.h"

namespace {

TEST(Translation, EnglishAndCLocalesLoadNoCatalogue)
{
    for (const char* name : {"C", "en_US", "en_GB", "en"}) {
        QTranslator t;
        EXPECT_FALSE(pm::loadProgramTranslation(t, QLocale(QString::fromLatin1(name)))) << name;
    }
    // With no catalogue installed a text comes back byte for byte, UTF-8 or code page 437.
    for (const char* text : {"~Open...\tCtrl+O", "Size:", "", "Gr\xC3\xB6\xC3\x9F" "e", "\x81" "ber \x94l"})
        EXPECT_EQ(pm::translatedText(text), text);
}

void collectMenuTexts(const std::vector<MENUITEMDEF>& items, std::vector<std::string>& out)
{
    for (const MENUITEMDEF& m : items) {
        if (m.text && *m.text)
            out.emplace_back(m.text);
        collectMenuTexts(m.items, out);
    }
}

TEST(Translation, GermanTranslatesEveryMenuItemAndDialogText)
{
    QTranslator de;
    ASSERT_TRUE(pm::loadProgramTranslation(de, QLocale(QStringLiteral("de_DE"))));
    RegisterFindResources();  // the program registers the Find window's dialog apart
    std::vector<std::string> texts;
    for (ULONG id = 0; id <= 0xFFFF; ++id) {
        if (const auto* menu = PmFindMenuResource(id))
            collectMenuTexts(*menu, texts);
        if (const DLGTEMPLATEDEF* dlg = PmFindDialogResource(id)) {
            if (dlg->title && *dlg->title)
                texts.emplace_back(dlg->title);
            for (const DLGITEMDEF& item : dlg->items)
                // Icons are named by their resource number; values are filled in when shown.
                if (item.text && *item.text && item.text[0] != '#' && item.text[0] != '-')
                    texts.emplace_back(item.text);
        }
    }
    ASSERT_FALSE(texts.empty());
    for (const std::string& text : texts)
        EXPECT_FALSE(de.translate(pm::kTranslationContext, text.c_str()).isEmpty()) << "no German for " << text;
}

TEST(Translation, PatternsWithoutACatalogueAreFilledInAsWritten)
{
    struct Case {
        std::string got;
        const char* want;
    };
    const Case cases[] = {
        {PmText("%1 already exists. Replace it?", {"alt.TSY"}), "alt.TSY already exists. Replace it?"},
        {PmText("%1 is open in another PM Tessary (%2 on %3, since %4). Open it anyway?", {"a.TSY", "ann", "box", "t"}),
         "a.TSY is open in another PM Tessary (ann on box, since t). Open it anyway?"},
        // A filled-in text is not looked into; its bytes need not be UTF-8.
        {PmText("rename of %1", {"100%2 \x81" "ber"}), "rename of 100%2 \x81" "ber"},
        {PmText("%2 before %1", {"a", "b"}), "b before a"},
        {PmText("%1 and %2", {"only"}), "only and %2"},  // a place with no argument stays
        {PmText("100% sure"), "100% sure"},
        {PmTextN(1, "%n place", "%n places"), "1 place"},
        {PmTextN(0, "%n place", "%n places"), "0 places"},
        {PmTextN(37, "%n place", "%n places"), "37 places"},
        {PmTextN(5000000000ul, "%n place", "%n places"), "5000000000 places"},
        {PmTextN(2, "%n task due in %1", "%n tasks due in %1", {"Home / %n"}), "2 tasks due in Home / %n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(Translation, PatternsInGermanTakeTheirFormAndPlaces)
{
    QTranslator de;
    ASSERT_TRUE(pm::loadProgramTranslation(de, QLocale(QStringLiteral("de_DE"))));
    QCoreApplication::installTranslator(&de);
    struct Case {
        std::string got;
        const char* want;
    };
    const Case cases[] = {
        {PmText("%1 already exists. Replace it?", {"alt.TSY"}), "alt.TSY existiert bereits. Ersetzen?"},
        {PmTextN(1, "%n place", "%n places"), "1 Stelle"},
        {PmTextN(37, "%n place", "%n places"), "37 Stellen"},
        {PmText("Replaced %1 in %2.", {PmTextN(37, "%n place", "%n places"), PmTextN(1, "%n entry", "%n entries")}),
         "37 Stellen in 1 Eintrag ersetzt."},
        // A name that is also a key stays the name.
        {PmText("rename of %1", {"Open"}), "Umbenennen von Open"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
    QCoreApplication::removeTranslator(&de);
}

// ---- The texts the program writes at its calls, found in its sources ----

// A key as a call writes it: the text, whether a count picks its form, and where it is.
struct SourceKey {
    std::string text;
    bool counted;
    std::string where;
};

// The functions whose string literals are catalogue keys, and which of their arguments hold
// them: every argument (-1), or one; a counted pattern is keyed by its other form.
struct KeyCall {
    const char* name;
    int argument;
    bool counted;
};
constexpr KeyCall kKeyCalls[] = {
    {"PmText", 0, false},
    {"PmTextN", 2, true},
    {"PM_COUNTED_NOUN", 1, true},
    {"ImportSummary", 2, true},
    // Message boxes translate their fixed texts, and ShowFileError its lines.
    {"ShowError", -1, false},
    {"ShowFileError", -1, false},
    {"WinMessageBox", -1, false},
    {"WinMessageBox2", -1, false},
};

bool identChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The source with its comments blanked (literals kept), so that a call in a comment is no call.
std::string blankComments(std::string s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"' || s[i] == '\'') {
            const char q = s[i];
            for (++i; i < s.size() && s[i] != q; ++i)
                if (s[i] == '\\')
                    ++i;
        } else if (s.compare(i, 2, "//") == 0) {
            for (; i < s.size() && s[i] != '\n'; ++i)
                s[i] = ' ';
        } else if (s.compare(i, 2, "/*") == 0) {
            const size_t end = s.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? s.size() : end + 2;
            for (; i < stop; ++i)
                if (s[i] != '\n')
                    s[i] = ' ';
            --i;
        }
    }
    return s;
}

// One literal's bytes from its opening quote; at is left after the closing one.
std::string literal(const std::string& s, size_t& at)
{
    std::string out;
    for (++at; at < s.size() && s[at] != '"'; ++at) {
        if (s[at] != '\\') {
            out += s[at];
            continue;
        }
        const char e = s[++at];
        if (e == 'n')
            out += '\n';
        else if (e == 't')
            out += '\t';
        else if (e == 'x') {
            unsigned v = 0;
            while (at + 1 < s.size() && std::isxdigit(static_cast<unsigned char>(s[at + 1]))) {
                const char h = static_cast<char>(std::tolower(static_cast<unsigned char>(s[++at])));
                v = v * 16 + static_cast<unsigned>(h <= '9' ? h - '0' : h - 'a' + 10);
            }
            out += static_cast<char>(v);
        } else
            out += e;  // \" \\ \'
    }
    ++at;
    return out;
}

// The call whose name ends just before an opening parenthesis at open, if it is one of kKeyCalls.
const KeyCall* keyCallAt(const std::string& s, size_t name, size_t& open)
{
    if (name > 0 && identChar(s[name - 1]))
        return nullptr;
    for (const KeyCall& k : kKeyCalls) {
        const size_t n = std::strlen(k.name);
        if (s.compare(name, n, k.name) != 0 || (name + n < s.size() && identChar(s[name + n])))
            continue;
        open = name + n;
        while (open < s.size() && std::isspace(static_cast<unsigned char>(s[open])))
            ++open;
        if (open < s.size() && s[open] == '(')
            return &k;
    }
    return nullptr;
}

// Walks a call's arguments from its opening parenthesis and collects the keys among its
// literals; a key call inside it keeps its own rule. Answers the index of the closing
// parenthesis.
size_t readCall(const std::string& s, size_t open, const KeyCall& call, const std::string& file,
                std::vector<SourceKey>& keys)
{
    int depth = 0;
    int argument = 0;
    size_t i = open;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        size_t innerOpen = 0;
        if (c == '(' || c == '{' || c == '[') {
            ++depth;
        } else if (c == ')' || c == '}' || c == ']') {
            if (--depth == 0)
                return i;
        } else if (c == ',' && depth == 1) {
            ++argument;
        } else if (c == '\'') {
            for (++i; i < s.size() && s[i] != '\''; ++i)
                if (s[i] == '\\')
                    ++i;
        } else if (c == '"') {
            const size_t begin = i;
            std::string text = literal(s, i);
            for (;;) {  // literals side by side are one
                size_t next = i;
                while (next < s.size() && std::isspace(static_cast<unsigned char>(s[next])))
                    ++next;
                if (next >= s.size() || s[next] != '"')
                    break;
                i = next;
                text += literal(s, i);
            }
            --i;  // the loop steps past the last closing quote
            if (call.argument < 0 || call.argument == argument) {
                const long line = 1 + std::count(s.begin(), s.begin() + static_cast<long>(begin), '\n');
                keys.push_back({text, call.counted, file + ":" + std::to_string(line)});
            }
        } else if (identChar(c) && !identChar(s[i - 1])) {
            if (const KeyCall* inner = keyCallAt(s, i, innerOpen))
                i = readCall(s, innerOpen, *inner, file, keys);
        }
    }
    return i;
}

std::vector<SourceKey> sourceKeys()
{
    std::vector<SourceKey> keys;
    const QString root = QStringLiteral(PM_SOURCE_DIR);
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(root.size() + 1);
        // The program's own sources: not its tests, benchmarks and fuzz harnesses, nor a build.
        if (relative.contains(QRegularExpression(QStringLiteral("^(tests|bench|fuzz|build[^/]*)/|(^|/)\\."))) ||
            QFile::exists(root + "/" + relative.section(u'/', 0, 0) + "/CMakeCache.txt"))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const std::string s = blankComments(f.readAll().toStdString());
        const std::string file = relative.toStdString();
        for (size_t i = 0; i < s.size(); ++i) {
            size_t open = 0;
            if (identChar(s[i]) && (i == 0 || !identChar(s[i - 1])))
                if (const KeyCall* call = keyCallAt(s, i, open))
                    i = readCall(s, open, *call, file, keys);
        }
    }
    return keys;
}

// The places %1 to %9 a text holds.
std::set<std::string> places(const QString& text)
{
    std::set<std::string> out;
    const QRegularExpression place(QStringLiteral("%[1-9]"));
    for (auto m = place.globalMatch(text); m.hasNext();)
        out.insert(m.next().captured().toStdString());
    return out;
}

TEST(Translation, GermanTranslatesEveryMessageTheProgramWrites)
{
    QTranslator de;
    ASSERT_TRUE(pm::loadProgramTranslation(de, QLocale(QStringLiteral("de_DE"))));
    const std::vector<SourceKey> keys = sourceKeys();
    // The scan finds the calls at all: a pattern that is surely there.
    ASSERT_TRUE(std::any_of(keys.begin(), keys.end(),
                            [](const SourceKey& k) { return k.text == "%1 already exists. Replace it?"; }));
    for (const SourceKey& k : keys) {
        const QString source = QString::fromUtf8(k.text.c_str());
        // A counted pattern has each of German's two forms; the count itself is in the other.
        for (int n : k.counted ? std::vector<int>{1, 2} : std::vector<int>{-1}) {
            const QString t = de.translate(pm::kTranslationContext, k.text.c_str(), nullptr, n);
            if (t.isEmpty()) {
                ADD_FAILURE() << "no German for \"" << k.text << "\" (" << k.where << ")";
                break;
            }
            EXPECT_EQ(places(t), places(source)) << "the German of \"" << k.text << "\" loses or adds a place: " << t.toStdString();
            if (n != 1)
                EXPECT_EQ(t.contains(QStringLiteral("%n")), source.contains(QStringLiteral("%n"))) << t.toStdString();
        }
    }
}

}  // namespace
