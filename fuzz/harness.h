// Fuzz harnesses: one function per reader of outside bytes, run by libFuzzer (fuzz_<name>,
// scripts/fuzz.sh) and by the test program test_fuzz over every file of fuzz/corpus/<name>/
// and fuzz/regressions/<name>/. A harness checks what must hold for any input; a check that
// fails is a finding: libFuzzer stops there and keeps the input, the test fails.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace pmfuzz {

using HarnessFn = void (*)(const uint8_t* data, size_t size);

struct Harness {
    const char* name;
    HarnessFn run;
};

// Every harness linked into the program, in the order registered.
std::vector<Harness>& harnesses();
const Harness* findHarness(const std::string& name);

struct Registration {
    Registration(const char* name, HarnessFn run) { harnesses().push_back({name, run}); }
};
// PM_FUZZ_HARNESS(document_reader) { ... } defines and registers the harness of that name;
// its file is fuzz/harnesses/document_reader.cpp.
#define PM_FUZZ_HARNESS(name)                                                          \
    static void pmfuzz_##name(const uint8_t* data, size_t size);                       \
    static ::pmfuzz::Registration pmfuzz_registration_##name(#name, pmfuzz_##name);    \
    static void pmfuzz_##name(const uint8_t* data, size_t size)

// Answers ok. When not ok: under libFuzzer prints what and aborts; in the tests records it.
bool check(bool ok, const char* file, int line, const std::string& what);
// A check that a known fault breaks (fuzz/known_faults.txt names the fault): under libFuzzer
// it is counted instead of stopping the run, so the search goes on past it; the tests keep
// it a check (they skip the regression inputs of the fault instead).
bool checkKnown(const char* fault, bool ok, const char* file, int line, const std::string& what);

// The message is made only when the check fails: checks run millions of times a minute.
#define PM_CHECK(cond, what) \
    (static_cast<bool>(cond) ? true : ::pmfuzz::check(false, __FILE__, __LINE__, (what)))
#define PM_CHECK_KNOWN(fault, cond, what) \
    (static_cast<bool>(cond) ? true : ::pmfuzz::checkKnown((fault), false, __FILE__, __LINE__, (what)))

// How a failed check is reported.
enum class Mode { Fuzzer, Test };
void setMode(Mode mode);
// The failures recorded in Mode::Test since the last call, which empties the list.
std::vector<std::string> takeFailures();

// Byte strings shown in a failure message: printable ASCII as is, the rest as \xNN.
std::string printable(const void* data, size_t size, size_t max = 80);
inline std::string printable(const std::string& s) { return printable(s.data(), s.size()); }

// A small reader of the fuzz input for harnesses that need choices beside bytes.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint32_t number(uint32_t below)  // 0 .. below-1, from two bytes
    {
        uint32_t v = byte();
        v = v << 8 | byte();
        return below ? v % below : 0;
    }
    std::string bytes(size_t n)
    {
        n = std::min(n, size_ - pos_);
        std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return s;
    }
    std::string rest() { return bytes(size_ - pos_); }
    bool empty() const { return pos_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace pmfuzz
