/*
 * Fills an editor's pop-up menu with what can be done about a misspelled word. The suggestions
 * come from the speller the editors share and go back to the editor through take, while the two
 * dictionary actions change that speller and then have the editors check again.
 */
#include "text/spell_menu.h"

#include <QAction>
#include <QMenu>
#include <string>
#include <vector>

#include "platform/pmspell.h"
#include "text/translation.h"

namespace pm::spell {

namespace {
QString translated(const char* english)
{
    return QString::fromStdString(translatedText(english));
}
}  // namespace

void addWordActions(QMenu* menu, const QString& word, std::function<void(const QString&)> take)
{
    HSPELL speller = PmSpellInEditors();
    if (!menu || !speller || word.isEmpty())
        return;
    const QByteArray utf8 = word.toUtf8();
    // Null for an empty menu, in which case the insertions append. Each item goes in before this
    // same action, so they keep the order in which they are added.
    QAction* before = menu->actions().value(0);
    const std::vector<std::string> guesses = PmSpellSuggest(speller, utf8.constData(), utf8.size(), 8);
    for (const std::string& g : guesses) {
        QAction* a = new QAction(QString::fromStdString(g), menu);
        QObject::connect(a, &QAction::triggered, menu, [take, g] { take(QString::fromStdString(g)); });
        menu->insertAction(before, a);
    }
    if (guesses.empty()) {
        QAction* none = new QAction(translated("(no suggestions)"), menu);
        none->setEnabled(false);
        menu->insertAction(before, none);
    }
    menu->insertSeparator(before);
    QAction* add = new QAction(translated("Add to dictionary"), menu);
    // The speller is asked for again when the item is chosen, as it may have been changed or
    // switched off since the menu was built.
    QObject::connect(add, &QAction::triggered, menu, [utf8] {
        if (HSPELL s = PmSpellInEditors()) {
            PmSpellAddWord(s, utf8.constData(), utf8.size());
            PmSpellUseInEditors(s);  // every editor checks again
        }
    });
    menu->insertAction(before, add);
    QAction* ignore = new QAction(translated("Ignore"), menu);
    QObject::connect(ignore, &QAction::triggered, menu, [utf8] {
        if (HSPELL s = PmSpellInEditors()) {
            PmSpellIgnoreWord(s, utf8.constData(), utf8.size());
            PmSpellUseInEditors(s);
        }
    });
    menu->insertAction(before, ignore);
    menu->insertSeparator(before);
}

}  // namespace pm::spell
