/*
 * Composes the program's error texts and puts them in message boxes or on standard error.
 * ShowFileError joins its lines and ends in ShowError, while AskReplaceFile looks at the disk
 * first and asks only when something may be there.
 */
#include "program/messages.h"

#include <cstdio>
#include <string>

#include "platform/pmdos.h"
#include "platform/pmlang.h"

void ShowError(HWND owner, const char* text)
{
    WinMessageBox(HWND_DESKTOP, owner, text, "PM Tessary ERROR", 0, MB_OK | MB_ICONEXCLAMATION);
}

void ShowFileError(HWND owner, const char* first, const char* path, APIRET rc, const char* last)
{
    // The lines are translated one by one: the message as a whole, with its path, has no entry.
    std::string text = PmText(first);
    text += '\n';
    text += path ? path : "";
    if (rc != NO_ERROR) {
        text += '\n';
        text += DosErrorText(rc);
        text += '.';
    }
    if (last) {
        text += '\n';
        text += PmText(last);
    }
    ShowError(owner, text.c_str());
}

BOOL AskReplaceFile(HWND owner, const char* path)
{
    HFILE hf = NULLHANDLE;
    ULONG action = 0;
    // The flags open an existing file and fail on a missing one, so the probe creates nothing. Any
    // error but the two not-found codes, such as a refused access, still leads to the question.
    APIRET rc = DosOpen(path, &hf, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                        OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr);
    if (rc == NO_ERROR)
        DosClose(hf);
    else if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND)
        return TRUE;
    std::string name = path;
    // For "/home/notes.TSY" the question names "notes.TSY"; a path without a slash is shown whole.
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    std::string text = PmText("%1 already exists. Replace it?", {name});
    // No is the default, and Escape answers it: nothing is replaced by a stray key.
    return WinMessageBox(HWND_DESKTOP, owner, text.c_str(), "PM Tessary", 0,
                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == MBID_YES;
}

void TellOnStandardError(const std::string& text, APIRET rc)
{
    std::string line = "pmtessary: " + text;
    if (rc != NO_ERROR)
        line += std::string(": ") + DosErrorText(rc);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}
