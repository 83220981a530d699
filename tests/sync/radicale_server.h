// A Radicale server of the test's own: Debian's `radicale` on 127.0.0.1, on a free port, with
// a fresh storage folder, one htpasswd user (plain passwords) and owner_only rights; with
// tls, over https with a CA and a server certificate made for the test by the openssl tool
// (caFile() trusts it; fingerprint() is the server certificate's SHA-256, as openssl shows it).
//
//   testsupport::RadicaleServer server;              // or RadicaleServer({.tls = true})
//   ASSERT_TRUE(server.start(&why)) << why;
//   server.makeAddressBook("contacts", "Contacts");  // /anna/contacts/
//   server.makeCalendar("tasks", "Tasks", {"VTODO"});
//   dav::Account a = server.account();               // url(), user, password, caFile
//   auto r = server.put("/anna/contacts/x.vcf", card, "text/vcard");  // r.status, r.etag
//   server.stop(); server.start(&why);               // the same port and storage again
//
// A whole address book at once: put() of many vCards to the collection's own path makes
// Radicale replace the collection with them (10,000 take it about half a minute). Its first
// listing of a large collection is slow too (some 20 s for 10,000): account() allows for it.
// The server is started from the thread that stops it, and ends when that thread does.
//
// The raw requests from the test side go through the curl tool, not through the code tested.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "sync/dav/dav_client.h"
#include "tests/test_support.h"

namespace testsupport {

class RadicaleServer {
public:
    struct Options {
        bool tls = false;
        std::string user = "anna";
        std::string password = "correct horse";
    };
    RadicaleServer() : RadicaleServer(Options{}) {}
    explicit RadicaleServer(Options options);
    ~RadicaleServer();
    RadicaleServer(const RadicaleServer&) = delete;
    RadicaleServer& operator=(const RadicaleServer&) = delete;

    // Starts the server (again, after stop(): same port, same storage) and waits until it
    // answers. False with *why when it cannot (no radicale installed, it did not come up).
    bool start(std::string* why);
    void stop();
    bool running() const { return pid_ > 0; }

    int port() const { return port_; }
    std::string url() const;                        // "http://127.0.0.1:PORT/" (https with tls)
    std::string userUrl() const;                    // url() + "anna/": the user's principal and home set
    std::string collectionUrl(const std::string& name) const;   // userUrl() + name + "/"
    const std::string& caFile() const { return caFile_; }
    const std::string& fingerprint() const { return fingerprint_; }
    const std::string& storage() const { return storage_; }
    const Options& options() const { return options_; }
    dav::Account account() const;                   // url(), the user, the password, caFile()

    struct Reply {
        int status = 0;                             // 0: curl failed
        std::string body;
        std::string etag;                           // the ETag header, if any
        std::string location;
    };
    // One request as the user; path is absolute ("/anna/contacts/x.vcf") or a full URL.
    Reply request(const std::string& method, const std::string& path, const std::string& body = "",
                  const std::vector<std::string>& headers = {}, const std::string& contentType = "") const;
    Reply get(const std::string& path) const { return request("GET", path); }
    Reply put(const std::string& path, const std::string& bytes, const std::string& contentType) const;
    Reply remove(const std::string& path) const { return request("DELETE", path); }
    // Collections of the user, by extended MKCOL and MKCALENDAR; true on 201.
    bool makeAddressBook(const std::string& name, const std::string& displayName) const;
    bool makeCalendar(const std::string& name, const std::string& displayName,
                      const std::vector<std::string>& components) const;

private:
    bool makeCertificates(std::string* why);
    void writeConfig();
    bool launch(std::string* why);

    Options options_;
    TempDir dir_;
    std::string storage_, config_, caFile_, fingerprint_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// Runs a program (argv[0] looked up in PATH) with stdin from `input`, and answers its exit
// status (-1 when it could not be started or was killed); *out gets its standard output.
int RunTool(const std::vector<std::string>& argv, std::string* out = nullptr, const std::string& input = "");
// A TCP port on 127.0.0.1 that nothing listens on just now.
int FreePort();

}  // namespace testsupport
