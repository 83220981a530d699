/*
 * Registers the menu and keys of the main window under 256 and those of the outline under 258,
 * then the icons. An item's number is the command it sends, and an accelerator names the same
 * number, so a menu pick and a key press arrive as one command. The numbers are written out here,
 * so a changed one has to be changed in the menu, in the accelerator table and wherever the
 * command is handled. The key after a tab in a text is only a label.
 */
#include "resources/main_resources.h"

#include "platform/pmres.h"
#include "resources/icons.h"

void RegisterMainResources()
{
    // The number 399 stands under both File and Help, so About and Product information send the
    // same command. New, Save as, Export, Statistics and the help items show no key and have no
    // accelerator. A key given to one of them needs both the label here and an ACCEL with its
    // number, as Ctrl+O has with 302.
    PmAddMenuResource(256, {
                               {300, "~File", MIS_TEXT, 0,
                                {
                                    {301, "~New...", MIS_TEXT, 0, {}},
                                    {302, "~Open...\tCtrl+O", MIS_TEXT, 0, {}},
                                    {303, "~Save...\tCtrl+S", MIS_TEXT, 0, {}},
                                    {304, "Save ~as...", MIS_TEXT, 0, {}},
                                    {307, "~Export...", MIS_TEXT, 0, {}},
                                    {0, nullptr, MIS_SEPARATOR, 0, {}},
                                    {306, "~Find in document...\tCtrl+F", MIS_TEXT, 0, {}},
                                    {0, nullptr, MIS_SEPARATOR, 0, {}},
                                    {399, "~About...", MIS_TEXT, 0, {}},
                                    {0, nullptr, MIS_SEPARATOR, 0, {}},
                                    {305, "E~xit\tCtrl+Q", MIS_TEXT, 0, {}},
                                }},
                               {310, "~View", MIS_TEXT, 0, {{311, "~Statistics", MIS_TEXT, 0, {}}}},
                               {390, "~Help", MIS_TEXT, 0,
                                {
                                    {391, "Help ~index", MIS_TEXT, 0, {}},
                                    {392, "~General help", MIS_TEXT, 0, {}},
                                    {393, "~Using help", MIS_TEXT, 0, {}},
                                    {394, "~Keys help", MIS_TEXT, 0, {}},
                                    {0, nullptr, MIS_SEPARATOR, 0, {}},
                                    {399, "~Product information", MIS_TEXT, 0, {}},
                                }},
                           });
    // The main window's keys reach it from every window inside it that does not use them:
    // a view's own Ctrl+S comes first, and a page's own Ctrl+F.
    PmAddAccelResource(256, {
                                {AF_CHAR | AF_CONTROL, 'o', 302},
                                {AF_CHAR | AF_CONTROL, 's', 303},
                                {AF_CHAR | AF_CONTROL, 'f', 306},
                                {AF_CHAR | AF_CONTROL, 'q', 305},
                            });
    // The Add commands 263 to 266 have the same numbers as the menu resources of the page and the
    // three table views. An item's place comes from its position in the list and not from its
    // number: Undo and Redo are 418 and 419 and still come first.
    PmAddMenuResource(258, {
                               {400, "~Add", MIS_TEXT, 0,
                                {
                                    {260, "~Book\tAlt+B", MIS_TEXT, 0, {}},
                                    {261, "~Chapter\tAlt+C", MIS_TEXT, 0, {}},
                                    {262, "~Section\tAlt+S", MIS_TEXT, 0, {}},
                                    {263, "~Page\tAlt+P", MIS_TEXT, 0, {}},
                                    {264, "~Address book\tAlt+A", MIS_TEXT, 0, {}},
                                    {265, "~To-Do list\tAlt+T", MIS_TEXT, 0, {}},
                                    {266, "~List\tAlt+L", MIS_TEXT, 0, {}},
                                }},
                               {410, "~Edit", MIS_TEXT, 0,
                                {
                                    {418, "~Undo\tCtrl+Z", MIS_TEXT, 0, {}},
                                    {419, "~Redo\tCtrl+Y", MIS_TEXT, 0, {}},
                                    {0, nullptr, MIS_SEPARATOR, 0, {}},
                                    {417, "~Name\tCtrl+N", MIS_TEXT, 0, {}},
                                    {411, "Cu~t\tShift+Delete", MIS_TEXT, 0, {}},
                                    {412, "~Copy\tCtrl+Insert", MIS_TEXT, 0, {}},
                                    {413, "~Paste\tShift+Insert", MIS_TEXT, 0, {}},
                                    {414, "Paste ~after\tCtrl+A", MIS_TEXT, 0, {}},
                                    {415, "D~elete\tDelete", MIS_TEXT, 0, {}},
                                    {416, "~Detail...\tEnter", MIS_TEXT, 0, {}},
                                }},
                               {420, "~View", MIS_TEXT, 0,
                                {
                                    {421, "~Icon\tCtrl+I", MIS_TEXT, 0, {}},
                                    {422, "~Font...", MIS_TEXT, 0, {}},
                                }},
                           });
    // The modifiers tell entries with the same key apart: Delete alone sends 415, and with Shift
    // it sends 411, which cuts. Ctrl+A is Paste after here, while in a table view it adds a row.
    // The Add commands use Alt, which leaves the Ctrl letters to editing. Enter, shown beside
    // Detail, has no entry, so this table does not turn it into 416.
    PmAddAccelResource(258, {
                                {AF_CHAR | AF_ALT, 'b', 260},
                                {AF_CHAR | AF_ALT, 'c', 261},
                                {AF_CHAR | AF_ALT, 's', 262},
                                {AF_CHAR | AF_ALT, 'p', 263},
                                {AF_CHAR | AF_ALT, 'a', 264},
                                {AF_CHAR | AF_ALT, 't', 265},
                                {AF_CHAR | AF_ALT, 'l', 266},
                                {AF_CHAR | AF_CONTROL, 'z', 418},
                                {AF_CHAR | AF_CONTROL, 'y', 419},
                                {AF_CHAR | AF_CONTROL, 'n', 417},
                                {AF_VIRTUALKEY | AF_SHIFT, VK_DELETE, 411},
                                {AF_VIRTUALKEY | AF_CONTROL, VK_INSERT, 412},
                                {AF_VIRTUALKEY | AF_SHIFT, VK_INSERT, 413},
                                {AF_CHAR | AF_CONTROL, 'a', 414},
                                {AF_VIRTUALKEY, VK_DELETE, 415},
                                {AF_CHAR | AF_CONTROL, 'i', 421},
                            });
    // The icons come along with this call, so start-up needs no separate step for them.
    RegisterIcons();
}
