/*
 * Holds the harness list and decides what a failed check does. Under the fuzzer a new failure
 * aborts the process, while in tests it is queued until takeFailures collects it. A known fault is
 * only counted under the fuzzer, so the run goes on. Mode, queue and counts are shared by the
 * whole process without a lock.
 */
#include "fuzz/harness.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace pmfuzz {

namespace {
Mode mode = Mode::Test;
std::vector<std::string> failures;
std::map<std::string, unsigned long> knownHits;

void printKnown()
{
    for (const auto& [fault, hits] : knownHits)
        std::fprintf(stderr, "known fault %s: its check failed %lu times (not a new finding)\n", fault.c_str(), hits);
}
}  // namespace

std::vector<Harness>& harnesses()
{
    // Built on the first call, so static initialisers in other files can use it in any order.
    static std::vector<Harness> all;
    return all;
}

const Harness* findHarness(const std::string& name)
{
    for (const Harness& h : harnesses())
        if (name == h.name)
            return &h;
    return nullptr;
}

void setMode(Mode m)
{
    mode = m;
    // Handlers run on a normal exit only; after the abort in check no totals are printed.
    if (m == Mode::Fuzzer)
        std::atexit(printKnown);
}

bool check(bool ok, const char* file, int line, const std::string& what)
{
    if (ok)
        return true;
    std::string message = std::string(file) + ":" + std::to_string(line) + ": " + what;
    if (mode == Mode::Fuzzer) {
        std::fprintf(stderr, "==FINDING== %s\n", message.c_str());
        std::abort();
    }
    failures.push_back(message);
    return false;
}

bool checkKnown(const char* fault, bool ok, const char* file, int line, const std::string& what)
{
    if (ok)
        return true;
    if (mode == Mode::Fuzzer) {
        // The count is raised after the comparison, so only a fault's first hit prints its
        // details.
        if (knownHits[fault]++ == 0)
            std::fprintf(stderr, "known fault %s first seen: %s:%d: %s\n", fault, file, line, what.c_str());
        return false;
    }
    return check(false, file, line, std::string("[known fault ") + fault + "] " + what);
}

std::vector<std::string> takeFailures()
{
    std::vector<std::string> out;
    out.swap(failures);
    return out;
}

std::string printable(const void* data, size_t size, size_t max)
{
    const auto* p = static_cast<const unsigned char*>(data);
    std::string out;
    for (size_t i = 0; i < size && i < max; ++i) {
        // The backslash is escaped too, which keeps the output unambiguous: bytes 41 0A 5C give
        // A\x0A\x5C.
        if (p[i] >= 0x20 && p[i] < 0x7F && p[i] != '\\') {
            out += static_cast<char>(p[i]);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", p[i]);
            out += hex;
        }
    }
    if (size > max)
        out += "... (" + std::to_string(size) + " bytes)";
    return out;
}

}  // namespace pmfuzz
