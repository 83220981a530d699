// Small helpers shared by the tests.
#pragma once

#include <string>
#include <vector>

#include "platform/pmwin.h"

namespace testsupport {

// A fresh directory under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::vector<unsigned char> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<unsigned char>& bytes);

// The small dictionary the editors' spelling tests check with, as language's .aff and .dic
// in folder: it knows "house", "garden" and "wall".
void writeTestDictionary(const std::string& folder, const std::string& language = "xx_XX");

}  // namespace testsupport
