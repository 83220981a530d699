// What a card or a contact file holds that an address book row has no column for (e-mail
// addresses, further phones and addresses, birthdays, the organisation, web addresses),
// kept as labelled lines at the end of the row's notes:
//
//   Tea, not coffee
//   E-mail (work): ann@example.org
//   Birthday: 1980-04-01
//
// The lines are the stored form: a person reads and edits them like the rest of the notes,
// and the vCard and CSV writers turn them back into properties and columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_text.h"

namespace exchange {

// The details the writers know, each with its vCard property.
enum class DetailKind { Email, Phone, Address, Organization, Department, JobTitle, Role, Web, Birthday,
                        Anniversary, Nickname, Chat, Categories, TimeZone, Position, Gender, Language, Relation };

struct Detail {
    DetailKind kind;
    std::string type;   // "work", "home, cell"; may be empty
    std::string value;  // one line
};

// "E-mail", "Phone", ... as the line begins; the vCard property ("EMAIL"); the nouns the
// import's summary counts it by.
const char* DetailLabel(DetailKind kind);
const char* DetailProperty(DetailKind kind);
const char* DetailNoun(DetailKind kind, bool many);
// The kind of a vCard property name in upper case; false for one no line keeps.
bool DetailOfProperty(std::string_view property, DetailKind& kind);

// One line: "Label (type): value", with line breaks in the value as ", ".
std::string DetailLine(const Detail& d);

// The notes with the details as lines after them; each is counted in kept.
std::string NotesWithDetails(std::string notes, const std::vector<Detail>& details, LostItems& kept);

// The labelled lines of known labels at the end of the notes, in order, and the notes
// without them. A line of an unknown label ends the run: it stays in the notes.
std::vector<Detail> SplitDetails(std::string_view notes, std::string& rest);

}  // namespace exchange
