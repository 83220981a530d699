// The secret store against a real gnome-keyring on a session bus of the test's own (its
// keyring files in a temporary folder, unlocked with a test password), against a bus with
// no secret service on it, and without any bus.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/pmsecret.h"
#include "tests/session_bus.h"
#include "tests/test_support.h"

namespace {

using testsupport::KeyringBus;

void UseBus(const std::string& address)
{
    if (address.empty())
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

const std::string kServer = "https://dav.example.org/";

TEST(SecretStore, KeepsReplacesAndForgetsPasswordsByServerAndUser)
{
    KeyringBus bus;
    std::string why;
    ASSERT_TRUE(bus.start(true, &why)) << why;
    UseBus(bus.address());

    std::string password;
    EXPECT_EQ(PmSecretLookup(kServer, "anna", &password, &why), PM_SECRET_NOT_FOUND) << why;
    ASSERT_EQ(PmSecretStore(kServer, "anna", "first secret", &why), PM_SECRET_OK) << why;
    ASSERT_EQ(PmSecretStore(kServer, "anna", "zweites Geheimnis äöü", &why), PM_SECRET_OK) << why;
    ASSERT_EQ(PmSecretStore(kServer, "ben", "ben's", &why), PM_SECRET_OK) << why;
    ASSERT_EQ(PmSecretLookup(kServer, "anna", &password, &why), PM_SECRET_OK) << why;
    EXPECT_EQ(password, "zweites Geheimnis äöü");
    // Server and user both pick the entry.
    EXPECT_EQ(PmSecretLookup("https://other.example.org/", "anna", &password), PM_SECRET_NOT_FOUND);
    EXPECT_EQ(PmSecretLookup(kServer, "ann", &password), PM_SECRET_NOT_FOUND);

    EXPECT_EQ(PmSecretForget(kServer, "anna", &why), PM_SECRET_OK) << why;
    EXPECT_EQ(PmSecretForget(kServer, "anna"), PM_SECRET_NOT_FOUND);
    password.clear();
    EXPECT_EQ(PmSecretLookup(kServer, "anna", &password), PM_SECRET_NOT_FOUND);
    EXPECT_TRUE(password.empty());
    ASSERT_EQ(PmSecretLookup(kServer, "ben", &password), PM_SECRET_OK);
    EXPECT_EQ(password, "ben's");
}

TEST(SecretStore, SaysSoWhenThereIsNoStore)
{
    KeyringBus bus;
    std::string why;
    ASSERT_TRUE(bus.start(false, &why)) << why;
    testsupport::TempDir runtime;   // no bus socket in it
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    // No bus, a bus that is gone, a bus without the service (last: libsecret keeps the
    // connection it made).
    for (const std::string& address : {std::string(), "unix:path=" + runtime.file("gone"), bus.address()}) {
        UseBus(address);
        std::string password = "untouched";
        EXPECT_EQ(PmSecretStore(kServer, "anna", "secret", &why), PM_SECRET_NO_STORE) << address << ": " << why;
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(PmSecretLookup(kServer, "anna", &password), PM_SECRET_NO_STORE) << address;
        EXPECT_EQ(password, "untouched");
        EXPECT_EQ(PmSecretForget(kServer, "anna"), PM_SECRET_NO_STORE) << address;
    }
}

}  // namespace
