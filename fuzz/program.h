// The running program for the harnesses that go through its windows: started on first use
// (offscreen), with every message box and file dialog answered and written down.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/pmwin.h"

namespace pmfuzz {

class Program {
public:
    struct Box {
        std::string title;
        std::string text;
    };

    // The program, started as from the command line with no document.
    static Program& get();
    // Stops it if it runs (the tests do, so that nothing is left at exit).
    static void stop();

    // A file of the program's own temporary folder, written with these bytes.
    std::string writeFile(const std::string& name, const uint8_t* data, size_t size);
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    MRESULT command(HWND window, USHORT id);

    std::vector<Box> boxes;          // message boxes since the last clear
    std::deque<std::string> files;   // answers for the next file dialogs (none: cancel)
    int alarms() const;

private:
    Program();
    ~Program();
    std::string dir_;
};

// Under libFuzzer: the Qt application on the offscreen platform with the program's resources,
// made once before the first input (the tests have their own).
void startToolkit(int* argc, char*** argv);

}  // namespace pmfuzz
