// PM Tessary: the entry point. Everything else lives in the library that tests link too.
#include <cstdio>
#include <string>
#include <vector>

#include "app/application.h"
#include "cli/command_line.h"
#include "platform/pmprocess.h"

int main(int argc, char** argv)
{
    // The shell's options answer before the window system starts: no display is needed.
    CommandLineAnswer answer = AnswerCommandLine(argc, argv);
    if (!answer.startProgram) {
        std::fwrite(answer.out.data(), 1, answer.out.size(), stdout);
        std::fwrite(answer.err.data(), 1, answer.err.size(), stderr);
        // Output that did not arrive (a full disk) is no success.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::fputs("pmtessary: the output could not be written\n", stderr);
            return answer.exitCode == 0 ? 1 : answer.exitCode;
        }
        return answer.exitCode;
    }
    // The program's name, then the documents; "--" and the like are gone.
    std::vector<char*> args{argv[0]};
    for (std::string& a : answer.programArguments)
        args.push_back(a.data());
    args.push_back(nullptr);
    int count = static_cast<int>(args.size()) - 1;

    PmCreateProcess(count, args.data(), "PM Tessary");
    PmSetDesktopIdentity(PM_APPLICATION_ID);
    int rc = RunApplication(count, args.data());
    PmEndProcess();
    return rc;
}
