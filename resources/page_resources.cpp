#include "resources/page_resources.h"

#include "page/page_window.h"
#include "platform/pmres.h"
#include "spelling/spelling.h"

// Must run before a page view loads PAGE_RESOURCE_ID. A key shown after a tab in the menu needs
// its own line in the key table, as Ctrl+E has for Export; Print, Print preview, Font and Spelling
// show none and have none.
void RegisterPageResources()
{
    // SpellingMenuItems is called once, while this list is being built, so the submenu registered
    // is what it returns at that moment. It is passed the id of the submenu's own head,
    // PAGE_CMD_SPELLING.
    PmAddMenuResource(PAGE_RESOURCE_ID,
                      {
                          {PAGE_CMD_FILE, "~File", MIS_TEXT | MIS_SUBMENU, 0,
                           {
                               {PAGE_CMD_IMPORT, "~Import...\tCtrl+I", MIS_TEXT, 0, {}},
                               {PAGE_CMD_EXPORT, "~Export...\tCtrl+E", MIS_TEXT, 0, {}},
                               {PAGE_CMD_SAVE, "~Save...\tCtrl+S", MIS_TEXT, 0, {}},
                               {0, "", MIS_SEPARATOR, 0, {}},
                               {PAGE_CMD_PRINT, "~Print...", MIS_TEXT, 0, {}},
                               {PAGE_CMD_PRINT_PREVIEW, "Print pre~view...", MIS_TEXT, 0, {}},
                               {0, "", MIS_SEPARATOR, 0, {}},
                               {PAGE_CMD_FONT, "Font...", MIS_TEXT, 0, {}},
                           }},
                          {PAGE_CMD_EDIT, "~Edit", MIS_TEXT | MIS_SUBMENU, 0,
                           {
                               {PAGE_CMD_UNDO, "~Undo\tCtrl+Z", MIS_TEXT, 0, {}},
                               {PAGE_CMD_REDO, "~Redo\tCtrl+Y", MIS_TEXT, 0, {}},
                               {0, "", MIS_SEPARATOR, 0, {}},
                               {PAGE_CMD_CUT, "Cu~t\tShift+Delete", MIS_TEXT, 0, {}},
                               {PAGE_CMD_COPY, "~Copy\tCtrl+Insert", MIS_TEXT, 0, {}},
                               {PAGE_CMD_PASTE, "~Paste\tShift+Insert", MIS_TEXT, 0, {}},
                               {PAGE_CMD_CLEAR, "Cl~ear\tDelete", MIS_TEXT, 0, {}},
                               {0, "", MIS_SEPARATOR, 0, {}},
                               {PAGE_CMD_FIND, "~Find...\tCtrl+F", MIS_TEXT, 0, {}},
                               {PAGE_CMD_FIND_NEXT, "Find ~next\tCtrl+N", MIS_TEXT, 0, {}},
                               {0, "", MIS_SEPARATOR, 0, {}},
                               {PAGE_CMD_SPELLING, "~Spelling", MIS_TEXT | MIS_SUBMENU, 0, SpellingMenuItems(PAGE_CMD_SPELLING)},
                           }},
                      });
    // Clear has no accelerator: the text field takes the Delete key itself.
    PmAddAccelResource(PAGE_RESOURCE_ID, {
                                             {AF_CHAR | AF_CONTROL, 'z', PAGE_CMD_UNDO},
                                             {AF_CHAR | AF_CONTROL, 'y', PAGE_CMD_REDO},
                                             {AF_CHAR | AF_CONTROL, 'i', PAGE_CMD_IMPORT},
                                             {AF_CHAR | AF_CONTROL, 'e', PAGE_CMD_EXPORT},
                                             {AF_CHAR | AF_CONTROL, 's', PAGE_CMD_SAVE},
                                             {AF_VIRTUALKEY | AF_SHIFT, VK_DELETE, PAGE_CMD_CUT},
                                             {AF_VIRTUALKEY | AF_CONTROL, VK_INSERT, PAGE_CMD_COPY},
                                             {AF_VIRTUALKEY | AF_SHIFT, VK_INSERT, PAGE_CMD_PASTE},
                                             {AF_CHAR | AF_CONTROL, 'f', PAGE_CMD_FIND},
                                             {AF_CHAR | AF_CONTROL, 'n', PAGE_CMD_FIND_NEXT},
                                         });
}
