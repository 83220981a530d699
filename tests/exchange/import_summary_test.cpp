// The summary an import ends with, composed of counted nouns: in English as it always read,
// and in German with each noun's form and the verb agreeing with the count.
#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <gtest/gtest.h>

#include "exchange/exchange_text.h"
#include "text/translation.h"

namespace {

// Runs the same cases twice, first with no translator installed and then in German. The order
// matters: once the translator is installed, the English texts would no longer come out.
TEST(ImportSummary, EachNounTakesTheFormItsCountNeeds)
{
    exchange::LostItems one;
    one.add("photo", "photos");
    exchange::LostItems three;
    three.add("photo", "photos", 2);
    three.add("sound", "sounds");
    three.add("other detail", "other details");
    exchange::LostItems notes;
    notes.add("e-mail address", "e-mail addresses", 5);
    struct Case {
        size_t count;
        const exchange::LostItems* lost;
        const char* english;
        const char* german;
    };
    const exchange::LostItems none;
    // The counts 1, 12 and 0 cover singular, plural and zero, which takes the plural. With nothing
    // lost the last clause is left out; one lost item needs "konnte", several need "konnten".
    const Case cases[] = {
        {1, &none, "1 card imported; 5 e-mail addresses went into Notes.",
         "1 Karte importiert; 5 E-Mail-Adressen kamen in die Notizen."},
        {12, &one, "12 cards imported; 5 e-mail addresses went into Notes; 1 photo could not be kept.",
         "12 Karten importiert; 5 E-Mail-Adressen kamen in die Notizen; 1 Foto konnte nicht übernommen werden."},
        {0, &three,
         "0 cards imported; 5 e-mail addresses went into Notes; 2 photos, 1 sound and 1 other detail could not be kept.",
         "0 Karten importiert; 5 E-Mail-Adressen kamen in die Notizen; 2 Fotos, 1 Ton und 1 andere Angabe konnten nicht "
         "übernommen werden."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exchange::ImportSummary(c.count, "card", "cards", *c.lost, notes), c.english);

    QTranslator de;
    // Without the translation the German loop would only compare English texts, so the test stops
    // here.
    ASSERT_TRUE(pm::loadProgramTranslation(de, QLocale(QStringLiteral("de_DE"))));
    QCoreApplication::installTranslator(&de);
    for (const Case& c : cases)
        EXPECT_EQ(exchange::ImportSummary(c.count, "card", "cards", *c.lost, notes), c.german);
    // The translator is installed for the whole application; left in place, it could turn the
    // texts of later tests German.
    QCoreApplication::removeTranslator(&de);
}

}  // namespace
