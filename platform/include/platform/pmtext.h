// Text as a person sees it, for output that is not a window (the command line).
#pragma once

#include <cstddef>
#include <string>

// The value of a hexadecimal digit (either case), -1 for any other character: for the
// escapes of files, URIs and settings.
int PmHexDigitValue(char c);

// Stored bytes as the windows show them, in UTF-8 (the windows' own decoding).
std::string PmDisplayUtf8(const char* data, size_t length);

struct CDATE;

// A date as the container shows it, in UTF-8 ("" when never set).
std::string PmDateText(const CDATE& date);

// Finding typed text in stored bytes as a person reads them: the bytes are decoded by the
// windows' rule, and without case letters match regardless of case (simple case folding,
// beyond ASCII too). A whole word has no letter, digit or underscore on either side.
// A regular expression (Perl's syntax) is matched on the decoded text; its empty matches
// are not matches.
struct PmFound {
    size_t begin;  // bytes of the match in the text
    size_t end;
};

class PmTextFinder {
public:
    // typed: UTF-8, as a field gives it.
    PmTextFinder(const char* typed, size_t length, bool caseSensitive, bool wholeWords, bool regex = false);
    ~PmTextFinder();
    PmTextFinder(const PmTextFinder&) = delete;
    PmTextFinder& operator=(const PmTextFinder&) = delete;

    // True for nothing typed and for an invalid expression: either finds nothing.
    bool empty() const;
    // Why the expression is invalid and where, for a person; "" when it is not.
    const std::string& error() const;
    // The matches in one text, in order and not overlapping, until found answers false.
    // *utf8 (when given) tells how the text is shown, for PmDisplayUtf8Part.
    void findAll(const char* data, size_t length, bool (*found)(void* context, PmFound match), void* context,
                 bool* utf8 = nullptr) const;
    bool findFirst(const char* data, size_t length, PmFound* match) const;
    // The matches as findAll gives them, each with what replaces it (UTF-8): the typed
    // replacement, in which \0 to \9 stand for the groups of a regular expression and a
    // doubled backslash for one.
    void replaceAll(const char* data, size_t length, const char* with, size_t withLength,
                    bool (*found)(void* context, PmFound match, const std::string& replacement), void* context) const;

private:
    struct Impl;
    Impl* impl_;
};

// Bytes [begin, end) of a text in UTF-8, shown as the whole text is (utf8 from findAll);
// begin and end lie between characters.
std::string PmDisplayUtf8Part(const char* data, size_t begin, size_t end, bool utf8);

// One place of a text and its new text (UTF-8).
struct PmPlace {
    PmFound at;
    std::string text;
};

// The text with its places (in order, not overlapping) replaced, every other byte kept. It
// stays in its encoding: code page 437 text stays code page 437 while every new character
// has a byte there, else it turns UTF-8, as typing would.
std::string PmReplacePlaces(const char* data, size_t length, const PmPlace* places, size_t count);
