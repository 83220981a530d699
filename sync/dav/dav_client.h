// The CardDAV / CalDAV protocol layer: finding a person's address books and task lists on a
// server, and reading and writing the resources of one collection. HTTP over libcurl, the
// WebDAV XML over libxml2, both private to this folder; the interface uses std types only.
//
// Every call answers an Error; kind None is success. A failure never leaves a half-done
// write behind a success: a write either reached the server (and its answer says how) or
// the call fails. A listing or fetch that fails leaves its `out` empty. The password is used for HTTP authentication only: it is never copied
// into a message, a log or curl's verbose output.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace dav {

struct Error {                 // kind None = success
    enum Kind { None, Unreachable, Timeout, AuthRefused, Certificate, Precondition /*412*/,
                InsufficientStorage /*507, quota*/, NotFound, Malformed, Refused /*other*/ };
    Kind kind = None;
    int httpStatus = 0;
    std::string message;       // for the person: names the host; never holds the password
    explicit operator bool() const { return kind != None; }
};

struct Account {
    std::string server;        // a URL (https://host/..., http only to a loopback address) or user@host
    std::string user;
    std::string password;      // kept in memory only
    std::string caFile;        // extra trusted CA bundle (tests); empty: the system's store
    long timeoutSeconds = 30;
};

enum class CollectionKind { AddressBook, TaskList };
struct Collection { std::string url; std::string displayName; CollectionKind kind; };

// Discovery as clients do it: well-known URL, current-user-principal, home set, collections
// (task lists: calendars whose supported components include VTODO). A server URL that is
// itself a principal, a home set or a collection is taken as such.
Error Discover(const Account&, CollectionKind, std::vector<Collection>& out);

struct Resource { std::string href; std::string etag; std::string bytes; };   // href: the server's path
struct Listing {
    std::vector<Resource> changed;     // href and etag only (bytes empty)
    std::vector<std::string> removed;  // hrefs
    std::string syncToken;             // empty when the server offers no sync-collection
    bool complete = false;             // true: `changed` is the whole collection (no token, or token refused)
};

class CollectionClient {
public:
    virtual ~CollectionClient() = default;
    // Since `syncToken` (empty: all) by sync-collection (RFC 6578) where offered; else a
    // PROPFIND Depth 1 of getetag (complete = true). A refused token (403/409
    // valid-sync-token) falls back to a complete listing.
    virtual Error list(const std::string& syncToken, Listing& out) = 0;
    // The bytes and etags of these hrefs (addressbook-multiget / calendar-multiget, in
    // batches; a href the server no longer has is left out of `out`).
    virtual Error fetch(const std::vector<std::string>& hrefs, std::vector<Resource>& out) = 0;
    // PUT a new resource named `name` (e.g. "<uid>.vcf") with If-None-Match: *; out gets href and etag
    // (the etag may be empty when the server sends none: fetch it then).
    virtual Error create(const std::string& name, const std::string& bytes, Resource& out) = 0;
    // PUT with If-Match: etag. 412 -> Error::Precondition.
    virtual Error update(const std::string& href, const std::string& etag, const std::string& bytes, std::string& newEtag) = 0;
    // DELETE with If-Match: etag. 404 counts as done.
    virtual Error remove(const std::string& href, const std::string& etag) = 0;
    // update and remove with an empty etag send nothing and answer Precondition: without a
    // version to write against they could undo a change made there meanwhile.
    virtual long requestCount() const = 0;   // HTTP requests made so far (for the benchmark)
};

std::unique_ptr<CollectionClient> OpenCollection(const Account&, const std::string& collectionUrl, CollectionKind);

}  // namespace dav
