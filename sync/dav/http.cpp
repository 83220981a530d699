/*
 * Sends WebDAV requests over one reused curl handle and turns what happens into an Error or a
 * filled HttpResponse. send drives a loop: the address is checked, perform runs one exchange, and
 * a 401 or a redirect may start another round with a new authentication scheme or address. During
 * an exchange curl calls back into HttpCallbacks, which fills the response through a Sink living
 * on perform's stack. The handle, digest_ and requests_ carry over from one send to the next, so
 * one Http must not be used by two threads at once. The URL helpers bring addresses into one form
 * before they are checked or compared.
 */
#include "sync/dav/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>

#include "platform/pmlang.h"
#include "platform/pmtext.h"
#include "sync/dav/digest.h"

namespace dav {

namespace {

// Larger answers are refused: 10,000 contacts in one listing are a few megabytes.
constexpr size_t kMaxBody = 256u << 20;
constexpr int kMaxRedirects = 8;
// Where Debian keeps the system's trusted certificates, one file per certificate: kept
// beside an extra CA file, which curl's CA file option would otherwise replace.
constexpr const char* kSystemCaPath = "/etc/ssl/certs";

void GlobalInit()
{
    // curl's global setup must come before the first handle and must not run in two threads at
    // once; the flag covers Http objects created at the same moment.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Lower(std::string s)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can be.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string Trim(const std::string& s)
{
    // b and e close in on the text from both ends; for an empty or all-blank string they meet and
    // the result is empty.
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

std::string HostOf(const std::string& url)
{
    // For messages: text that cannot be parsed is returned whole, so that the message still names
    // something.
    Url u;
    return ParseUrl(url, u) ? u.host : url;
}

std::string UrlPart(CURLU* u, CURLUPart part)
{
    // curl allocates the text and it must go back through curl_free. A part the address lacks is
    // reported as an error code, which becomes an empty string here.
    char* text = nullptr;
    if (curl_url_get(u, part, &text, 0) != CURLUE_OK || !text)
        return {};
    std::string s = text;
    curl_free(text);
    return s;
}

}  // namespace

// The callbacks curl calls while a request runs.
struct HttpCallbacks {
    // State of one transfer, shared by the callbacks below. Both pointers are borrowed from
    // perform's caller side and must outlive the transfer. moved starts at -1, a total that cannot
    // occur, so the first progress call counts as movement and starts the stall clock.
    struct Sink {
        Http* http;
        HttpResponse* response;
        std::chrono::steady_clock::duration stall;
        bool tooLarge = false;
        curl_off_t moved = -1;
        std::chrono::steady_clock::time_point lastMove = std::chrono::steady_clock::now();
    };
    // A server that moves no byte either way for the account's timeout has stalled; a long
    // answer still arriving has not. (curl's own low-speed check averages over a window and
    // lets a stalled server keep a request that sent its body for several times as long.)
    static int progress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
    {
        auto* sink = static_cast<Sink*>(user);
        const auto now = std::chrono::steady_clock::now();
        // Bytes of both directions are added up, and any change restarts the clock. With a timeout
        // of 30 seconds, an upload that stops at 1000 bytes with no answer keeps the sum at 1000
        // and is aborted once 30 seconds have passed since that sum was first seen.
        if (down + up != sink->moved) {
            sink->moved = down + up;
            sink->lastMove = now;
            return 0;
        }
        return now - sink->lastMove < sink->stall ? 0 : 1;   // 1: aborted, told as a timeout
    }
    static size_t body(char* data, size_t size, size_t count, void* user)
    {
        auto* sink = static_cast<Sink*>(user);
        const size_t n = size * count;
        // Checked before appending, so the body stays within kMaxBody. Returning less than n makes
        // curl stop with CURLE_WRITE_ERROR; tooLarge lets perform tell this case from other write
        // errors.
        if (sink->response->body.size() + n > kMaxBody) {
            sink->tooLarge = true;
            return 0;
        }
        sink->response->body.append(data, n);
        return n;
    }
    static size_t header(char* data, size_t size, size_t count, void* user)
    {
        auto* sink = static_cast<Sink*>(user);
        const size_t n = size * count;
        // curl hands over one header line at a time, not null-terminated, hence the copy with an
        // explicit length.
        const std::string line(data, n);
        if (line.rfind("HTTP/", 0) == 0) {
            // Each answer within one transfer (a Digest challenge, then the real one) starts
            // over; interim 1xx answers are no request of their own.
            sink->response->headers.clear();
            // The character after the first space is the first digit of the status: "HTTP/1.1 100
            // Continue" has a 1 there and is not counted, "HTTP/1.1 401 Unauthorized" has a 4 and
            // is.
            const size_t sp = line.find(' ');
            if (sp == std::string::npos || line.compare(sp + 1, 1, "1") != 0)
                ++sink->http->requests_;
            return n;
        }
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string name = Lower(Trim(line.substr(0, colon)));
            std::string value = Trim(line.substr(colon + 1));
            // Repeated headers are joined with a comma. A server offering Basic and Digest in two
            // WWW-Authenticate lines thus yields one value in which send can find "digest".
            auto [it, fresh] = sink->response->headers.emplace(name, value);
            if (!fresh)
                it->second += ", " + value;
        }
        return n;
    }
};

std::string Url::origin() const
{
    std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return scheme + "://" + h + (port ? ":" + std::to_string(port) : "");
}

bool ParseUrl(const std::string& text, Url& out)
{
    CURLU* u = curl_url();
    if (!u)
        return false;
    // Schemes curl does not support are let through here; CheckAddress decides which ones may be
    // used. When parsing fails, out is left as it was.
    const bool ok = curl_url_set(u, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    if (ok) {
        out.scheme = Lower(UrlPart(u, CURLUPART_SCHEME));
        out.host = Lower(UrlPart(u, CURLUPART_HOST));
        // curl returns an IPv6 host in brackets. They are removed because IsLoopbackHost compares
        // the bare form and origin adds them itself.
        if (out.host.size() >= 2 && out.host.front() == '[' && out.host.back() == ']')
            out.host = out.host.substr(1, out.host.size() - 2);
        const std::string port = UrlPart(u, CURLUPART_PORT);
        out.port = port.empty() ? 0 : std::atoi(port.c_str());
        out.path = UrlPart(u, CURLUPART_PATH);
        const std::string query = UrlPart(u, CURLUPART_QUERY);
        // The query travels inside path, as in "/dav?x=1"; Url has no field of its own for it.
        if (!query.empty())
            out.path += "?" + query;
        if (out.path.empty())
            out.path = "/";
    }
    curl_url_cleanup(u);
    return ok && !out.host.empty();
}

std::string ResolveUrl(const std::string& base, const std::string& ref)
{
    CURLU* u = curl_url();
    if (!u)
        return ref;
    std::string out = ref;
    if (curl_url_set(u, CURLUPART_URL, base.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
        curl_url_set(u, CURLUPART_URL, ref.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        // Only the address the server means: no user name or password carried in it.
        curl_url_set(u, CURLUPART_USER, nullptr, 0);
        curl_url_set(u, CURLUPART_PASSWORD, nullptr, 0);
        curl_url_set(u, CURLUPART_FRAGMENT, nullptr, 0);
        out = UrlPart(u, CURLUPART_URL);
    }
    curl_url_cleanup(u);
    return out;
}

bool IsLoopbackHost(const std::string& host)
{
    const std::string h = Lower(host);
    if (h == "localhost" || h == "::1" || h == "0:0:0:0:0:0:0:1")
        return true;
    // 127.x.y.z written as a dotted address.
    int parts = 0, value = -1;
    for (char c : h + ".") {
        if (c == '.') {
            if (value < 0 || value > 255)
                return false;
            if (parts == 0 && value != 127)
                return false;
            ++parts;
            value = -1;
        } else if (c >= '0' && c <= '9') {
            if (value == 0)
                return false;   // a leading zero: octal to some resolvers
            // The first digit replaces the -1, later ones shift it. The limit is tested after each
            // digit, so a long run of digits is refused before value could overflow.
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            if (value > 255)
                return false;
        } else {
            return false;
        }
    }
    return parts == 4;
}

std::string NormalizePath(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    // Characters written bare in the result. The slash is left out on purpose of the comparison:
    // an escaped %2F is part of a name, and decoding it would split that name into two path
    // segments.
    auto unreserved = [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '@' || c == '!' ||
               c == '$' || c == '\'' || c == '(' || c == ')' || c == '*' || c == '+' || c == ',' ||
               c == ';' || c == '=' || c == ':';
    };
    std::string out;
    out.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        // A percent sign counts as an escape only with two hex digits after it; otherwise it is
        // data and becomes %25 below. Example: "/a%7eb%2fc d" turns into "/a~b%2Fc%20d". Running
        // the result through again changes nothing.
        if (c == '%' && i + 2 < path.size() && PmHexDigitValue(path[i + 1]) >= 0 && PmHexDigitValue(path[i + 2]) >= 0) {
            const unsigned char d = static_cast<unsigned char>(PmHexDigitValue(path[i + 1]) * 16 + PmHexDigitValue(path[i + 2]));
            if (unreserved(d)) {
                out += char(d);
            } else {
                out += '%';
                out += hex[d >> 4];
                out += hex[d & 15];
            }
            // Skips the two hex digits; the loop's own step takes the percent sign.
            i += 2;
        } else if (c == '/' || c == '?' || c == '&' || unreserved(c)) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string HttpResponse::header(const std::string& lowerName) const
{
    // A header that is absent and one with an empty value look the same to the caller.
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
}

Http::Http(const Account& account) : account_(account)
{
    // Must precede curl_easy_init. If that returns null, the constructor stays silent and perform
    // answers each request with an error.
    GlobalInit();
    curl_ = curl_easy_init();
}

Http::~Http()
{
    if (curl_)
        curl_easy_cleanup(curl_);
}

Error Http::CheckAddress(const std::string& url)
{
    Url u;
    if (!ParseUrl(url, u) || (u.scheme != "http" && u.scheme != "https"))
        return {Error::Refused, 0, PmText("A server address begins with https:// (the one given cannot be used).")};
    if (u.scheme == "http" && !IsLoopbackHost(u.host))
        return {Error::Refused, 0,
                PmText("The connection to %1 would not be encrypted, and the password would be readable on the way: "
                       "use an https:// address (plain http only to this computer).",
                       {u.host})};
    return {};
}

Error Http::send(const HttpRequest& request, HttpResponse& out)
{
    // Credentials typed into the address are dropped: the account's are the only ones sent.
    std::string url = ResolveUrl(request.url, request.url);
    // hop counts redirects followed so far. The loop ends by a return, and the repeat for Digest
    // can happen just once because it sets digest_.
    for (int hop = 0;; ++hop) {
        if (Error e = CheckAddress(url))
            return e;
        // The body callback appends, so without a fresh response the text of a redirect or a 401
        // would stand in front of the final answer.
        out = HttpResponse();
        if (Error e = perform(request, url, out))
            return e;
        out.url = url;
        if (out.status == 401 && !account_.user.empty() && !digest_ &&
            Lower(out.header("www-authenticate")).find("digest") != std::string::npos) {
            // Basic went first; the server wants Digest, whose challenge curl answers itself.
            digest_ = true;
            // Cancels the loop's increment: the repeat goes to the same address and must not use
            // up a redirect.
            --hop;
            continue;
        }
        // Reached when no other scheme is left to try: there is no user, Digest is already in use,
        // or the server did not offer it.
        if (out.status == 401)
            return {Error::AuthRefused, 401,
                    account_.user.empty() ? PmText("%1 asks for a user name and password.", {HostOf(url)})
                                          : PmText("%1 refused the user name or the password.", {HostOf(url)})};
        const bool redirect = out.status == 301 || out.status == 302 || out.status == 303 || out.status == 307 ||
                              out.status == 308;
        if (!redirect)
            return {};
        // Not following is a refusal of our own (status 0), not the server's answer.
        char* next = nullptr;
        // With following switched off, curl still works out the target as an absolute address. The
        // string belongs to the handle, so it is copied into target before the next transfer.
        curl_easy_getinfo(curl_, CURLINFO_REDIRECT_URL, &next);
        if (!next)
            return {Error::Refused, 0, PmText("%1 redirected without saying where to.", {HostOf(url)})};
        const std::string target = ResolveUrl(url, next);
        Url from, to;
        ParseUrl(url, from);
        if (!ParseUrl(target, to))
            return {Error::Refused, 0, PmText("%1 redirected to an address that cannot be used.", {HostOf(url)})};
        // Stricter than CheckAddress, which would accept plain http to this computer: once
        // encrypted, a request stays encrypted.
        if (from.scheme == "https" && to.scheme != "https")
            return {Error::Refused, 0,
                    PmText("%1 redirected to an address without encryption (%2): not followed.", {HostOf(url), to.host})};
        // The answer at hop 7 gives 7 + 1 = 8 and is refused if it redirects again, so one send
        // follows at most seven redirects.
        if (hop + 1 >= kMaxRedirects)
            return {Error::Refused, 0, PmText("%1 redirected too many times.", {HostOf(url)})};
        // The next round sends the same method and body, also after a 303, so a PROPFIND or PUT is
        // not turned into a GET.
        url = target;
    }
}

Error Http::perform(const HttpRequest& request, const std::string& url, HttpResponse& out)
{
    if (!curl_)
        return {Error::Refused, 0, PmText("The network library could not be started.")};
    CURL* c = curl_;
    char why[CURL_ERROR_SIZE] = {};
    // Zero or a negative number would not be a usable limit, so 30 seconds are taken. The value
    // bounds connecting and standing still, not the length of the whole transfer.
    const long timeout = account_.timeoutSeconds > 0 ? account_.timeoutSeconds : 30;
    HttpCallbacks::Sink sink{this, &out, std::chrono::seconds(timeout)};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Has to stay off: curl would otherwise go to the next address before send could check it.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its timeouts, which does not work well in a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);   // its trace would show the Authorization header
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, why);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_USERAGENT, "PM Tessary");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, timeout);
    // Despite its name this turns the progress callback on; without it the stall check would not
    // run.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &HttpCallbacks::progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &sink);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!account_.caFile.empty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, account_.caFile.c_str());
        curl_easy_setopt(c, CURLOPT_CAPATH, kSystemCaPath);
    }
    if (!account_.user.empty()) {
        // One scheme at a time. Basic goes out with the first request; with Digest curl waits for
        // the challenge and answers it within the same curl_easy_perform.
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, digest_ ? CURLAUTH_DIGEST : CURLAUTH_BASIC);
        curl_easy_setopt(c, CURLOPT_USERNAME, account_.user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, account_.password.c_str());
    }
    // A redirect to another host gets no credentials from curl itself; we follow by hand.
    curl_easy_setopt(c, CURLOPT_UNRESTRICTED_AUTH, 0L);
    // Options stay on the handle between requests, so each branch sets both the kind of transfer
    // and the method word. Here nullptr removes a word such as PROPFIND left by an earlier
    // request.
    if (request.method == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
    } else if (request.body.empty() && request.method != "PUT") {
        // A bodiless DELETE, for instance, runs as a GET transfer with the word replaced. PUT is
        // kept out of this branch so that an empty resource is still sent as a body of length
        // zero.
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // curl keeps this pointer without copying, so request must stay unchanged until the
        // transfer ends. The explicit size is needed because a body may contain zero bytes.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    curl_easy_setopt(c, CURLOPT_NOBODY, 0L);
    curl_slist* headers = nullptr;
    for (const std::string& h : request.headers)
        headers = curl_slist_append(headers, h.c_str());
    if (!request.contentType.empty())
        headers = curl_slist_append(headers, ("Content-Type: " + request.contentType).c_str());
    // A name with no value removes the header: curl would otherwise add "Expect: 100-continue" to
    // larger bodies and wait for a go-ahead that some servers do not send.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &HttpCallbacks::body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &HttpCallbacks::header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &sink);

    const CURLcode code = curl_easy_perform(c);
    // The handle outlives this call, while the list is freed below and the error buffer is on the
    // stack; both are detached first.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    curl_slist_free_all(headers);
    long status = 0;
    // Stays 0 when no answer arrived.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    out.status = int(status);

    const std::string host = HostOf(url);
    // The buffer holds the specific reason if curl wrote one; the general text for the code is the
    // fallback.
    const std::string detail = why[0] ? std::string(why) : std::string(curl_easy_strerror(code));
    switch (code) {
    case CURLE_OK:
        return {};
    case CURLE_WRITE_ERROR:
        if (sink.tooLarge)
            return malformed(url, PmText("the answer is larger than %1 MB", {std::to_string(kMaxBody >> 20)}));
        return {Error::Unreachable, 0, PmText("The answer from %1 could not be received: %2.", {host, detail})};
    // The progress callback's abort and curl's own connect timeout are the same event for the
    // person: the server took too long.
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_OPERATION_TIMEDOUT:
        return {Error::Timeout, 0,
                PmTextN(static_cast<unsigned long>(timeout), "%1 did not answer within %n seconds.",
                        "%1 did not answer within %n seconds.", {host})};
    case CURLE_PEER_FAILED_VERIFICATION:
        return certificateError(url, detail);
    // A problem with the certificate files on this computer, so no fingerprint of the server's
    // certificate is fetched.
    case CURLE_SSL_CACERT_BADFILE:
        return {Error::Certificate, 0, PmText("The trusted certificates could not be read to check %1: %2.", {host, detail})};
    case CURLE_COULDNT_RESOLVE_HOST:
        return {Error::Unreachable, 0, PmText("The server %1 is not known (is the address right, is the network up?).", {host})};
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_SSL_CONNECT_ERROR:
        return {Error::Unreachable, 0, PmText("%1 cannot be reached: %2.", {host, detail})};
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_WEIRD_SERVER_REPLY:
        return malformed(url, detail);
    default:
        return {Error::Unreachable, 0, PmText("The connection to %1 failed: %2.", {host, detail})};
    }
}

Error Http::certificateError(const std::string& url, const std::string& why)
{
    const std::string host = HostOf(url);
    std::string fingerprint;
    // A second connection that checks nothing and sends nothing (no request, no password),
    // only to show the person which certificate the server presented.
    if (CURL* probe = curl_easy_init()) {
        curl_easy_setopt(probe, CURLOPT_URL, url.c_str());
        curl_easy_setopt(probe, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(probe, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(probe, CURLOPT_CONNECT_ONLY, 1L);
        curl_easy_setopt(probe, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(probe, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(probe, CURLOPT_CERTINFO, 1L);
        curl_easy_setopt(probe, CURLOPT_CONNECTTIMEOUT, account_.timeoutSeconds > 0 ? account_.timeoutSeconds : 30L);
        if (curl_easy_perform(probe) == CURLE_OK) {
            curl_certinfo* info = nullptr;
            if (curl_easy_getinfo(probe, CURLINFO_CERTINFO, &info) == CURLE_OK && info && info->num_of_certs > 0) {
                // Entry 0 is the server's own certificate, the issuers follow it. Fields have the
                // form "Name:value"; the one named Cert holds the PEM text, which starts after
                // those five characters. The list belongs to probe and must be read before the
                // cleanup.
                for (curl_slist* field = info->certinfo[0]; field; field = field->next) {
                    std::string der;
                    if (std::string(field->data).rfind("Cert:", 0) == 0 && PemToDer(field->data + 5, der))
                        fingerprint = HexFingerprint(Sha256(der.data(), der.size()));
                }
            }
        }
        curl_easy_cleanup(probe);
    }
    std::string message = PmText("The certificate of %1 could not be verified (%2).", {host, why}) + " " +
                          (fingerprint.empty() ? PmText("Its fingerprint could not be read.")
                                               : PmText("Its SHA-256 fingerprint is %1.", {fingerprint}));
    return {Error::Certificate, 0, message};
}

Error Http::statusError(const HttpResponse& r, const std::string& what) const
{
    const std::string host = HostOf(r.url);
    const std::string code = std::to_string(r.status);
    // Lower-cased so the search for the quota condition ignores case. It is a plain text search,
    // so it works whatever namespace prefix the server uses and even if the body is not valid XML.
    const std::string body = Lower(r.body);
    switch (r.status) {
    case 404:
    case 410:
        return {Error::NotFound, r.status, PmText("%1 has no such collection or entry; could not %2 (HTTP %3).", {host, what, code})};
    case 412:
        return {Error::Precondition, r.status,
                PmText("The entry on %1 was changed meanwhile; could not %2 (HTTP %3).", {host, what, code})};
    case 507:
        return {Error::InsufficientStorage, r.status, PmText("%1 has no room left for this account; could not %2 (HTTP %3).", {host, what, code})};
    case 403:
        if (body.find("quota-not-exceeded") != std::string::npos)   // the precondition of RFC 4331
            return {Error::InsufficientStorage, r.status, PmText("%1 says the account's quota is used up; could not %2 (HTTP %3).", {host, what, code})};
        return {Error::Refused, r.status, PmText("%1 refused to %2 (HTTP %3).", {host, what, code})};
    default:
        return {Error::Refused, r.status, PmText("%1 could not %2 (HTTP %3).", {host, what, code})};
    }
}

Error Http::malformed(const std::string& url, const std::string& why) const
{
    // httpStatus is 0 even if the server answered with a success status, because the content is at
    // fault and not the status.
    return {Error::Malformed, 0, PmText("The answer from %1 cannot be read: %2.", {HostOf(url), why})};
}

}  // namespace dav
