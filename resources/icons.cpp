// The program's icons: 16 by 16 pictures in XPM form.
#include "resources/icons.h"

#include "platform/pmres.h"

namespace {

// The first string gives width, height, number of colours and characters per pixel. Here 4 colour
// lines follow and then 16 rows of 16 characters, 21 strings in all. Nothing else marks the end,
// so the numbers must agree with the lines below. "None" makes a pixel transparent.
const char* const kIcon256[] = {
    "16 16 4 1",
    ". c None",
    "b c #3465A4",
    "k c #000000",
    "y c #F2D16B",
    "................",
    "..kkkkkkkkkkkk..",
    "..kyyyyyyyyyyk..",
    ".kkyyyyyyyyyyk..",
    "..kyybbbbbbbyk..",
    "..kyyyyyyyyyyk..",
    ".kkyyyyyyyyyyk..",
    "..kyybbbbbbbyk..",
    "..kyyyyyyyyyyk..",
    ".kkyyyyyyyyyyk..",
    "..kyybbbbbbbyk..",
    "..kyyyyyyyyyyk..",
    ".kkyyyyyyyyyyk..",
    "..kyyyyyyyyyyk..",
    "..kkkkkkkkkkkk..",
    "................",
};

// Five colours, so the picture starts at the seventh string and the array has 22. The yellow and
// the white box each keep their own border, hence the two equal black rows between them.
const char* const kIcon258[] = {
    "16 16 5 1",
    ". c None",
    "g c #4E9A06",
    "k c #000000",
    "w c #FFFFFF",
    "y c #F2D16B",
    "................",
    ".kkkkk..........",
    ".kgggk..........",
    ".kgggk..........",
    ".kkkkk..........",
    "...k............",
    "...k....kkkkkk..",
    "...k....kyyyyk..",
    "...kkkkkkyyyyk..",
    "...k....kyyyyk..",
    "...k....kkkkkk..",
    "...k....kkkkkk..",
    "...kkkkkkwwwwk..",
    "........kwwwwk..",
    "........kkkkkk..",
    "................",
};

// The black column is doubled on the left only, which makes the spine of the book.
const char* const kIcon260[] = {
    "16 16 4 1",
    ". c None",
    "k c #000000",
    "r c #CC0000",
    "w c #FFFFFF",
    "................",
    "...kkkkkkkkkk...",
    "...kkrrrrrrrk...",
    "...kkrrrrrrrk...",
    "...kkrkkkkkrk...",
    "...kkrkwwwkrk...",
    "...kkrkkkkkrk...",
    "...kkrrrrrrrk...",
    "...kkrrrrrrrk...",
    "...kkrrrrrrrk...",
    "...kkrrrrrrrk...",
    "...kkrrrrrrrk...",
    "...kkrrrrrrrk...",
    "...kkrrrrrrrk...",
    "...kkkkkkkkkk...",
    "................",
};

// The red ribbon starts two rows above the cover, in column 9 counted from 0, and replaces a
// border pixel where it crosses the top edge.
const char* const kIcon261[] = {
    "16 16 4 1",
    ". c None",
    "b c #3465A4",
    "k c #000000",
    "r c #CC0000",
    ".........r......",
    ".........r......",
    "....kkkkkrkk....",
    "....kkbbbrbk....",
    "....kkbbbrbk....",
    "....kkbbbbbk....",
    "....kkbbbbbk....",
    "....kkbbbbbk....",
    "....kkbbbbbk....",
    "....kkbbbbbk....",
    "....kkbbbbbk....",
    "....kkbbbbbk....",
    "....kkbbbbbk....",
    "....kkbbbbbk....",
    "....kkkkkkkk....",
    "................",
};

// Three colours only, so 20 strings; a further colour needs its own line and a 4 in the first
// string.
const char* const kIcon262[] = {
    "16 16 3 1",
    ". c None",
    "g c #4E9A06",
    "k c #000000",
    "................",
    "................",
    ".kkkkkk.........",
    ".kggggk.........",
    ".kkkkkkkkkkkkkk.",
    ".kggggggggggggk.",
    ".kggggggggggggk.",
    ".kggggggggggggk.",
    ".kggggggggggggk.",
    ".kggggggggggggk.",
    ".kggggggggggggk.",
    ".kggggggggggggk.",
    ".kggggggggggggk.",
    ".kkkkkkkkkkkkkk.",
    "................",
    "................",
};

// The top edge is one pixel shorter than the bottom one, so the upper right corner stays
// transparent and looks rounded.
const char* const kIcon263[] = {
    "16 16 4 1",
    ". c None",
    "b c #3465A4",
    "k c #000000",
    "w c #FFFFFF",
    "................",
    "...kkkkkkkkk....",
    "...kwwwwwwwwk...",
    "...kwwwwwwwwk...",
    "...kwbbbbbbwk...",
    "...kwwwwwwwwk...",
    "...kwbbbbbbwk...",
    "...kwwwwwwwwk...",
    "...kwbbbbbbwk...",
    "...kwwwwwwwwk...",
    "...kwbbbbbbwk...",
    "...kwwwwwwwwk...",
    "...kwbbbbbbwk...",
    "...kwwwwwwwwk...",
    "...kkkkkkkkkk...",
    "................",
};

// The card is wider than high: three transparent rows above and below centre its ten rows in the
// square.
const char* const kIcon264[] = {
    "16 16 5 1",
    ". c None",
    "b c #3465A4",
    "k c #000000",
    "w c #FFFFFF",
    "y c #F2D16B",
    "................",
    "................",
    "................",
    ".kkkkkkkkkkkkkk.",
    ".kwwwwwwwwwwwwk.",
    ".kwkkkwwwwwwwwk.",
    ".kwkykwwkkkkkwk.",
    ".kwkkkwwwwwwwwk.",
    ".kkkkkkwkkkkkwk.",
    ".kkbbbkwwwwwwwk.",
    ".kkbbbkwkkkkkwk.",
    ".kkkkkkwwwwwwwk.",
    ".kkkkkkkkkkkkkk.",
    "................",
    "................",
    "................",
};

// The three ticks repeat every four rows, each three rows high with its black line beside the
// middle one.
const char* const kIcon265[] = {
    "16 16 4 1",
    ". c None",
    "g c #4E9A06",
    "k c #000000",
    "w c #FFFFFF",
    "................",
    "..kkkkkkkkkkkk..",
    "..kwwwwwwwwwwk..",
    "..kwwwwgwwwwwk..",
    "..kwgwgwwkkkwk..",
    "..kwwgwwwwwwwk..",
    "..kwwwwwwwwwwk..",
    "..kwwwwgwwwwwk..",
    "..kwgwgwwkkkwk..",
    "..kwwgwwwwwwwk..",
    "..kwwwwwwwwwwk..",
    "..kwwwwgwwwwwk..",
    "..kwgwgwwkkkwk..",
    "..kwwgwwwwwwwk..",
    "..kkkkkkkkkkkk..",
    "................",
};

// The divider is column 7 counted from 0, which leaves five white or blue pixels to its left and
// six white or red ones to its right.
const char* const kIcon266[] = {
    "16 16 5 1",
    ". c None",
    "b c #3465A4",
    "k c #000000",
    "r c #CC0000",
    "w c #FFFFFF",
    "................",
    "................",
    ".kkkkkkkkkkkkkk.",
    ".kwwwwwkwwwwwwk.",
    ".kwwwwwkwwwwwwk.",
    ".kwbbbwkwrrrrwk.",
    ".kwwwwwkwwwwwwk.",
    ".kwwwwwkwwwwwwk.",
    ".kwbbbwkwrrrrwk.",
    ".kwwwwwkwwwwwwk.",
    ".kwwwwwkwwwwwwk.",
    ".kwbbbwkwrrrrwk.",
    ".kwwwwwkwwwwwwk.",
    ".kkkkkkkkkkkkkk.",
    "................",
    "................",
};

}  // namespace

// The arrays last as long as the program, so their pointers stay valid after this returns. The
// numbers are shared with other tables and cannot be changed here alone: 256, 258 and 263 to 266
// are also the frames' numbers in the help table, and 260 to 266 stand among the outline's menu
// items there.
void RegisterIcons()
{
    // The About dialog shows this one too, through its "#256" item.
    PmAddIconResource(256, kIcon256);
    PmAddIconResource(258, kIcon258);
    PmAddIconResource(260, kIcon260);
    PmAddIconResource(261, kIcon261);
    PmAddIconResource(262, kIcon262);
    PmAddIconResource(263, kIcon263);
    PmAddIconResource(264, kIcon264);
    PmAddIconResource(265, kIcon265);
    PmAddIconResource(266, kIcon266);
}
