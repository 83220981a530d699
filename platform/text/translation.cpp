#include "text/translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <algorithm>
#include <climits>

#include "platform/pmlang.h"

namespace pm {

bool loadProgramTranslation(QTranslator& translator, const QLocale& locale)
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    for (const QString& folder : {exeDir + "/translations", exeDir + "/../share/pmtessary/translations"})
        if (translator.load(locale, "pmtessary", "_", folder))
            return true;
    return false;
}

void installTranslators()
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    const QLocale locale;
    // Qt's own dialogs and standard buttons (the file dialog, Yes/No) through Qt's catalogue.
    auto* qt = new QTranslator(app);
    if (qt->load(locale, "qt", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    auto* own = new QTranslator(app);
    if (loadProgramTranslation(*own, locale))
        QCoreApplication::installTranslator(own);
    else
        delete own;
}

std::string translatedText(const char* english)
{
    if (!english || !*english)
        return english ? english : "";
    if (!QCoreApplication::instance())
        return english;
    // Untranslated, the bytes stay as they are: they need not be UTF-8 (a name in code page
    // 437 shown in a message).
    const QString t = QCoreApplication::translate(kTranslationContext, english);
    if (t == QString::fromUtf8(english))
        return english;
    return t.toUtf8().toStdString();
}

namespace {

// One pass, so that a filled-in text is never looked into for places of its own.
std::string fillPlaces(const std::string& pattern, std::initializer_list<std::string_view> args)
{
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const size_t k = static_cast<size_t>(pattern[i + 1] - '1');
            if (k < args.size()) {
                out += args.begin()[k];
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

std::string withCount(std::string text, unsigned long count)
{
    const std::string n = std::to_string(count);
    for (size_t at = text.find("%n"); at != std::string::npos; at = text.find("%n", at + n.size()))
        text.replace(at, 2, n);
    return text;
}

}  // namespace

}  // namespace pm

std::string PmText(const char* pattern, std::initializer_list<std::string_view> args)
{
    return pm::fillPlaces(pm::translatedText(pattern), args);
}

std::string PmTextN(unsigned long count, const char* one, const char* other, std::initializer_list<std::string_view> args)
{
    const std::string english = pm::withCount(count == 1 ? one : other, count);
    if (!QCoreApplication::instance())
        return pm::fillPlaces(english, args);
    // The catalogue picks the form by its language's rule; Qt puts the count in for %n.
    const int n = static_cast<int>(std::min<unsigned long>(count, INT_MAX));
    const QString t = QCoreApplication::translate(pm::kTranslationContext, other, nullptr, n);
    if (t == QString::fromUtf8(pm::withCount(other, static_cast<unsigned long>(n))))
        return pm::fillPlaces(english, args);
    return pm::fillPlaces(t.toUtf8().toStdString(), args);
}
