// WebDAV's XML: the multistatus answers read through libxml2 (element names by namespace
// URI, never by prefix; no DTD, no entities, no network), and request bodies written with
// their text escaped.
#pragma once

#include <string>
#include <vector>

namespace dav {

inline constexpr const char* kDav = "DAV:";
inline constexpr const char* kCardDav = "urn:ietf:params:xml:ns:carddav";
inline constexpr const char* kCalDav = "urn:ietf:params:xml:ns:caldav";

// An element directly inside a property: <d:href>, <c:comp name="VTODO"/>, <d:collection/>.
struct XmlChild {
    std::string ns, name, text;
    std::vector<std::pair<std::string, std::string>> attributes;   // unqualified names
    std::string attribute(const std::string& name) const;
};

struct Property {
    std::string ns, name;
    std::string text;                 // its own text (the etag, the vCard)
    std::vector<XmlChild> children;
    bool has(const char* ns, const char* name) const;
    std::vector<std::string> hrefs() const;   // the texts of its DAV:href children
};

struct PropStat {
    int status = 0;                   // 0 when the status line could not be read
    std::vector<Property> properties;
};

struct MultiResponse {
    std::string href;                 // as sent (percent escapes and all)
    int status = 0;                   // the response's own status (a removed member), else 0
    std::vector<PropStat> propstats;
    // The property from a propstat with a 2xx status, or nullptr.
    const Property* find(const char* ns, const char* name) const;
};

struct Multistatus {
    std::vector<MultiResponse> responses;
    std::string syncToken;            // the sync-token beside the responses, if any
};

// Reads a multistatus answer. False with *why set when the bytes are not XML, have a DTD, are
// not a DAV: multistatus, or a response lacks its href.
bool ParseMultistatus(const char* data, size_t size, Multistatus& out, std::string* why);
// The names (namespace URI and local name) of the conditions in a DAV: error body
// (<d:error><d:valid-sync-token/></d:error>); empty when the body is none.
std::vector<std::pair<std::string, std::string>> ParseErrorBody(const char* data, size_t size);
// The number in an HTTP status line ("HTTP/1.1 404 Not Found"), or 0.
int ParseStatusLine(const std::string& line);

// The text without the blanks (space, tab, line ends) around it.
std::string Trimmed(const std::string& text);

// Text for an XML element's content or an attribute's value: & < > " ' escaped, and the
// characters XML 1.0 cannot hold at all (controls but tab and line ends) left out.
std::string XmlEscape(const std::string& text);

}  // namespace dav
