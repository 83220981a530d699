/*
 * Gives tests a scratch directory that lasts as long as its TempDir, whole-file binary reads and
 * writes, and a tiny spelling dictionary.
 */
#include "tests/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace testsupport {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "pmtessary-test-XXXXXX").string();
    // mkdtemp fills in the X's in place, hence the writable string; when it fails, path_ is left
    // empty.
    char* made = mkdtemp(pattern.data());
    path_ = made ? made : std::string();
}

TempDir::~TempDir()
{
    // With an error_code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    if (!path_.empty())
        std::filesystem::remove_all(path_, ec);
}

std::vector<unsigned char> readFile(const std::string& path)
{
    // A file that cannot be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeTestDictionary(const std::string& folder, const std::string& language)
{
    std::ofstream(folder + "/" + language + ".aff") << "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz\n";
    // The leading 3 counts the words below it.
    std::ofstream(folder + "/" + language + ".dic") << "3\nhouse\ngarden\nwall\n";
}

}  // namespace testsupport
