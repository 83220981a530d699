// The spelling service on shown text, for the platform's own editors.
#pragma once

#include <QString>
#include <functional>

#include "platform/pmspell.h"

namespace pm::spell {

// Calls bad(start, length) for each misspelled word of text (character indexes).
void errors(HSPELL speller, const QString& text, const std::function<void(int, int)>& bad);
bool check(HSPELL speller, const QString& word);

// Editors that check as the user types hear of the editors' speller changing.
void addEditor(void* editor, std::function<void()> changed);
void removeEditor(void* editor);

}  // namespace pm::spell
