// Text as a person sees it, for output that is not a window (the command line).
#pragma once

#include <cstddef>
#include <string>

// Stored bytes as the windows show them, in UTF-8 (the windows' own decoding).
std::string PmDisplayUtf8(const char* data, size_t length);

struct CDATE;

// A date as the container shows it, in UTF-8 ("" when never set).
std::string PmDateText(const CDATE& date);

// Finding typed text in stored bytes as a person reads them: the bytes are decoded by the
// windows' rule, and without case letters match regardless of case (simple case folding,
// beyond ASCII too). A whole word has no letter, digit or underscore on either side.
struct PmFound {
    size_t begin;  // bytes of the match in the text
    size_t end;
};

class PmTextFinder {
public:
    // typed: UTF-8, as a field gives it.
    PmTextFinder(const char* typed, size_t length, bool caseSensitive, bool wholeWords);
    ~PmTextFinder();
    PmTextFinder(const PmTextFinder&) = delete;
    PmTextFinder& operator=(const PmTextFinder&) = delete;

    bool empty() const;
    // The matches in one text, in order and not overlapping, until found answers false.
    // *utf8 (when given) tells how the text is shown, for PmDisplayUtf8Part.
    void findAll(const char* data, size_t length, bool (*found)(void* context, PmFound match), void* context,
                 bool* utf8 = nullptr) const;
    bool findFirst(const char* data, size_t length, PmFound* match) const;

private:
    struct Impl;
    Impl* impl_;
};

// Bytes [begin, end) of a text in UTF-8, shown as the whole text is (utf8 from findAll);
// begin and end lie between characters.
std::string PmDisplayUtf8Part(const char* data, size_t begin, size_t end, bool utf8);
