// The program's command line. The options that answer from a shell (--help, --version,
// --check, --list, --export, --due) run here, before the window system starts, so they work without a display.
#pragma once

#include <string>
#include <vector>

struct CommandLineAnswer {
    // True: start the windows with programArguments (the document to open, if any) after
    // the program's name. False: the program is done; print out and err, exit with exitCode.
    bool startProgram = false;
    std::vector<std::string> programArguments;
    int exitCode = 0;
    std::string out;
    std::string err;
};

// Exit status of a refused command line (unknown option, missing file name).
constexpr int EXIT_USAGE = 2;
// Exit status of --due when some tasks are due (0: none), for scripts to act on.
constexpr int EXIT_TASKS_DUE = 3;

// argv[0] is the program's name, as main receives it.
CommandLineAnswer AnswerCommandLine(int argc, const char* const* argv);
