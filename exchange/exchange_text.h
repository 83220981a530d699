// What the exchange codecs share: outside bytes made UTF-8, the lines of a text file with
// their numbers, dates in the forms the formats write, and the count of what a table row
// cannot hold. Nothing here knows a window or a row record: bytes in, values out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pmtypes.h"

namespace exchange {

// Why a file was refused: the line (1 = the first; 0: not one line) and what is wrong there.
struct ReadError {
    size_t line = 0;
    std::string text;
};

bool IsValidUtf8(std::string_view bytes);
// UTF-8 with each byte that is part of no character taken as its Windows-1252 character.
std::string MendUtf8(std::string_view bytes);
// The text without the control characters that vCard and iCalendar values cannot hold: all
// below U+0020 but tab and LF (a CR LF or a CR alone becomes LF), and DEL.
std::string WithoutControls(std::string_view text);
// Without the spaces and tabs at either end.
std::string_view TrimBlanks(std::string_view text);
// Latin-1 / Windows-1252 bytes as UTF-8: what files from other programs that are not UTF-8
// mostly are.
std::string Windows1252ToUtf8(std::string_view bytes);
std::string_view WithoutBom(std::string_view bytes);
// A file's text as UTF-8, without its byte order mark: UTF-8 is read where it lies, any
// other text is taken as Windows-1252 and copied into `converted`.
std::string_view Utf8TextOf(std::string_view bytes, std::string& converted);

// The first zero byte's line, or 0 when there is none: text files hold none, and a cell
// could not hold one.
size_t LineOfZeroByte(std::string_view bytes);

// One physical line: its bytes without the line end, and its number.
struct Line {
    std::string_view text;
    size_t number;
};
// The lines of a text one after the other, ended by CR LF, LF or a CR alone; a last line
// without an end counts too. Nothing is copied.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    bool next(Line& line);

private:
    std::string_view text_;
    size_t pos_ = 0;
    size_t count_ = 0;
};

// The lines of a text unfolded, as vCard and iCalendar fold them: a line that begins with a
// space or a tab goes on the line before it, without that space. Only the line at hand and
// the one after it are held.
class UnfoldedLines {
public:
    explicit UnfoldedLines(std::string_view text) : lines_(text) {}
    // The next line into out, and the number of the first line it was made of.
    bool next(std::string& out, size_t& number);

private:
    LineReader lines_;
    bool have_ = false;
    Line ahead_{{}, 0};
};

bool DateSet(const CDATE& d);
// A calendar date that exists (years 1 to 9999).
bool DateValid(int year, int month, int day);
CDATE MakeDate(int year, int month, int day);
// 2024-03-15; "" when not set.
std::string IsoDate(const CDATE& d);
// The local date of a moment given in UTC.
CDATE LocalDateOfUtc(int year, int month, int day, int hour, int minute, int second);

// A UUID (RFC 9562, version 8: its bits are ours) made from the bytes of seed alone, so the
// same seed gives the same UID in every export: "1b4e28ba-2fa1-81d2-883f-0016d3cca427".
std::string RowUid(std::string_view seed);

// What could not be kept, by kind, in the order first met: "3 photos and 5 e-mail addresses".
class LostItems {
public:
    void add(const char* one, const char* many, size_t count = 1);
    bool empty() const { return items_.empty(); }
    size_t count(const char* one) const;
    size_t total() const;  // of every kind
    // In the user's language; the kinds are counted nouns (PM_COUNTED_NOUN).
    std::string text() const;

private:
    struct Item {
        const char* one;
        const char* many;
        size_t count;
    };
    std::vector<Item> items_;
};

// "12 cards imported", then what went into the notes as labelled lines ("; 5 e-mail
// addresses went into Notes") and what was lost ("; 3 photos could not be kept"), ending
// with a full stop.
std::string ImportSummary(size_t count, const char* one, const char* many, const LostItems& lost,
                          const LostItems& inNotes = LostItems());

}  // namespace exchange
