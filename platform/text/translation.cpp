#include "text/translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace pm {

namespace {

// The one context every resource text is kept under in the program's .ts files.
constexpr const char* kContext = "PmTessary";

}  // namespace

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
    // The program's own: beside the program in a build, in its data folder when installed.
    const QString exeDir = QCoreApplication::applicationDirPath();
    for (const QString& folder : {exeDir + "/translations", exeDir + "/../share/pmtessary/translations"}) {
        auto* own = new QTranslator(app);
        if (own->load(locale, "pmtessary", "_", folder)) {
            QCoreApplication::installTranslator(own);
            break;
        }
        delete own;
    }
}

std::string translatedText(const char* english)
{
    if (!english || !*english)
        return english ? english : "";
    if (!QCoreApplication::instance())
        return english;
    const QString t = QCoreApplication::translate(kContext, english);
    return t.toUtf8().toStdString();
}

}  // namespace pm
