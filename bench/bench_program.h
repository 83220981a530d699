// For the benchmarks that run the whole program on a document file of their own making.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "platform/pmtest.h"
#include "platform/pmwin.h"

// The program, started once as from the command line with no document; its message boxes
// are answered with OK.
inline void StartBenchProgram()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    pmtest::setResponder([](pmtest::ModalEvent&) -> ULONG { return MBID_OK; });
    char name[] = "pmtessary";
    char* argv[] = {name};
    StartApplication(1, argv);
    pmtest::processEvents();
}

// Writes the bytes to a file of that name in the temporary folder; answers its path.
inline std::string WriteBenchFile(const std::string& name, const std::vector<unsigned char>& bytes)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp ? tmp : "/tmp") + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}
