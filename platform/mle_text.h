// The multi-line entry field's text as bytes: how bytes are shown (UTF-8 or code page 437),
// the line-end formats, and an index that maps insertion points to characters without
// walking the whole text. Pure data: no widget.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pm::mle {

enum class Encoding { Utf8, Cp437 };

// UTF-8 when the bytes are strict UTF-8 that the field can show one to one; else code page
// 437, which shows every byte as its own character and so loses nothing.
Encoding chooseEncoding(const char* data, size_t length);

// Bytes with LF line breaks to the text shown ('\n' for each LF). Control bytes other than
// tab and LF show as visible stand-ins, never as characters the editor would reinterpret.
QString decode(const char* data, size_t length, Encoding enc);

// The shown text back to bytes; '\n' and U+2029 (the editor's block break) become LF.
// False when a character has no code page 437 byte (only for Encoding::Cp437).
bool encode(const QChar* text, size_t length, Encoding enc, std::string& out);

// Clipboard text to the shown text of a field in enc: CR LF, CR-less paragraph and line
// separators become line breaks, control characters become their stand-ins.
QString fromClipboard(const QString& text, Encoding enc);
// The shown text to clipboard text: block breaks to '\n', stand-ins to their control characters.
QString toClipboard(const QString& shown);

// CR LF pairs to single LFs; lone CRs and LFs stay.
std::string crlfToLf(const std::string& bytes);

// The field's text as bytes (LF line breaks, in the field's encoding) with a lazily built
// index. Insertion points ("ipt") count bytes in the present format: with crlf each line
// break counts two bytes (CR LF), else one (LF).
class ByteText {
public:
    void assign(std::string bytes, Encoding enc);
    const std::string& bytes() const { return bytes_; }
    Encoding encoding() const { return enc_; }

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

    std::string bytes_;
    Encoding enc_ = Encoding::Utf8;
    mutable bool indexed_ = false;
    mutable std::vector<uint32_t> lineFeeds_;  // offsets of every LF
    mutable bool oneCharPerByte_ = true;
    mutable std::vector<uint32_t> charsBefore_;  // characters before each block of kBlock bytes
};

}  // namespace pm::mle
