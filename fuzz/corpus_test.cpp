// Every seed and every regression input through its harness with the normal build, on each
// test run: fuzz/corpus/<harness>/ and fuzz/regressions/<harness>/. Regression inputs of a
// fault still being mended (fuzz/known_faults.txt) are listed as skipped tests instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "fuzz/program.h"

namespace fs = std::filesystem;

namespace {

const fs::path kFuzzDir = fs::path(PM_SOURCE_DIR) / "fuzz";

// known_faults.txt: "fault-name file..." per line, the files relative to fuzz/.
std::map<std::string, std::string> knownFaultFiles()
{
    // Keyed by file: one listed under two faults keeps the later name. A list that cannot be
    // opened gives an empty map, so no input is skipped.
    std::map<std::string, std::string> files;
    std::ifstream in(kFuzzDir / "known_faults.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // Words are split at white space, so a listed path cannot contain a blank.
        std::istringstream words(line);
        std::string fault, file;
        words >> fault;
        while (words >> file)
            files[file] = fault;
    }
    return files;
}

std::vector<fs::path> filesOf(const fs::path& dir)
{
    std::vector<fs::path> out;
    // With the error code a missing folder gives an empty list instead of an exception. The sort
    // below makes the run order the same everywhere, as directory order is unspecified.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file())
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<uint8_t> bytesOf(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Case {
    std::string harness;
    std::string kind;  // corpus or regressions
};
// Found by gtest through the namespace of Case; without it a failing parameter would be printed as
// raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.kind << "/" << c.harness; }

// Called when gtest registers its tests, so a harness must be in the list by then to get its two
// cases.
std::vector<Case> cases()
{
    std::vector<Case> out;
    for (const pmfuzz::Harness& h : pmfuzz::harnesses())
        for (const char* kind : {"corpus", "regressions"})
            out.push_back({h.name, kind});
    return out;
}

class FuzzInputs : public ::testing::TestWithParam<Case> {
protected:
    // Runs once after the last case of the suite, not after each input.
    static void TearDownTestSuite() { pmfuzz::Program::stop(); }
};

TEST_P(FuzzInputs, HoldEveryCheck)
{
    const Case& c = GetParam();
    const pmfuzz::Harness* h = pmfuzz::findHarness(c.harness);
    // Ends the test here, before the null pointer could be used below.
    ASSERT_NE(h, nullptr);
    const auto known = knownFaultFiles();
    const std::vector<fs::path> files = filesOf(kFuzzDir / c.kind / c.harness);
    // Only the corpus must have files; a harness without regression inputs passes with nothing
    // run.
    if (c.kind == "corpus")
        EXPECT_FALSE(files.empty()) << "every harness has seeds in fuzz/corpus/" << c.harness;
    int skipped = 0;
    for (const fs::path& f : files) {
        // Brought to the form used in known_faults.txt, such as "regressions/name/input1", or the
        // lookup would never match.
        const std::string rel = fs::relative(f, kFuzzDir).string();
        if (known.count(rel)) {
            ++skipped;
            continue;
        }
        SCOPED_TRACE(rel);
        std::vector<uint8_t> data = bytesOf(f);
        h->run(data.data(), data.size());
        // Emptied after each input, so a failure is reported under the file that caused it and the
        // remaining files still run.
        for (const std::string& failure : pmfuzz::takeFailures())
            ADD_FAILURE() << failure;
    }
    if (skipped)
        std::printf("%d input(s) of a known fault skipped (fuzz/known_faults.txt)\n", skipped);
}

INSTANTIATE_TEST_SUITE_P(Harness, FuzzInputs, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.harness + "_" + i.param.kind; });

// Each input of a fault being mended elsewhere: skipped, named, until the mend lands and
// its line goes from known_faults.txt.
class KnownFault : public ::testing::TestWithParam<std::pair<std::string, std::string>> {};

TEST_P(KnownFault, StillToBeMended)
{
    GTEST_SKIP() << GetParam().first << " is a regression input of the known fault " << GetParam().second
                 << "; remove its line from fuzz/known_faults.txt once the fault is mended";
}

std::vector<std::pair<std::string, std::string>> knownCases()
{
    auto files = knownFaultFiles();
    return {files.begin(), files.end()};
}

INSTANTIATE_TEST_SUITE_P(Listed, KnownFault, ::testing::ValuesIn(knownCases()),
                         [](const ::testing::TestParamInfo<std::pair<std::string, std::string>>& i) {
                             // Test names may hold only letters, digits and underscores:
                             // "regressions/a/b-1" becomes "regressions_a_b_1". Names must be
                             // unique, so two listed paths may not differ in punctuation alone.
                             std::string n;
                             for (char ch : i.param.first)
                                 n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return n;
                         });
// An empty list of known faults leaves this suite without cases, which gtest would otherwise
// report as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KnownFault);

}  // namespace
