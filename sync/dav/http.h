// HTTP for the protocol layer, over libcurl: one connection (and its authentication state)
// per Http, redirects followed by hand so that each hop is checked like the first address.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sync/dav/dav_client.h"

typedef void CURL;

namespace dav {

// An http(s) address taken apart; host without brackets, port 0 when the scheme's own.
struct Url {
    std::string scheme, host, path;
    int port = 0;
    std::string origin() const;   // "https://host[:port]"
};
bool ParseUrl(const std::string& text, Url& out);
// ref (an absolute URL, an absolute path or a relative one) read against base.
std::string ResolveUrl(const std::string& base, const std::string& ref);
// localhost, 127.0.0.0/8 or ::1: the only hosts plain http may go to.
bool IsLoopbackHost(const std::string& host);
// The form a path is compared and reported in: percent escapes of characters that need none
// decoded, the others in upper-case hex, so that two spellings of one path are equal.
std::string NormalizePath(const std::string& path);

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::string> headers;   // "Name: value"
    std::string body;
    std::string contentType;            // with a body
};
struct HttpResponse {
    int status = 0;
    std::string body;
    std::map<std::string, std::string> headers;   // names in lower case
    std::string url;                              // after redirects
    std::string header(const std::string& lowerName) const;
};

class Http {
public:
    explicit Http(const Account& account);
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // Sends the request. A transport failure, a refused address, a 401 and a redirect that
    // cannot be followed are errors; every other status is the caller's to judge.
    Error send(const HttpRequest& request, HttpResponse& out);
    long requests() const { return requests_; }   // answered so far, Digest challenges included

    // The error for a status that is not a success, for what the request was doing
    // ("read the entries", in the user's language: a clause the message puts after "could
    // not" or "refused to"), naming the host.
    Error statusError(const HttpResponse& response, const std::string& what) const;
    // The error for an answer that could not be read.
    Error malformed(const std::string& url, const std::string& why) const;

    // The checks before anything is sent to url: http(s) only, plain http only to this computer.
    static Error CheckAddress(const std::string& url);

private:
    Error perform(const HttpRequest& request, const std::string& url, HttpResponse& out);
    Error certificateError(const std::string& url, const std::string& why);

    Account account_;
    CURL* curl_ = nullptr;
    bool digest_ = false;   // the server asked for Digest: curl answers its challenges from now on
    long requests_ = 0;
    friend struct HttpCallbacks;
};

}  // namespace dav
