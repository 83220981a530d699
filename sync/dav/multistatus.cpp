/*
 * Reads WebDAV answers with libxml2 and copies what they hold into plain structures, and escapes
 * text for requests. ParseMultistatus and ParseErrorBody both get their tree from Read, which
 * refuses document types and excessive depth, then walk it and free it, so no result points into
 * libxml2's memory. Elements are recognised by namespace and local name, which makes the prefixes
 * a server chooses irrelevant.
 */
#include "sync/dav/multistatus.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <mutex>

#include "platform/pmlang.h"

namespace dav {

namespace {

// An answer needs no more depth than multistatus/response/propstat/prop/property/child;
// a deeper one is nonsense and is refused before it can exhaust anything.
constexpr int kMaxDepth = 64;

void InitLibxml()
{
    // The parser's global setup has to be finished before several threads parse, and call_once
    // makes later callers wait for it.
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

bool Is(const xmlNode* n, const char* ns, const char* name)
{
    // Accepts null, so callers can pass a root or sibling unchecked. An element without a
    // namespace matches nothing.
    return n && n->type == XML_ELEMENT_NODE && n->ns && n->ns->href &&
           std::strcmp(reinterpret_cast<const char*>(n->ns->href), ns) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

std::string NsOf(const xmlNode* n)
{
    return n->ns && n->ns->href ? reinterpret_cast<const char*>(n->ns->href) : "";
}

std::string NameOf(const xmlNode* n) { return reinterpret_cast<const char*>(n->name); }

// The text and CDATA directly inside the element; entity references are never followed.
std::string TextOf(const xmlNode* n)
{
    // Text inside child elements is left out: for an element holding "a", a child with "c", then
    // "d", the result is "ad".
    std::string out;
    for (const xmlNode* c = n->children; c; c = c->next)
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
            out += reinterpret_cast<const char*>(c->content);
    return out;
}

int Depth(const xmlNode* n, int depth)
{
    // Ends the recursion itself at level 65, so a hostile depth cannot use up the stack here; the
    // value returned is already enough for Read to refuse the document.
    if (depth > kMaxDepth)
        return depth;
    int most = depth;
    for (const xmlNode* c = n->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            most = std::max(most, Depth(c, depth + 1));
    return most;
}

void Silent(void*, const char*, ...) {}

// A document type is refused where the parser meets it, before any of its declarations
// (entities above all) is read.
void RefuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    // libxml2 passes the parser context as the callback's user data by default. Its _private field
    // points to the flag in Read, which is how the reason gets back there.
    auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
    *static_cast<bool*>(ctxt->_private) = true;
    xmlStopParser(ctxt);
}

// The document, or nullptr: parsed without the network, without entity substitution, and
// refused when it brings a document type. Large text is allowed (a contact's photo can
// pass libxml2's 10 MB limit for one text); the answer's size is bounded by the caller.
xmlDoc* Read(const char* data, size_t size, std::string* why)
{
    InitLibxml();
    // What is wrong is told through *why; libxml2's own reports (some come despite
    // XML_PARSE_NOERROR) would land on the program's standard error. Per thread.
    xmlSetGenericErrorFunc(nullptr, &Silent);
    // libxml2 takes the length as an int, so a larger size would be cut or turn negative in the
    // cast below.
    if (size > size_t(INT32_MAX)) {
        if (why) *why = PmText("the answer is too large");
        return nullptr;
    }
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        if (why) *why = PmText("out of memory");
        return nullptr;
    }
    bool documentType = false;
    // Both lines must come before parsing starts. The flag is a local of this function and
    // outlives the context, which is freed further down.
    ctxt->_private = &documentType;
    ctxt->sax->internalSubset = &RefuseDocumentType;
    xmlDoc* doc = xmlCtxtReadMemory(ctxt, data, int(size), "answer.xml", nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    // Copied now because the message belongs to the context and is gone once that is freed. It is
    // used only if no document results.
    std::string error;
    if (const xmlError* e = xmlCtxtGetLastError(ctxt); e && e->message)
        error = Trimmed(e->message);
    xmlFreeParserCtxt(ctxt);
    // The subsets are checked as well as the flag, so a document type is refused by whichever
    // trace it leaves. Setting doc to nullptr sends this case through the same report as a parse
    // failure.
    if (doc && (documentType || doc->intSubset || doc->extSubset)) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    if (!doc) {
        // The document type is named first: stopping the parser can leave an error of its own,
        // which would hide the real reason.
        if (why)
            *why = documentType    ? PmText("the answer declares a document type")
                   : error.empty() ? PmText("not XML")
                                   : PmText("not XML (%1)", {error});
        return nullptr;
    }
    const xmlNode* root = xmlDocGetRootElement(doc);
    if (!root || Depth(root, 0) > kMaxDepth) {
        if (why) *why = root ? PmText("the answer is nested too deeply") : PmText("the answer is empty");
        xmlFreeDoc(doc);
        return nullptr;
    }
    // The caller owns the document and must release it with xmlFreeDoc.
    return doc;
}

Property ReadProperty(const xmlNode* n)
{
    // Copies the property, its direct child elements and their attributes; anything nested deeper
    // is dropped. That suffices for a calendar's component set, where a child "comp" carries the
    // attribute name="VTODO".
    Property p;
    p.ns = NsOf(n);
    p.name = NameOf(n);
    p.text = TextOf(n);
    for (const xmlNode* c = n->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        XmlChild child{NsOf(c), NameOf(c), TextOf(c), {}};
        for (const xmlAttr* a = c->properties; a; a = a->next) {
            std::string value;
            // An attribute's value is a list of nodes in libxml2; the text pieces are joined,
            // other kinds are skipped.
            for (const xmlNode* t = a->children; t; t = t->next)
                if (t->type == XML_TEXT_NODE && t->content)
                    value += reinterpret_cast<const char*>(t->content);
            child.attributes.emplace_back(reinterpret_cast<const char*>(a->name), value);
        }
        p.children.push_back(std::move(child));
    }
    return p;
}

}  // namespace

std::string Trimmed(const std::string& s)
{
    const char* space = " \t\r\n";
    // For " ab\n" the first kept index is 1 and the last is 2, giving a length of 2 - 1 + 1 = 2.
    // Text of nothing but white space returns early, so the second search is sure to find
    // something.
    const size_t b = s.find_first_not_of(space);
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(space) - b + 1);
}

std::string XmlChild::attribute(const std::string& want) const
{
    // The first match wins. A missing attribute and an empty one both give an empty string.
    for (const auto& [name, value] : attributes)
        if (name == want)
            return value;
    return {};
}

bool Property::has(const char* wantNs, const char* wantName) const
{
    for (const XmlChild& c : children)
        if (c.ns == wantNs && c.name == wantName)
            return true;
    return false;
}

std::vector<std::string> Property::hrefs() const
{
    // The paths come back as the server wrote them apart from surrounding white space: not
    // resolved against an address and not normalised. Blank ones are skipped.
    std::vector<std::string> out;
    for (const XmlChild& c : children)
        if (c.ns == kDav && c.name == "href" && !Trimmed(c.text).empty())
            out.push_back(Trimmed(c.text));
    return out;
}

const Property* MultiResponse::find(const char* wantNs, const char* wantName) const
{
    for (const PropStat& ps : propstats) {
        // A server lists properties it does not have under a status such as 404, with no value;
        // returning those would make them look present but empty. A propstat without a readable
        // status has 0 and is skipped too. The pointer returned stays valid only as long as this
        // response's lists are not changed.
        if (ps.status < 200 || ps.status > 299)
            continue;
        for (const Property& p : ps.properties)
            if (p.ns == wantNs && p.name == wantName)
                return &p;
    }
    return nullptr;
}

int ParseStatusLine(const std::string& line)
{
    // In "HTTP/1.1 404 Not Found" the space is at index 8 and the digits at 9 to 11. The reason
    // may be missing, but a fourth digit is refused, and whatever does not fit gives 0.
    const std::string s = Trimmed(line);
    if (s.rfind("HTTP/", 0) != 0)
        return 0;
    const size_t sp = s.find(' ');
    if (sp == std::string::npos || sp + 4 > s.size())
        return 0;
    int value = 0;
    for (size_t i = sp + 1; i < sp + 4; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return 0;
        value = value * 10 + (s[i] - '0');
    }
    if (sp + 4 < s.size() && s[sp + 4] != ' ')
        return 0;
    return value >= 100 ? value : 0;
}

bool ParseMultistatus(const char* data, size_t size, Multistatus& out, std::string* why)
{
    out = Multistatus();
    xmlDoc* doc = Read(data, size, why);
    if (!doc)
        return false;
    const xmlNode* root = xmlDocGetRootElement(doc);
    bool ok = Is(root, kDav, "multistatus");
    if (!ok && why)
        *why = PmText("the answer is no WebDAV multistatus");
    // Elements other than sync-token and response are skipped, so additions by a server do no
    // harm. If the root was wrong, the loop does not start.
    for (const xmlNode* r = ok ? root->children : nullptr; r && ok; r = r->next) {
        if (Is(r, kDav, "sync-token")) {
            out.syncToken = Trimmed(TextOf(r));
            continue;
        }
        if (!Is(r, kDav, "response"))
            continue;
        MultiResponse response;
        bool haveHref = false;
        for (const xmlNode* c = r->children; c; c = c->next) {
            // The first href with text names the entry; a blank one leaves haveHref false, so a
            // later one can still fill it.
            if (Is(c, kDav, "href") && !haveHref) {
                response.href = Trimmed(TextOf(c));
                haveHref = !response.href.empty();
            } else if (Is(c, kDav, "status")) {
                // A status directly under the response concerns the entry as a whole, for example
                // 404 for one removed since the last sync; those inside a propstat concern its
                // properties.
                response.status = ParseStatusLine(TextOf(c));
            } else if (Is(c, kDav, "propstat")) {
                PropStat ps;
                // Status and prop are picked up in either order.
                for (const xmlNode* p = c->children; p; p = p->next) {
                    if (Is(p, kDav, "status"))
                        ps.status = ParseStatusLine(TextOf(p));
                    else if (Is(p, kDav, "prop"))
                        for (const xmlNode* q = p->children; q; q = q->next)
                            if (q->type == XML_ELEMENT_NODE)
                                ps.properties.push_back(ReadProperty(q));
                }
                response.propstats.push_back(std::move(ps));
            }
        }
        // One nameless response rejects the whole answer, since dropping it quietly would let an
        // incomplete list pass for a complete one.
        if (!haveHref) {
            ok = false;
            if (why)
                *why = PmText("a response names no entry");
            break;
        }
        out.responses.push_back(std::move(response));
    }
    // Both outcomes arrive here, so the tree is freed once; the entries gathered before a failure
    // are then thrown away.
    xmlFreeDoc(doc);
    if (!ok)
        out = Multistatus();
    return ok;
}

std::vector<std::pair<std::string, std::string>> ParseErrorBody(const char* data, size_t size)
{
    // Gives the namespace and name of each condition inside an error element, such as
    // valid-sync-token. A body that is empty, not XML or something else gives an empty list,
    // because many servers send plain text or HTML with an error.
    std::vector<std::pair<std::string, std::string>> out;
    if (size == 0)
        return out;
    xmlDoc* doc = Read(data, size, nullptr);
    if (!doc)
        return out;
    const xmlNode* root = xmlDocGetRootElement(doc);
    if (Is(root, kDav, "error"))
        for (const xmlNode* c = root->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                out.emplace_back(NsOf(c), NameOf(c));
    xmlFreeDoc(doc);
    return out;
}

std::string XmlEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Unsigned, so that the bytes of UTF-8 characters, 0x80 and up, pass the test below and
        // are kept. Control characters other than tab and line breaks are dropped: XML 1.0 cannot
        // carry them even when escaped.
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                out += ch;
        }
    }
    return out;
}

}  // namespace dav
