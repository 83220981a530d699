// The actions an editor's pop-up menu offers on a misspelled word, the same in every editor.
#pragma once

#include <QString>
#include <functional>

class QMenu;

namespace pm::spell {

// Puts, before the menu's first item: up to eight suggestions for word (take is called with
// the one chosen), "Add to dictionary" and "Ignore" (after either, every editor checks its
// text again). Nothing while checking is off.
void addWordActions(QMenu* menu, const QString& word, std::function<void(const QString&)> take);

}  // namespace pm::spell
