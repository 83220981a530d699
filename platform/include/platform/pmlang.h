// Texts the program composes as it runs (a message with a file's name, an Undo item naming
// its step), in the user's language. A pattern is looked up by its English text, exactly as
// the program writes it, in the same catalogue as the resources' texts; a pattern without a
// translation is filled in as written, so English comes out byte for byte as composed.
// Patterns are written as literals at the call: the catalogue's test finds them there.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The pattern in the user's language with %1 to %9 filled by args in order. A filled-in text
// is copied as it stands (its bytes need not be UTF-8, a "%2" in a name stays "%2"); a
// place without an argument stays as written.
std::string PmText(const char* pattern, std::initializer_list<std::string_view> args = {});

// A pattern that a count decides: %n is the count in decimal. English takes one when the
// count is 1 and other otherwise; a translation, kept under the other form as its key, has
// its language's own forms (a numerus entry of the catalogue).
std::string PmTextN(unsigned long count, const char* one, const char* other,
                    std::initializer_list<std::string_view> args = {});

// Marks the English forms of a counted noun kept in a table or handed on, to be given to
// PmTextN where it is counted ("photo", "photos"): the catalogue's test finds the pair by it.
#define PM_COUNTED_NOUN(one, other) one, other
