// The tests' small dictionary as the editors' speller, for the tests of the marks an editor
// draws; the personal word list goes to the test's own data folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/pmspell.h"
#include "tests/test_support.h"

class EditorSpellerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::writeTestDictionary(dir_.path());
        setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
        std::string why;
        speller_ = PmSpellOpen("xx_XX", dir_.path().c_str(), &why);
        ASSERT_NE(speller_, nullptr) << why;
        PmSpellUseInEditors(speller_);
    }
    void TearDown() override
    {
        PmSpellUseInEditors(nullptr);
        PmSpellClose(speller_);
        unsetenv("XDG_DATA_HOME");
    }

    testsupport::TempDir dir_;
    HSPELL speller_ = nullptr;
};
