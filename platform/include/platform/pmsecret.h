// The desktop's secret store (the Secret Service: gnome-keyring, KWallet): passwords kept
// for the person by server and user name, so that the program itself never writes one down.
// Without a session bus or a service every call answers PM_SECRET_NO_STORE at once; the
// caller then asks the person and keeps the password in memory for the run.
#pragma once

#include <string>

enum PmSecretResult {
    PM_SECRET_OK,          // done (a lookup found the password)
    PM_SECRET_NOT_FOUND,   // a lookup or forget found nothing stored for server and user
    PM_SECRET_NO_STORE,    // no secret service to ask (no bus, no service, or it is locked and cannot be opened)
    PM_SECRET_FAILED       // the service answered with an error; *why (when given) says which
};

// Stores (or replaces) the password for server and user. server is the address the person
// gave ("https://dav.example.org/", "anna@example.org"), user the user name.
PmSecretResult PmSecretStore(const std::string& server, const std::string& user, const std::string& password,
                             std::string* why = nullptr);
// Looks the password up; *password is set only on PM_SECRET_OK.
PmSecretResult PmSecretLookup(const std::string& server, const std::string& user, std::string* password,
                              std::string* why = nullptr);
// Forgets the stored password (PM_SECRET_NOT_FOUND when there was none).
PmSecretResult PmSecretForget(const std::string& server, const std::string& user, std::string* why = nullptr);
