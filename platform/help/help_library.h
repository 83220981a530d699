// The help library: a UTF-8 text file of numbered panels. Read by the Help Manager; a
// library with any fault is refused whole, so that no half-read panel is ever shown.
//
// Format, line by line:
//   PMHELP 1                 first line: the magic word and the format version
//   .usinghelp N             the panel shown for help on using help (optional)
//   .keyshelp N              the panel shown for keys help (optional)
//   .panel N                 starts panel N (1 to 65535, decimal)
//   .title TEXT              the panel's title, exactly once per panel
//   .index TEXT              one more index entry for the panel (its title is always one)
//   .h TEXT                  a heading inside the panel
//   - TEXT                   a list item
//   TEXT                     paragraph text; lines run together until a blank line
//   ..TEXT                   a text line that begins with a dot
//   .rem TEXT                a remark, ignored
//   .end N                   last line: N is the number of panels, which shows the file whole
// Inside text, **bold** marks a word or key, and [[N]] or [[N|TEXT]] links to panel N.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pm::help {

struct Span {
    std::string text;
    bool bold = false;
    uint16_t link = 0;  // target panel, or 0
};

struct Block {
    enum class Kind { Paragraph, Item, Heading };
    Kind kind = Kind::Paragraph;
    std::vector<Span> spans;
};

struct Panel {
    uint16_t id = 0;
    std::string title;
    std::vector<std::string> indexTerms;
    std::vector<Block> blocks;
};

struct Library {
    std::map<uint16_t, Panel> panels;
    uint16_t usingHelp = 0;
    uint16_t keysHelp = 0;

    const Panel* find(uint16_t id) const;
};

// The largest library read; a bigger file is refused before anything is allocated for it.
constexpr size_t kMaxLibraryBytes = 8u << 20;

// Parses the whole text. On a fault, *out is left empty and *error says where (line) and why.
bool parseLibrary(std::string_view text, Library* out, std::string* error);

// Reads and parses a file; false when it cannot be read or is damaged (see *error).
enum class LoadResult { Ok, CannotOpen, Damaged };
LoadResult loadLibrary(const std::string& path, Library* out, std::string* error);

// The plain text of a span list (links and bold marks dropped), for the index and tests.
std::string plainText(const std::vector<Span>& spans);

}  // namespace pm::help
