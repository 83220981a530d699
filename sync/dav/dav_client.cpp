/*
 * Finds an account's address books or task lists over CardDAV and CalDAV, and lists, reads and
 * writes the entries of one such collection. Discovery serves a single search, while DavCollection
 * lives on and remembers whether its server takes the sync-collection report. Both send requests
 * through Http and read 207 answers with ParseMultistatus, and PathOf brings hrefs to one form
 * before they are compared or reported. A caller lists first to learn hrefs and etags, fetches
 * contents by href, and passes the etag back to update or remove. A true Error means failure.
 */
#include "sync/dav/dav_client.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>

#include "platform/pmlang.h"
#include "sync/dav/http.h"
#include "sync/dav/multistatus.h"

namespace dav {

namespace {

// Hrefs per multiget: large enough for few round trips, small enough for any server.
constexpr size_t kFetchBatch = 250;
// A sync-collection answer cut short (507 on the collection itself) is continued this often at most.
constexpr int kMaxSyncRounds = 1000;

const char* XmlHead() { return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"; }

// The body comes without its XML declaration, which is put in front here. An empty depth sends no
// Depth header.
HttpRequest Xml(const std::string& method, const std::string& url, const std::string& depth, const std::string& body)
{
    HttpRequest r;
    r.method = method;
    r.url = url;
    if (!depth.empty())
        r.headers.push_back("Depth: " + depth);
    r.body = XmlHead() + body;
    r.contentType = "application/xml; charset=utf-8";
    return r;
}

bool Success(int status) { return status >= 200 && status <= 299; }

// The path of a href or URL, in the form compared and reported.
std::string PathOf(const std::string& base, const std::string& href)
{
    // A relative href and the full URL of the same resource come out alike, which the comparisons
    // below depend on. What cannot be parsed after resolving is normalized as it stands.
    Url u;
    return ParseUrl(ResolveUrl(base, href), u) ? NormalizePath(u.path) : NormalizePath(href);
}

// Servers name a collection with or without its last slash, so both sides of a comparison pass
// through here: "/dav/book" becomes "/dav/book/", and an empty path becomes "/".
std::string WithSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// Percent escapes for a resource name in a path.
std::string EscapeSegment(const std::string& name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Works on bytes, so a UTF-8 letter becomes several escapes. A space (0x20) gives "%20", and a
    // slash gives "%2F", which keeps the name a single segment. The unsigned type matters to
    // isalnum and to the shift, as both would go wrong on a negative char.
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '@')
            out += char(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Trailing slashes are dropped first, or a collection's path would give an empty name:
// "/cal/My%20Tasks/" gives "My Tasks".
std::string LastSegment(const std::string& path)
{
    std::string p = path;
    while (!p.empty() && p.back() == '/')
        p.pop_back();
    const size_t slash = p.rfind('/');
    std::string s = slash == std::string::npos ? p : p.substr(slash + 1);
    // Shown to the person: the escapes decoded where they are plain ASCII.
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // An escape cut off at the end, such as "%4", is copied as plain text.
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            const int v = std::stoi(s.substr(i + 1, 2), nullptr, 16);
            // Control characters and bytes of 0x7F and above keep their escapes. Decoding happens
            // once: "%2541" gives "%41", because the loop steps past the digits it has used.
            if (v >= 0x20 && v < 0x7F) {
                out += char(v);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// vCard and iCalendar lines end in CR LF; read from XML, whose parsers turn every line end
// into LF, they get their CR back (one sent escaped as &#13; is still there).
std::string CrLfLines(const std::string& text)
{
    // "A\nB\r\n" becomes "A\r\nB\r\n". The reserve leaves room for one added CR in 32 bytes; more
    // than that only costs a reallocation.
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

// The names of the property that holds an entry's content and, below, of its namespace; requests
// and the reading of answers must use the same pair.
const char* MemberData(CollectionKind kind) { return kind == CollectionKind::AddressBook ? "address-data" : "calendar-data"; }
const char* MemberNs(CollectionKind kind) { return kind == CollectionKind::AddressBook ? kCardDav : kCalDav; }

// What a collection's own properties say about it.
struct Kinds {
    bool addressBook = false, calendar = false, todos = false;
};
Kinds KindsOf(const MultiResponse& r)
{
    Kinds k;
    if (const Property* type = r.find(kDav, "resourcetype")) {
        k.addressBook = type->has(kCardDav, "addressbook");
        k.calendar = type->has(kCalDav, "calendar");
    }
    if (const Property* comps = r.find(kCalDav, "supported-calendar-component-set")) {
        for (const XmlChild& c : comps->children)
            if (c.ns == kCalDav && c.name == "comp" && c.attribute("name") == "VTODO")
                k.todos = true;
    } else {
        // Without the property a calendar takes every kind of component.
        k.todos = k.calendar;
    }
    return k;
}

// A calendar counts only when it takes tasks, so one for events alone is never offered.
bool IsWanted(const Kinds& k, CollectionKind kind)
{
    return kind == CollectionKind::AddressBook ? k.addressBook : (k.calendar && k.todos);
}

std::string Origin(const std::string& url)
{
    Url u;
    return ParseUrl(url, u) ? u.origin() : url;
}

// For messages to the person; text that is no URL is shown whole.
std::string HostOf(const std::string& url)
{
    Url u;
    return ParseUrl(url, u) ? u.host : url;
}

// One search for collections. From each candidate address it goes to the collection itself, or
// over the principal to its home sets and their listings.
class Discovery {
public:
    Discovery(const Account& account, CollectionKind kind) : account_(account), kind_(kind), http_(account) {}

    Error run(std::vector<Collection>& out)
    {
        out.clear();
        std::string start;
        if (Error e = startUrl(start))
            return e;
        // Checked before the first request, so an address that is refused here is never contacted.
        if (Error e = Http::CheckAddress(start))
            return e;
        const std::string origin = Origin(start);
        const std::string wellKnown =
            origin + (kind_ == CollectionKind::AddressBook ? "/.well-known/carddav" : "/.well-known/caldav");
        // The address as given first (it may be the collection, the principal or the home
        // set itself), then the well-known address, then the server's root.
        std::vector<std::string> candidates;
        Url u;
        ParseUrl(start, u);
        // A start at the root is left out here because the root comes last anyway and would be
        // asked twice.
        if (u.path != "/")
            candidates.push_back(start);
        candidates.push_back(wellKnown);
        candidates.push_back(origin + "/");
        Error last;
        for (const std::string& candidate : candidates) {
            // Success ends the search even with nothing found: a home set the server named may
            // simply hold no collection of this kind.
            Error e = fromCandidate(candidate, out);
            if (!e)
                return {};
            // Only a failure of the address itself lets the next one be tried.
            if (e.kind != Error::NotFound && e.kind != Error::Refused && e.kind != Error::Malformed)
                return e;
            // The first failure that says more than "not found" is kept. A malformed answer from
            // the first candidate survives a NotFound from the second, while a NotFound gives way
            // to whatever follows it.
            if (!last || last.kind == Error::NotFound)
                last = e;
        }
        // A refusal of our own (an address not to be sent to) keeps its reason.
        if (last.kind == Error::NotFound || (last.kind == Error::Refused && last.httpStatus != 0))
            last = {Error::NotFound, last.httpStatus,
                    kind_ == CollectionKind::AddressBook
                        ? PmText("%1 offers no CardDAV address books for this user.", {u.host})
                        : PmText("%1 offers no CalDAV task lists for this user.", {u.host})};
        // An error is certain at this point: there are at least two candidates, and the loop gets
        // past one only when it failed.
        return last;
    }

private:
    const char* homeSet() const { return kind_ == CollectionKind::AddressBook ? "addressbook-home-set" : "calendar-home-set"; }
    const char* homeNs() const { return MemberNs(kind_); }

    Error startUrl(std::string& out) const
    {
        const std::string& s = account_.server;
        if (s.find("://") != std::string::npos) {
            out = s;
            return {};
        }
        std::string host = s;
        const size_t at = s.rfind('@');
        if (at != std::string::npos)
            host = s.substr(at + 1);
        while (!host.empty() && host.back() == '/')
            host.pop_back();
        // Tested after the trailing slashes are gone, so "host/" passes but "host/dav" is refused:
        // a path needs the full https form.
        if (host.empty() || host.find_first_of(" /\\") != std::string::npos)
            return {Error::Refused, 0, PmText("A server is given by its address (https://...) or as user@host.")};
        out = "https://" + host + "/";
        return {};
    }

    // The text in props must use the prefixes d, card and cal, which are declared here. Callers
    // resolve hrefs against finalUrl, the address the response carries, and not against the one
    // they asked for.
    Error propfind(const std::string& url, const std::string& depth, const std::string& props, Multistatus& ms,
                   std::string& finalUrl)
    {
        HttpResponse r;
        const std::string body = "<d:propfind xmlns:d=\"DAV:\" xmlns:card=\"urn:ietf:params:xml:ns:carddav\" "
                                 "xmlns:cal=\"urn:ietf:params:xml:ns:caldav\"><d:prop>" +
                                 props + "</d:prop></d:propfind>";
        if (Error e = http_.send(Xml("PROPFIND", url, depth, body), r))
            return e;
        // Even another success status is a failure here, since only a 207 carries the properties.
        if (r.status != 207)
            return http_.statusError(r, PmText("find the collections"));
        std::string why;
        if (!ParseMultistatus(r.body.data(), r.body.size(), ms, &why))
            return http_.malformed(r.url, why);
        finalUrl = r.url;
        return {};
    }

    // The response for the URL itself in a Depth 0 answer (servers may spell it differently).
    static const MultiResponse* Self(const Multistatus& ms, const std::string& url)
    {
        // Both sides get their last slash, so a server that adds or drops it still matches.
        const std::string path = WithSlash(PathOf(url, url));
        for (const MultiResponse& r : ms.responses)
            if (WithSlash(PathOf(url, r.href)) == path)
                return &r;
        // A single response can only be about the address asked for, whatever its href says. Among
        // several without a match there is no telling, and the answer is null.
        return ms.responses.size() == 1 ? &ms.responses[0] : nullptr;
    }

    std::string collectionProps() const
    {
        return "<d:resourcetype/><d:displayname/><cal:supported-calendar-component-set/>";
    }

    // One PROPFIND asks for everything that could settle the matter: the address's own type, its
    // home sets and its principal. NotFound lets run go on to the next candidate.
    Error fromCandidate(const std::string& url, std::vector<Collection>& out)
    {
        Multistatus ms;
        std::string at;
        const std::string props = "<d:current-user-principal/><card:addressbook-home-set/><cal:calendar-home-set/>" +
                                  collectionProps();
        if (Error e = propfind(url, "0", props, ms, at))
            return e;
        const MultiResponse* self = Self(ms, at);
        if (!self)
            return {Error::NotFound, 0, "no answer for the address itself"};
        // The address is itself a fitting collection, so it alone is the answer and its neighbours
        // are not looked up.
        if (IsWanted(KindsOf(*self), kind_)) {
            out.push_back(collectionOf(*self, at));
            return {};
        }
        std::vector<std::string> homes;
        if (const Property* home = self->find(homeNs(), homeSet()))
            homes = home->hrefs();
        // The principal is asked only when the address names no home set itself, which saves a
        // round trip.
        if (homes.empty()) {
            if (const Property* principal = self->find(kDav, "current-user-principal")) {
                for (const std::string& href : principal->hrefs()) {
                    const std::string principalUrl = ResolveUrl(at, href);
                    Multistatus pm;
                    std::string pat;
                    if (Error e = propfind(principalUrl, "0", "<card:addressbook-home-set/><cal:calendar-home-set/>", pm, pat))
                        return e;
                    if (const MultiResponse* p = Self(pm, pat))
                        if (const Property* home = p->find(homeNs(), homeSet()))
                            for (const std::string& h : home->hrefs())
                                homes.push_back(ResolveUrl(pat, h));
                }
            }
        } else {
            // These came from the candidate's own answer and are resolved against its address.
            for (std::string& h : homes)
                h = ResolveUrl(at, h);
        }
        // No principal and no home set: the address may be a home set itself.
        const bool guessed = homes.empty();
        if (guessed)
            homes.push_back(at);
        for (const std::string& home : homes) {
            Multistatus listing;
            std::string hat;
            // Depth 1 gives the home set and its direct children, each with the properties KindsOf
            // reads.
            Error e = propfind(home, "1", collectionProps(), listing, hat);
            // When the home set was only a guess, a failure just means the guess was wrong, so it
            // becomes NotFound and the search goes on. A home set named by the server reports its
            // own error.
            if (e && guessed)
                return {Error::NotFound, e.httpStatus, "no principal or home set found"};
            if (e)
                return e;
            const std::string homePath = WithSlash(PathOf(hat, hat));
            for (const MultiResponse& r : listing.responses) {
                // The listing includes the home set itself, which is not one of its own
                // collections.
                if (WithSlash(PathOf(hat, r.href)) == homePath || !IsWanted(KindsOf(r), kind_))
                    continue;
                out.push_back(collectionOf(r, hat));
            }
        }
        // The same holds for a guess that lists nothing fitting; a named home set may be empty.
        if (guessed && out.empty())
            return {Error::NotFound, 0, "no principal or home set found"};
        return {};
    }

    Collection collectionOf(const MultiResponse& r, const std::string& base) const
    {
        Collection c;
        // Put together from origin and path, always with a last slash, the form DavCollection
        // brings its own address to.
        c.url = Origin(ResolveUrl(base, r.href)) + WithSlash(PathOf(base, r.href));
        c.kind = kind_;
        if (const Property* name = r.find(kDav, "displayname"))
            c.displayName = Trimmed(name->text);
        // A missing or blank display name falls back on the path: "/dav/tasks/" is shown as
        // "tasks".
        if (c.displayName.empty())
            c.displayName = LastSegment(PathOf(base, r.href));
        return c;
    }

    Account account_;
    CollectionKind kind_;
    Http http_;
};

// The client of one collection. Its address is fixed at construction; what changes between calls
// is the knowledge about sync-collection and the last error body.
class DavCollection : public CollectionClient {
public:
    DavCollection(const Account& account, const std::string& url, CollectionKind kind)
        : http_(account), kind_(kind)
    {
        Url u;
        if (ParseUrl(url, u)) {
            origin_ = u.origin();
            // The slash is needed twice: create appends a name straight to path_, and IsMember
            // compares with it.
            path_ = WithSlash(NormalizePath(u.path));
        }
        url_ = origin_ + path_;
    }

    // A failed listing is handed back empty, so that no partial list or token can be stored along
    // with an error.
    Error list(const std::string& syncToken, Listing& out) override
    {
        Error e = listing(syncToken, out);
        if (e)
            out = Listing();
        return e;
    }

    // 600 hrefs go as requests of 250, 250 and 100. The result follows the server's order and may
    // be shorter than the request, so callers match by href and not by position. A batch that
    // fails discards those before it.
    Error fetch(const std::vector<std::string>& hrefs, std::vector<Resource>& out) override
    {
        out.clear();
        const char* ns = MemberNs(kind_);
        const std::string report = kind_ == CollectionKind::AddressBook ? "addressbook-multiget" : "calendar-multiget";
        for (size_t begin = 0; begin < hrefs.size(); begin += kFetchBatch) {
            // The prefix m is bound to the namespace of the kind, so one body serves both reports.
            std::string body = "<m:" + report + " xmlns:d=\"DAV:\" xmlns:m=\"" + ns +
                               "\"><d:prop><d:getetag/><m:" + MemberData(kind_) + "/></d:prop>";
            std::set<std::string> asked;
            for (size_t i = begin; i < std::min(hrefs.size(), begin + kFetchBatch); ++i) {
                body += "<d:href>" + XmlEscape(hrefs[i]) + "</d:href>";
                // Kept in the compared form, since the server may spell an href differently from
                // the request.
                asked.insert(PathOf(url_, hrefs[i]));
            }
            body += "</m:" + report + ">";
            Multistatus ms;
            if (Error e = report207(Xml("REPORT", url_, "1", body), PmText("read the entries"), ms)) {
                out.clear();
                return e;
            }
            for (const MultiResponse& r : ms.responses) {
                const std::string path = PathOf(url_, r.href);
                const Property* data = r.find(ns, MemberData(kind_));
                const Property* etag = r.find(kDav, "getetag");
                // Only what was asked for, and only what the server still has.
                if (!asked.count(path) || !data || (r.status && !Success(r.status)))
                    continue;
                // The href is the normalized path. Without an etag the entry can be read but not
                // written, as update and remove refuse an empty one.
                out.push_back({path, etag ? Trimmed(etag->text) : std::string(), CrLfLines(data->text)});
            }
        }
        return {};
    }

    Error create(const std::string& name, const std::string& bytes, Resource& out) override
    {
        out = Resource();
        // EscapeSegment leaves dots alone, so "." and ".." would name the collection itself or its
        // parent.
        if (name.empty() || name == "." || name == "..")
            return {Error::Refused, 0, PmText("An entry needs a name on the server.")};
        const std::string path = path_ + EscapeSegment(name);
        HttpRequest put = Put(origin_ + path, bytes);
        // The server takes the PUT only when nothing has this name yet, so create cannot overwrite
        // an entry.
        put.headers.push_back("If-None-Match: *");
        HttpResponse r;
        if (Error e = http_.send(put, r))
            return e;
        if (!Success(r.status))
            return http_.statusError(r, PmText("add the entry"));
        // The same form that list and fetch report, so the caller can match the new entry against
        // later listings.
        out.href = NormalizePath(path);
        out.etag = StrongEtag(r);
        return {};
    }

    // On success newEtag can still be empty, when the server gave no strong etag; the entry must
    // then be fetched again before its next change.
    Error update(const std::string& href, const std::string& etag, const std::string& bytes, std::string& newEtag) override
    {
        newEtag.clear();
        if (etag.empty())
            return NoVersion(href);
        HttpRequest put = Put(memberUrl(href), bytes);
        // The write goes through only if the server still holds the version the caller knows.
        // Otherwise it fails and the other change survives.
        put.headers.push_back("If-Match: " + etag);
        HttpResponse r;
        if (Error e = http_.send(put, r))
            return e;
        if (!Success(r.status))
            return http_.statusError(r, PmText("change the entry"));
        newEtag = StrongEtag(r);
        return {};
    }

    Error remove(const std::string& href, const std::string& etag) override
    {
        HttpRequest del;
        del.method = "DELETE";
        del.url = memberUrl(href);
        // Returns before anything is sent; an unconditional DELETE could remove a version the
        // caller has never seen.
        if (etag.empty())
            return NoVersion(href);
        del.headers.push_back("If-Match: " + etag);
        HttpResponse r;
        if (Error e = http_.send(del, r))
            return e;
        // An entry already gone is what the caller wanted, so 404 and 410 count as success and a
        // repeated delete does no harm.
        if (Success(r.status) || r.status == 404 || r.status == 410)
            return {};
        return http_.statusError(r, PmText("delete the entry"));
    }

    long requestCount() const override { return http_.requests(); }

private:
    Error listing(const std::string& syncToken, Listing& out)
    {
        out = Listing();
        if (syncCollection_) {
            bool tokenRefused = false;
            Error e = syncList(syncToken, out, tokenRefused);
            // Starts over from nothing, which yields a full listing. One retry is enough: with an
            // empty token syncList never sets tokenRefused.
            if (tokenRefused) {
                out = Listing();
                e = syncList("", out, tokenRefused);
            }
            // Success leaves here too; only an answer that rules the report out goes on to the
            // plain listing.
            if (!NoSyncCollection(e))
                return e;
            // No sync-collection here: the etags of every member, from now on.
            syncCollection_ = false;
            out = Listing();
        }
        return etagList(out);
    }

    // The answers of a server that does not take the sync-collection report (or not for this
    // collection); a server error or a refusal of our own is no such answer.
    static bool NoSyncCollection(const Error& e)
    {
        switch (e.httpStatus) {
        case 400: case 403: case 405: case 409: case 415: case 422: case 501:
            // The kind must agree with the status. An error of another kind is passed to the
            // caller, and the report is tried again next time.
            return e.kind == Error::Refused;
        default:
            return false;
        }
    }

    // Without an etag a write could undo a change made on the server meanwhile: the caller
    // fetches the entry and merges, as after a 412.
    Error NoVersion(const std::string& href) const
    {
        // Status 0 shows that the refusal was made here and not by the server.
        return {Error::Precondition, 0, PmText("The entry %1 on %2 has no known version to change.", {href, HostOf(url_)})};
    }

    // The etag of a write's answer; a weak one says the server changed what it stored, so it
    // is no etag to write against.
    static std::string StrongEtag(const HttpResponse& r)
    {
        const std::string etag = Trimmed(r.header("etag"));
        // A prefix test: W/"5" gives an empty string, while "5" is kept with its quotes, which
        // If-Match needs.
        return etag.rfind("W/", 0) == 0 ? std::string() : etag;
    }

    HttpRequest Put(const std::string& url, const std::string& bytes) const
    {
        HttpRequest r;
        r.method = "PUT";
        r.url = url;
        r.body = bytes;
        r.contentType = kind_ == CollectionKind::AddressBook ? "text/vcard; charset=utf-8" : "text/calendar; charset=utf-8";
        return r;
    }

    // Always on the collection's own server, whatever host a href might name.
    std::string memberUrl(const std::string& href) const { return origin_ + PathOf(url_, href); }

    // Sends a request that must be answered by 207 and parses the answer. The parameter what
    // completes the error message.
    Error report207(const HttpRequest& request, const std::string& what, Multistatus& ms)
    {
        HttpResponse r;
        if (Error e = http_.send(request, r))
            return e;
        if (r.status != 207) {
            // The Error does not carry the body, but syncList needs it to tell a refused token
            // from other 403 and 409 answers.
            lastErrorBody_ = r.body;
            return http_.statusError(r, what);
        }
        std::string why;
        if (!ParseMultistatus(r.body.data(), r.body.size(), ms, &why))
            return http_.malformed(r.url, why);
        return {};
    }

    // Tests only against the collection's own path, in both spellings: with path_ "/dav/book/",
    // neither "/dav/book/" nor "/dav/book" is a member.
    bool IsMember(const std::string& path) const { return path != path_ && WithSlash(path) != path_; }

    // tokenRefused: the server refused the token (and nothing else) as no longer valid.
    Error syncList(const std::string& token, Listing& out, bool& tokenRefused)
    {
        tokenRefused = false;
        std::string current = token;
        // Each member's last word in this listing: its etag, or none when it was removed.
        std::vector<std::string> order;
        // A member may appear in several rounds. One with an etag in the first and a 404 in the
        // second ends up as removed only, and order keeps the place where it first appeared.
        std::map<std::string, std::optional<std::string>> last;
        for (int round = 0; round < kMaxSyncRounds; ++round) {
            // An empty token element asks for the full state; a token asks for what changed since
            // it was given. Level 1 keeps to direct members.
            const std::string body = "<d:sync-collection xmlns:d=\"DAV:\">" +
                                     (current.empty() ? std::string("<d:sync-token/>")
                                                      : "<d:sync-token>" + XmlEscape(current) + "</d:sync-token>") +
                                     "<d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop></d:sync-collection>";
            Multistatus ms;
            if (Error e = report207(Xml("REPORT", url_, "0", body), PmText("list the changes"), ms)) {
                if ((e.httpStatus == 403 || e.httpStatus == 409) && !current.empty()) {
                    bool refused = false;
                    for (const auto& [ns, name] : ParseErrorBody(lastErrorBody_.data(), lastErrorBody_.size()))
                        refused = refused || (ns == kDav && name == "valid-sync-token");
                    // Only a refusal of the token the caller passed in lets listing start over. A
                    // refusal of one handed out during this listing is the server contradicting
                    // itself.
                    if (refused && current != token)
                        return http_.malformed(url_, "the server refused the sync token it had just given");
                    tokenRefused = refused;
                }
                return e;
            }
            // Without a token neither the next round nor the next listing would know where to go
            // on.
            if (ms.syncToken.empty())
                return http_.malformed(url_, "the list of changes has no sync token");
            bool truncated = false;
            for (const MultiResponse& r : ms.responses) {
                const std::string path = PathOf(url_, r.href);
                if (!IsMember(path)) {
                    // The collection's own response is no entry; all it can tell here is that the
                    // list was cut short.
                    truncated = truncated || r.status == 507;
                    continue;
                }
                const Property* etag = r.find(kDav, "getetag");
                // Stays empty for a removal. An etag with no status or a 2xx one means the member
                // exists, and 404 or 410 means it is gone.
                std::optional<std::string> now;
                if (etag && (!r.status || Success(r.status)))
                    now = Trimmed(etag->text);
                else if (r.status != 404 && r.status != 410)
                    continue;   // neither a change nor a removal: nothing to act on
                // emplace leaves an existing value alone, so a later word on the same path has to
                // be assigned.
                auto [it, fresh] = last.emplace(path, now);
                if (fresh)
                    order.push_back(path);
                else
                    it->second = now;
            }
            // The next round continues from where this answer stopped, not from the caller's
            // token.
            current = ms.syncToken;
            if (!truncated)
                break;
        }
        out.syncToken = current;
        // Tells the caller to read the list as a state and not as differences from an earlier one.
        out.complete = token.empty();
        for (const std::string& path : order) {
            const std::optional<std::string>& etag = last[path];
            // The content stays empty, as the report asks for etags only; fetch brings the bytes.
            if (etag)
                out.changed.push_back({path, *etag, {}});
            else if (!out.complete)   // a first listing removes nothing
                out.removed.push_back(path);
        }
        return {};
    }

    // The listing for servers without the report. It gives no token and no removals, so the caller
    // finds deleted entries by their absence.
    Error etagList(Listing& out)
    {
        Multistatus ms;
        HttpResponse r;
        const std::string body =
            "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:resourcetype/><d:getetag/></d:prop></d:propfind>";
        if (Error e = report207(Xml("PROPFIND", url_, "1", body), PmText("list the entries"), ms))
            return e;
        for (const MultiResponse& m : ms.responses) {
            const std::string path = PathOf(url_, m.href);
            const Property* type = m.find(kDav, "resourcetype");
            const Property* etag = m.find(kDav, "getetag");
            // Skips the collection itself, nested collections, and members without an etag, whose
            // changes could not be noticed.
            if (!IsMember(path) || (type && type->has(kDav, "collection")) || !etag)
                continue;
            out.changed.push_back({path, Trimmed(etag->text), {}});
        }
        out.complete = true;
        return {};
    }

    Http http_;
    CollectionKind kind_;
    // origin_ is scheme and host without a path, path_ ends in a slash, and url_ is the two
    // joined. They are set once in the constructor.
    std::string origin_, path_, url_;
    bool syncCollection_ = true;   // until the server shows it has none
    // The body of the latest answer to report207 that was not a 207.
    std::string lastErrorBody_;
};

}  // namespace

// Each call searches afresh with its own connection state; nothing is remembered between calls.
Error Discover(const Account& account, CollectionKind kind, std::vector<Collection>& out)
{
    return Discovery(account, kind).run(out);
}

// The address may lack its last slash, since the constructor adds it. The caller owns the client.
std::unique_ptr<CollectionClient> OpenCollection(const Account& account, const std::string& collectionUrl, CollectionKind kind)
{
    return std::make_unique<DavCollection>(account, collectionUrl, kind);
}

}  // namespace dav
