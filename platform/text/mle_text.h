// The multi-line entry field's text as bytes: how bytes are shown (UTF-8 or code page 437),
// the line-end formats, and an index that maps insertion points to characters without
// walking the whole text. Pure data: no widget.
//
// Some shown characters stand for something other than themselves: a control byte, a byte
// that is not part of any UTF-8 character, or a character the editor would not keep as it
// is (U+2028, U+2029 and the two it takes as frame marks). Each such character carries a
// mark, kept beside the text (in the editor, as a property of its character format), so a
// real "␍" typed or pasted is never taken for the stand-in of a CR.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pm::mle {

enum class Encoding { Utf8, Cp437 };

// A marked character of a shown text: at is its index, value the byte it stands for (below
// 0x100) or the code point it stands for (0x100 and above).
struct Mark {
    uint32_t at;
    uint32_t value;
};

struct Shown {
    QString text;
    std::vector<Mark> marks;  // in order of position
};

// UTF-8 when the bytes are UTF-8 but for stray bytes that are no more than its multi-byte
// characters; else code page 437. ASCII text (no byte above 0x7F) answers ifAscii. With
// more, bytes that end in the start of a UTF-8 character count it as one (the rest is
// still to come).
Encoding chooseEncoding(const char* data, size_t length, Encoding ifAscii = Encoding::Utf8, bool more = false);
bool isAscii(const char* data, size_t length);

// Bytes with LF line breaks to the text shown ('\n' for each LF) and its marks. Control
// bytes other than tab and LF show as visible stand-ins (control pictures in UTF-8, the
// code page's graphic characters in code page 437); a stray byte in UTF-8 text shows as its
// Windows-1252 character.
Shown decode(const char* data, size_t length, Encoding enc);

// The same for a line shown outside the field: control bytes as themselves, no marks.
QString decodePlain(const char* data, size_t length, Encoding enc);

// Appends unmarked shown text as bytes; '\n' and U+2029 (the editor's block break) become
// LF. False when a character has no code page 437 byte (only for Encoding::Cp437); the
// graphic characters of the control bytes count as such: typed, they are characters.
bool encodeText(const QChar* text, size_t length, Encoding enc, std::string& out);
// Appends count characters marked with value as bytes. False when a code point has no
// code page 437 byte.
bool encodeMarked(uint32_t value, size_t count, Encoding enc, std::string& out);
// A whole shown text with its marks; out is replaced.
bool encode(const Shown& shown, Encoding enc, std::string& out);

// Bytes of the shown text in enc, or SIZE_MAX when a character has none there.
size_t encodedLength(const QChar* text, size_t length, Encoding enc);
size_t markedLength(uint32_t value, Encoding enc);

// What a marked character puts on the clipboard: the control character or the kept
// character itself; a stray byte as the character it is shown as.
QChar clipboardChar(uint32_t value, QChar shown);

// Clipboard text to the shown text of a field in enc: CR LF, CR-less paragraph and line
// separators become line breaks, control characters become marked stand-ins.
Shown fromClipboard(const QString& text, Encoding enc);

// CR LF pairs to single LFs; lone CRs and LFs stay.
std::string crlfToLf(const std::string& bytes);

// The longest start of bytes, in whole characters, that costs no more than room bytes of
// text. The bytes are shown in dec and stored in store; crlf counts a CR LF pair as its LF.
// A character cut off at the end of bytes costs the whole character it begins (in code page
// 437 it ends the start: what it will be is not known). *cost answers what the start costs,
// *unheld where the first character store cannot hold begins (SIZE_MAX: none before the end).
size_t fitPrefix(const std::string& bytes, bool crlf, Encoding dec, Encoding store, size_t room,
                 size_t* cost, size_t* unheld);

// The field's text as bytes (LF line breaks, in the field's encoding) with a lazily built
// index. Insertion points ("ipt") count bytes in the present format: with crlf each line
// break counts two bytes (CR LF), else one (LF).
class ByteText {
public:
    // lone: the offsets, in order, of bytes that stand for themselves whatever follows them
    // (a text's stray bytes put side by side by its edits may read as a character of UTF-8,
    // yet the editor shows each of them as one character, and the index must count as it does).
    void assign(std::string bytes, Encoding enc, std::vector<uint32_t> lone = {});
    const std::string& bytes() const { return bytes_; }
    Encoding encoding() const { return enc_; }
    bool ascii() const;

    size_t length(bool crlf) const;
    // The byte offset for an insertion point; *inPair tells an ipt between a CR and its LF.
    size_t byteFromIpt(size_t ipt, bool crlf, bool* inPair = nullptr) const;
    size_t iptFromByte(size_t offset, bool crlf) const;
    // Character positions (UTF-16 units, as the editor counts) and byte offsets.
    size_t charFromByte(size_t offset) const;
    size_t byteFromChar(size_t position) const;
    // Copies up to max bytes of the text in the present format from ipt; answers how many.
    size_t exportFrom(size_t ipt, bool crlf, char* out, size_t max) const;

private:
    void index() const;
    size_t lengthAt(size_t offset) const;

    std::string bytes_;
    Encoding enc_ = Encoding::Utf8;
    std::vector<uint32_t> lone_;
    mutable bool indexed_ = false;
    mutable std::vector<uint32_t> lineFeeds_;  // offsets of every LF
    mutable bool ascii_ = true;
    mutable bool oneCharPerByte_ = true;
    // For each block of kBlock bytes: where its first character begins, and the characters
    // before that.
    mutable std::vector<uint32_t> blockStart_;
    mutable std::vector<uint32_t> charsBefore_;
};

}  // namespace pm::mle
