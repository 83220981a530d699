// Dialog templates, in dialog units: x, y of the lower-left corner, then width and height.
#include "resources/dialogs.h"

#include "platform/pmdlg.h"

namespace {

constexpr ULONG kLabel = 999;  // every static label has this id
// The text the five values start with in the template.
const char kNoValue[] = "--------------------";

// "#256" names the icon by its resource number. The texts are 175 wide from x 6, which leaves 6 of
// the 187 at the right, and the icon and the button sit in the middle: (187 - 40) / 2 gives the
// button's 73.
void addAbout()
{
    PmAddDialogResource({1000, "", WS_VISIBLE | FS_BORDER, 0, 65, 39, 187, 105,
                         {
                             {WC_STATIC, "#256", 256, SS_ICON, 83, 78, 20, 16},
                             {WC_STATIC, "PM Tessary", kLabel, SS_TEXT | DT_CENTER, 6, 58, 175, 8},
                             {WC_STATIC, "Version 1.1", 1001, SS_TEXT | DT_CENTER, 6, 44, 175, 8},
                             {WC_BUTTON, "OK", 997, BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP, 73, 8, 40, 14},
                         }});
}

void addStatistics()
{
    // Labels and values side by side, the values right-aligned after the longest label, so
    // that a stamp in a wide font never runs into its label.
    struct Row {
        const char* label;
        ULONG id;
        SHORT y;
    };
    // y counts upward, so the first row has the largest y. The rows are 9 apart and 8 high; the
    // top one ends at 52 of the dialog's 54. A sixth row needs a taller dialog and all the others
    // moved up.
    const Row rows[] = {{"Size:", 1007, 44}, {"Entries:", 1006, 35}, {"Create:", 1005, 26},
                        {"Write:", 1004, 17}, {"Access:", 1003, 8}};
    // Without WS_VISIBLE, unlike the other templates here, so creating the dialog does not by
    // itself show it. It has no button and no system menu either.
    DLGTEMPLATEDEF dlg{1002, "Statistics", FS_DLGBORDER, FCF_TITLEBAR, 12, 6, 146, 54, {}};
    for (const Row& r : rows) {
        // The label fills 4 to 42 and the value 44 to 142, so they cannot overlap, and 4 units
        // stay free at the right of the 146. Only the value has an id of its own by which it can
        // be set.
        dlg.items.push_back({WC_STATIC, r.label, kLabel, SS_TEXT | DT_LEFT | DT_VCENTER, 4, r.y, 38, 8});
        dlg.items.push_back({WC_STATIC, kNoValue, r.id, SS_TEXT | DT_RIGHT | DT_VCENTER, 44, r.y, 98, 8});
    }
    PmAddDialogResource(std::move(dlg));
}

void addSearch()
{
    // The checkbox (y 27 to 37) lies inside the Options group box (24 to 48), so moving one means
    // moving the other. The buttons run in one row with gaps of 4: Find ends at 46 and Replace
    // begins at 50. The items' order is also the order in which Tab visits them.
    PmAddDialogResource(
        {2000, "Search", WS_VISIBLE | FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU, 12, 6, 222, 89,
         {
             {WC_STATIC, "Find:", kLabel, SS_TEXT | DT_LEFT, 6, 74, 24, 8},
             {WC_ENTRYFIELD, "", 2001, ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP, 66, 73, 148, 8},
             {WC_STATIC, "Replace with:", kLabel, SS_TEXT | DT_LEFT, 6, 60, 58, 8},
             {WC_ENTRYFIELD, "", 4220, ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP, 66, 59, 148, 8},
             {WC_STATIC, "Options", kLabel, SS_GROUPBOX, 6, 24, 126, 24},
             {WC_BUTTON, "Case sensitive", 2006, BS_AUTOCHECKBOX | WS_TABSTOP, 12, 27, 75, 10},
             {WC_BUTTON, "Find", 997, BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP, 6, 3, 40, 14},
             {WC_BUTTON, "Replace", 4221, BS_PUSHBUTTON | WS_TABSTOP, 50, 3, 44, 14},
             {WC_BUTTON, "Replace all", 4222, BS_PUSHBUTTON | WS_TABSTOP, 98, 3, 52, 14},
             {WC_BUTTON, "Cancel", 998, BS_PUSHBUTTON | WS_TABSTOP, 154, 3, 40, 14},
         }});
}

void addEditDate()
{
    // Placed relative to the mouse pointer: centred on it.
    const ULONG spin = SPBS_NUMERICONLY | SPBS_MASTER | SPBS_JUSTCENTER | WS_TABSTOP;
    // The offsets are half the size, negative: 147 / 2 gives -73 and 54 / 2 gives -27, so a change
    // of size needs new offsets. The three columns are 39 wide and 48 apart, and each spin button
    // is its own master, so the year, month and day hold separate values.
    PmAddDialogResource({3000, "Edit Date", WS_VISIBLE | FS_DLGBORDER | FS_MOUSEALIGN, FCF_TITLEBAR | FCF_SYSMENU,
                         -73, -27, 147, 54,
                         {
                             {WC_STATIC, "Year", kLabel, SS_TEXT | DT_CENTER, 6, 38, 39, 8},
                             {WC_STATIC, "Month", kLabel, SS_TEXT | DT_CENTER, 54, 38, 39, 8},
                             {WC_STATIC, "Day", kLabel, SS_TEXT | DT_CENTER, 102, 38, 39, 8},
                             {WC_SPINBUTTON, "", 3001, spin, 6, 24, 39, 12},
                             {WC_SPINBUTTON, "", 3002, spin, 54, 24, 39, 12},
                             {WC_SPINBUTTON, "", 3003, spin, 102, 24, 39, 12},
                             {WC_BUTTON, "OK", 997, BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP, 6, 4, 40, 14},
                             {WC_BUTTON, "Cancel", 998, BS_PUSHBUTTON | WS_TABSTOP, 54, 4, 40, 14},
                         }});
}

// The table sync's link: the server, the user, the password, then the collection found.
void addSyncLink()
{
    // The style shared by the three entry fields; the password adds ES_UNREADABLE, which hides
    // what is typed. The collection's spin button is read-only, so its value is changed with the
    // arrows and not typed, and the static beside it (676) ends at 242, level with the fields. The
    // message area is 40 high for five lines of 8 and ends at 64, just below the collection row at
    // 68.
    const ULONG field = ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP;
    PmAddDialogResource(
        {670, "Sync with Server", WS_VISIBLE | FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU, 12, 6, 250, 150,
         {
             {WC_STATIC, "Server:", kLabel, SS_TEXT | DT_LEFT, 6, 134, 62, 8},
             {WC_ENTRYFIELD, "", 671, field, 72, 133, 170, 8},
             {WC_STATIC, "User name:", kLabel, SS_TEXT | DT_LEFT, 6, 120, 62, 8},
             {WC_ENTRYFIELD, "", 672, field, 72, 119, 170, 8},
             {WC_STATIC, "Password:", kLabel, SS_TEXT | DT_LEFT, 6, 106, 62, 8},
             {WC_ENTRYFIELD, "", 673, field | ES_UNREADABLE, 72, 105, 170, 8},
             {WC_BUTTON, "Find collections", 674, BS_PUSHBUTTON | WS_TABSTOP, 72, 86, 96, 14},
             {WC_STATIC, "Collection:", kLabel, SS_TEXT | DT_LEFT, 6, 70, 62, 8},
             {WC_SPINBUTTON, "", 675, SPBS_NUMERICONLY | SPBS_MASTER | SPBS_READONLY | WS_TABSTOP, 72, 68, 30, 12},
             {WC_STATIC, "", 676, SS_TEXT | DT_LEFT | DT_VCENTER, 106, 70, 136, 8},
             // Room for a message of five lines (a certificate's fingerprint, a longer language).
             {WC_STATIC, "", 677, SS_TEXT | DT_LEFT | DT_WORDBREAK, 6, 24, 236, 40},
             {WC_BUTTON, "Sync", 997, BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP, 6, 4, 56, 14},
             {WC_BUTTON, "Unlink", 678, BS_PUSHBUTTON | WS_TABSTOP, 66, 4, 72, 14},
             {WC_BUTTON, "Cancel", 998, BS_PUSHBUTTON | WS_TABSTOP, 142, 4, 56, 14},
         }});
}

}  // namespace

void RegisterDialogs()
{
    // The ids must stay distinct between templates, but control ids may repeat: 997 is the default
    // button wherever there is one, and 998 is Cancel.
    addAbout();
    addStatistics();
    addSearch();
    addEditDate();
    addSyncLink();
}
