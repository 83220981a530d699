// Help table 7. A frame's window id is its resource id, so the table finds the frame's
// subtable and its extended help panel by it; every item's panel has the item's number.
#include "resources/help_table.h"

#include <initializer_list>

#include "platform/pmhelp.h"

namespace {

HELPSUBTABLE itemsAsPanels(std::initializer_list<USHORT> ids)
{
    HELPSUBTABLE table;
    for (USHORT id : ids)
        table.push_back(HELPSUBITEM{id, id});
    return table;
}

// Items whose panel is one the three table views share.
HELPSUBTABLE withShared(HELPSUBTABLE table, std::initializer_list<HELPSUBITEM> shared)
{
    table.insert(table.end(), shared);
    return table;
}

// A table view's Spelling submenu at base: the tables' panel for the submenu, the page's
// panels for its items.
HELPSUBTABLE withSpelling(HELPSUBTABLE table, USHORT base)
{
    table.push_back(HELPSUBITEM{base, 660});
    for (USHORT i = 1; i <= 9; ++i)
        table.push_back(HELPSUBITEM{static_cast<USHORT>(base + i), static_cast<USHORT>(560 + i)});
    return table;
}

}  // namespace

void RegisterHelpTables()
{
    PmAddHelpTableResource(HELP_TABLE_ID, {
        {256, 256, 267},  // main frame
        {258, 258, 268},  // outline frame
        {263, 263, 273},  // page view
        {264, 264, 274},  // address book view
        {265, 265, 275},  // to-do view
        {266, 266, 276},  // list view
    });
    PmAddHelpSubTableResource(256, itemsAsPanels({300, 301, 302, 303, 304, 307, 320, 321, 305, 310, 311, 390, 391, 392, 393, 394, 399}));
    // Name (417) has no entry: F1 on it shows the outline's extended panel, which links to
    // the Name panel.
    PmAddHelpSubTableResource(258, itemsAsPanels({400, 260, 261, 262, 263, 264, 265, 266, 410, 418, 419, 411, 412, 413,
                                                  414, 415, 416, 430, 431, 432, 433, 420, 421, 422}));
    PmAddHelpSubTableResource(263, itemsAsPanels({500, 502, 505, 540, 541, 503, 504, 510, 517, 518, 511, 512, 513, 514, 515, 516, 560, 561, 562, 563, 564, 565, 566, 567, 568, 569}));
    PmAddHelpSubTableResource(264, withSpelling(itemsAsPanels({600, 602, 640, 641, 630, 631, 632, 633, 670, 671, 603, 604, 610, 620, 621, 611,
                                                               612, 613, 614, 615}),
                                                660));
    PmAddHelpSubTableResource(265, withSpelling(withShared(itemsAsPanels({700, 702, 740, 741, 730, 731, 734, 735, 770, 771, 703, 704, 705, 706,
                                                                          710, 711, 712, 713, 714, 715, 716, 717, 718, 750}),
                                                           {{720, 620}, {721, 621}}),
                                                760));
    PmAddHelpSubTableResource(266, withSpelling(withShared(itemsAsPanels({800, 802, 840, 841, 830, 831, 803, 804, 805, 810, 811, 812,
                                                                          813, 814, 815, 845}),
                                                           {{820, 620}, {821, 621}}),
                                                860));
}
