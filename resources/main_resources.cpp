/*
 * Builds the menus and key tables of the main window (256) and the outline (258) as nested lists
 * in code and hands them to the window system by number. A menu and its key table share one number
 * and meet only through the command ids: a menu item and a key with the same id send the same
 * command. The list and page views have tables of their own, registered elsewhere. Nothing here
 * handles a command; the ids come from the headers of the windows that do.
 */
#include "resources/main_resources.h"

#include "export/export_command.h"
#include "outline/outline_commands.h"
#include "platform/pmres.h"
#include "print/print_command.h"
#include "resources/icons.h"
#include "search/find_window.h"
#include "storage/node.h"

// Runs straight through with no conditions and returns nothing, so a caller learns of no failure
// here. It has to run before a window asks for menu or key table 256 or 258 by number, since these
// calls are what make those numbers known.
void RegisterMainResources()
{
    // Each entry gives id, text, style, attributes and child items; a separator has id 0 and no
    // text. The tilde marks the mnemonic letter, so "Print pre~view..." answers to V because
    // "~Print..." already has P. What follows the tab is only drawn: Ctrl+O beside Open works
    // because the key table below pairs 'o' and AF_CONTROL with MAIN_CMD_OPEN. Change a key in
    // both places. MAIN_CMD_ABOUT stands under File and under Help, so both items send one command
    // and need one handler.
    PmAddMenuResource(256, {
                               {MAIN_CMD_FILE_MENU, "~File", MIS_TEXT, 0,
                                {
                                    {MAIN_CMD_NEW, "~New...", MIS_TEXT, 0, {}},
                                    {MAIN_CMD_OPEN, "~Open...\tCtrl+O", MIS_TEXT, 0, {}},
                                    {MAIN_CMD_SAVE, "~Save...\tCtrl+S", MIS_TEXT, 0, {}},
                                    {MAIN_CMD_SAVE_AS, "Save ~as...", MIS_TEXT, 0, {}},
                                    {CMD_EXPORT_DOCUMENT, "~Export...", MIS_TEXT, 0, {}},
                                    {0, nullptr, MIS_SEPARATOR, 0, {}},
                                    {CMD_PRINT, "~Print...", MIS_TEXT, 0, {}},
                                    {CMD_PRINT_PREVIEW, "Print pre~view...", MIS_TEXT, 0, {}},
                                    {0, nullptr, MIS_SEPARATOR, 0, {}},
                                    {CMD_FIND_IN_DOCUMENT, "~Find in document...\tCtrl+F", MIS_TEXT, 0, {}},
                                    {0, nullptr, MIS_SEPARATOR, 0, {}},
                                    {MAIN_CMD_ABOUT, "~About...", MIS_TEXT, 0, {}},
                                    {0, nullptr, MIS_SEPARATOR, 0, {}},
                                    {MAIN_CMD_EXIT, "E~xit\tCtrl+Q", MIS_TEXT, 0, {}},
                                }},
                               {MAIN_CMD_VIEW_MENU, "~View", MIS_TEXT, 0, {{MAIN_CMD_STATISTICS, "~Statistics", MIS_TEXT, 0, {}}}},
                               {MAIN_CMD_HELP_MENU, "~Help", MIS_TEXT, 0,
                                {
                                    {MAIN_CMD_HELP_INDEX, "Help ~index", MIS_TEXT, 0, {}},
                                    {MAIN_CMD_GENERAL_HELP, "~General help", MIS_TEXT, 0, {}},
                                    {MAIN_CMD_USING_HELP, "~Using help", MIS_TEXT, 0, {}},
                                    {MAIN_CMD_KEYS_HELP, "~Keys help", MIS_TEXT, 0, {}},
                                    {0, nullptr, MIS_SEPARATOR, 0, {}},
                                    {MAIN_CMD_ABOUT, "~Product information", MIS_TEXT, 0, {}},
                                }},
                           });
    // The main window's keys reach it from every window inside it that does not use them:
    // a view's own Ctrl+S comes first, and a page's own Ctrl+F.
    PmAddAccelResource(256, {
                                {AF_CHAR | AF_CONTROL, 'o', MAIN_CMD_OPEN},
                                {AF_CHAR | AF_CONTROL, 's', MAIN_CMD_SAVE},
                                {AF_CHAR | AF_CONTROL, 'f', CMD_FIND_IN_DOCUMENT},
                                {AF_CHAR | AF_CONTROL, 'q', MAIN_CMD_EXIT},
                            });
    // The items under Add use the node kinds themselves as command ids, so the command that
    // arrives already names the kind to add: Book sends KIND_BOOK. The kinds and the OUTLINE_CMD_
    // values therefore share one range of ids within this menu and must not overlap. A new kind
    // needs its item here and, if it shows a key, a line in the key table below.
    PmAddMenuResource(258, {
                               {OUTLINE_CMD_ADD_MENU, "~Add", MIS_TEXT, 0,
                                {
                                    {KIND_BOOK, "~Book\tAlt+B", MIS_TEXT, 0, {}},
                                    {KIND_CHAPTER, "~Chapter\tAlt+C", MIS_TEXT, 0, {}},
                                    {KIND_SECTION, "~Section\tAlt+S", MIS_TEXT, 0, {}},
                                    {KIND_PAGE, "~Page\tAlt+P", MIS_TEXT, 0, {}},
                                    {KIND_ADDRESS_BOOK, "~Address book\tAlt+A", MIS_TEXT, 0, {}},
                                    {KIND_TODO_LIST, "~To-Do list\tAlt+T", MIS_TEXT, 0, {}},
                                    {KIND_LIST, "~List\tAlt+L", MIS_TEXT, 0, {}},
                                }},
                               {OUTLINE_CMD_EDIT_MENU, "~Edit", MIS_TEXT, 0,
                                {
                                    {OUTLINE_CMD_UNDO, "~Undo\tCtrl+Z", MIS_TEXT, 0, {}},
                                    {OUTLINE_CMD_REDO, "~Redo\tCtrl+Y", MIS_TEXT, 0, {}},
                                    {0, nullptr, MIS_SEPARATOR, 0, {}},
                                    {OUTLINE_CMD_NAME, "~Name\tCtrl+N", MIS_TEXT, 0, {}},
                                    {OUTLINE_CMD_CUT, "Cu~t\tShift+Delete", MIS_TEXT, 0, {}},
                                    {OUTLINE_CMD_COPY, "~Copy\tCtrl+Insert", MIS_TEXT, 0, {}},
                                    {OUTLINE_CMD_PASTE, "~Paste\tShift+Insert", MIS_TEXT, 0, {}},
                                    {OUTLINE_CMD_PASTE_AFTER, "Paste ~after\tCtrl+A", MIS_TEXT, 0, {}},
                                    {OUTLINE_CMD_DELETE, "D~elete\tDelete", MIS_TEXT, 0, {}},
                                    {OUTLINE_CMD_DETAIL, "~Detail...\tEnter", MIS_TEXT, 0, {}},
                                    {0, nullptr, MIS_SEPARATOR, 0, {}},
                                    {OUTLINE_CMD_MOVE_UP, "Move ~up\tCtrl+Up", MIS_TEXT, 0, {}},
                                    {OUTLINE_CMD_MOVE_DOWN, "Move ~down\tCtrl+Down", MIS_TEXT, 0, {}},
                                    {OUTLINE_CMD_MOVE_OUT, "Move ~out\tCtrl+Left", MIS_TEXT, 0, {}},
                                    {OUTLINE_CMD_MOVE_IN, "Move ~in\tCtrl+Right", MIS_TEXT, 0, {}},
                                }},
                               {OUTLINE_CMD_VIEW_MENU, "~View", MIS_TEXT, 0,
                                {
                                    {OUTLINE_CMD_ICON, "~Icon\tCtrl+I", MIS_TEXT, 0, {}},
                                    {OUTLINE_CMD_FONT, "~Font...", MIS_TEXT, 0, {}},
                                }},
                           });
    // Letters are matched as characters (AF_CHAR, written in lower case), while Delete, Insert and
    // the arrows are matched as virtual keys. The modifier is part of the match: VK_DELETE alone
    // deletes, with AF_SHIFT it cuts; VK_INSERT copies with AF_CONTROL and pastes with AF_SHIFT.
    // Ctrl+A is Paste after here, not a selection key. Detail... shows Enter in the menu but has
    // no line in this table, so Enter does not become a command through it.
    PmAddAccelResource(258, {
                                {AF_CHAR | AF_ALT, 'b', KIND_BOOK},
                                {AF_CHAR | AF_ALT, 'c', KIND_CHAPTER},
                                {AF_CHAR | AF_ALT, 's', KIND_SECTION},
                                {AF_CHAR | AF_ALT, 'p', KIND_PAGE},
                                {AF_CHAR | AF_ALT, 'a', KIND_ADDRESS_BOOK},
                                {AF_CHAR | AF_ALT, 't', KIND_TODO_LIST},
                                {AF_CHAR | AF_ALT, 'l', KIND_LIST},
                                {AF_CHAR | AF_CONTROL, 'z', OUTLINE_CMD_UNDO},
                                {AF_CHAR | AF_CONTROL, 'y', OUTLINE_CMD_REDO},
                                {AF_CHAR | AF_CONTROL, 'n', OUTLINE_CMD_NAME},
                                {AF_VIRTUALKEY | AF_SHIFT, VK_DELETE, OUTLINE_CMD_CUT},
                                {AF_VIRTUALKEY | AF_CONTROL, VK_INSERT, OUTLINE_CMD_COPY},
                                {AF_VIRTUALKEY | AF_SHIFT, VK_INSERT, OUTLINE_CMD_PASTE},
                                // Beside the menu's keys, for those used to them.
                                {AF_CHAR | AF_CONTROL, 'x', OUTLINE_CMD_CUT},
                                {AF_CHAR | AF_CONTROL, 'c', OUTLINE_CMD_COPY},
                                {AF_CHAR | AF_CONTROL, 'v', OUTLINE_CMD_PASTE},
                                {AF_CHAR | AF_CONTROL, 'a', OUTLINE_CMD_PASTE_AFTER},
                                {AF_VIRTUALKEY, VK_DELETE, OUTLINE_CMD_DELETE},
                                {AF_CHAR | AF_CONTROL, 'i', OUTLINE_CMD_ICON},
                                {AF_VIRTUALKEY | AF_CONTROL, VK_UP, OUTLINE_CMD_MOVE_UP},
                                {AF_VIRTUALKEY | AF_CONTROL, VK_DOWN, OUTLINE_CMD_MOVE_DOWN},
                                {AF_VIRTUALKEY | AF_CONTROL, VK_LEFT, OUTLINE_CMD_MOVE_OUT},
                                {AF_VIRTUALKEY | AF_CONTROL, VK_RIGHT, OUTLINE_CMD_MOVE_IN},
                            });
    // The icons are registered from here too, so one call of this function covers menus, keys and
    // icons, and start-up code needs no call of its own for them.
    RegisterIcons();
}
