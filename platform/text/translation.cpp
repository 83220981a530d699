#include "text/translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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

}  // namespace pm
