// The libFuzzer entry of one harness: fuzz_<name> links this file with harnesses/<name>.cpp.
#include <cstdio>
#include <cstdlib>

#include "fuzz/harness.h"
#include "fuzz/program.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    pmfuzz::setMode(pmfuzz::Mode::Fuzzer);
    pmfuzz::startToolkit(argc, argv);
    if (pmfuzz::harnesses().size() != 1) {
        std::fprintf(stderr, "a fuzz program holds exactly one harness\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pmfuzz::harnesses().front().run(data, size);
    return 0;
}
