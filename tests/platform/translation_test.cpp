// The program's catalogues: English has none, so its texts stay as written; German has a
// translation of every menu item and dialog text the resources hold.
#include <QLocale>
#include <QTranslator>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pmdlg.h"
#include "platform/pmres.h"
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

}  // namespace
