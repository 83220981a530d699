// vCard: written as version 4.0 (RFC 6350), read in versions 2.1, 3.0 and 4.0 as address
// books, phones and mail programs write them (folded lines, quoted-printable, character
// sets, base64 photos, bare type parameters, grouped properties, any line ends).
//
// A card and an address book row:
//   FN (else N, else ORG)  <->  Name             (N is written from the name too)
//   TEL, the preferred one <->  "(area code) number ext. extension"
//   ADR, the preferred one <->  Address: its lines the street part and the LABEL parameter
//   NOTE (all of them)     <->  Notes
//   REV                    <->  Date
// The other phones and addresses, e-mail and web addresses, the organisation, birthdays and
// the like go into Notes as labelled lines (exchange/contact_details.h) and come back out of
// them; what no line can hold (photos, sounds, keys, unknown properties) is counted as lost.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exchange/tables.h"

namespace exchange {

std::string WriteVCards(const std::vector<AddressEntry>& rows);

// False: error names the line and what is wrong there (not a vCard file, a card that does
// not end, a line that is no property); nothing is read then.
bool ReadVCards(std::string_view bytes, Imported<AddressEntry>& out, ReadError& error);

// For the tests and the writer: a content line folded at 75 octets (never inside a UTF-8
// character), each physical line ended by CR LF.
std::string FoldLine(std::string_view line);

// The phone number as one text and back; the parts of a TEL value another program wrote.
std::string PhoneText(std::string_view areaCode, std::string_view number, std::string_view extension);
void SplitPhone(std::string_view text, std::string& areaCode, std::string& number, std::string& extension);

}  // namespace exchange
