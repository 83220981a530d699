// The pieces under the protocol: multistatus reading, escaping, addresses, fingerprints.
#include <gtest/gtest.h>

#include "sync/dav/digest.h"
#include "sync/dav/http.h"
#include "sync/dav/multistatus.h"

namespace {

using namespace dav;

// The same response is written with different prefixes, and the result must depend only on the
// namespace a prefix is bound to. The last two cases have a getetag element that must not count:
// one is in another namespace, the other in a propstat whose status is 404.
TEST(DavXml, ElementsAreKnownByNamespaceNotPrefix)
{
    struct Case {
        const char* name;
        std::string xml;
        std::string href, etag;   // empty etag: none found
    } cases[] = {
        {"usual prefixes",
         R"(<d:multistatus xmlns:d="DAV:"><d:response><d:href>/a</d:href><d:propstat><d:prop><d:getetag>"1"</d:getetag></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>)",
         "/a", "\"1\""},
        {"default namespace",
         R"(<multistatus xmlns="DAV:"><response><href>/a</href><propstat><prop><getetag>"1"</getetag></prop><status>HTTP/1.1 200 OK</status></propstat></response></multistatus>)",
         "/a", "\"1\""},
        {"other prefix, CDATA and entities",
         R"(<x:multistatus xmlns:x="DAV:"><x:response><x:href>/a&amp;b</x:href><x:propstat><x:prop><x:getetag><![CDATA["1"]]></x:getetag></x:prop><x:status>HTTP/1.1 200 OK</x:status></x:propstat></x:response></x:multistatus>)",
         "/a&b", "\"1\""},
        {"a d: prefix of another namespace is not DAV:",
         R"(<D:multistatus xmlns:D="DAV:" xmlns:d="urn:other"><D:response><D:href>/a</D:href><D:propstat><D:prop><d:getetag>"1"</d:getetag></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response></D:multistatus>)",
         "/a", ""},
        {"an etag in a 404 propstat is none",
         R"(<d:multistatus xmlns:d="DAV:"><d:response><d:href>/a</d:href><d:propstat><d:prop><d:getetag>"1"</d:getetag></d:prop><d:status>HTTP/1.1 404 Not Found</d:status></d:propstat></d:response></d:multistatus>)",
         "/a", ""},
    };
    for (const Case& c : cases) {
        Multistatus ms;
        std::string why;
        // These two are ASSERTs because the lines below index responses[0], which must exist.
        ASSERT_TRUE(ParseMultistatus(c.xml.data(), c.xml.size(), ms, &why)) << c.name << ": " << why;
        ASSERT_EQ(ms.responses.size(), 1u) << c.name;
        EXPECT_EQ(ms.responses[0].href, c.href) << c.name;
        const Property* etag = ms.responses[0].find(kDav, "getetag");
        // find() answers null for a property that is absent, and that is mapped to "" to match the
        // table. A property found with empty text would therefore pass as none too.
        EXPECT_EQ(etag ? etag->text : "", c.etag) << c.name;
    }
}

// Covers what a collection listing carries beyond etags: nested property values, a response with a
// status of its own, the sync token, and the separate parser for error bodies.
TEST(DavXml, CollectionPropertiesAndErrorBodies)
{
    // The XML declaration directly follows the opening parenthesis because XML allows nothing
    // before it, not even a newline.
    const std::string xml = R"(<?xml version="1.0"?>
<d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav">
 <d:response><d:href>/u/tasks/</d:href><d:propstat><d:prop>
  <d:resourcetype><d:collection/><c:calendar/></d:resourcetype>
  <c:supported-calendar-component-set><c:comp name="VEVENT"/><c:comp name="VTODO"/></c:supported-calendar-component-set>
  <d:current-user-principal><d:href> /u/ </d:href></d:current-user-principal>
 </d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
 <d:response><d:href>/u/gone.ics</d:href><d:status>HTTP/1.1 404 Not Found</d:status></d:response>
 <d:sync-token> http://x/sync/7 </d:sync-token>
</d:multistatus>)";
    Multistatus ms;
    ASSERT_TRUE(ParseMultistatus(xml.data(), xml.size(), ms, nullptr));
    ASSERT_EQ(ms.responses.size(), 2u);
    // The document has blanks around the token, so this also checks that they are trimmed.
    EXPECT_EQ(ms.syncToken, "http://x/sync/7");
    const Property* type = ms.responses[0].find(kDav, "resourcetype");
    ASSERT_TRUE(type);
    EXPECT_TRUE(type->has(kCalDav, "calendar"));
    // The type lists a collection and a calendar only; has() must not answer true for just any
    // resource type.
    EXPECT_FALSE(type->has(kCardDav, "addressbook"));
    const Property* comps = ms.responses[0].find(kCalDav, "supported-calendar-component-set");
    ASSERT_TRUE(comps);
    ASSERT_EQ(comps->children.size(), 2u);
    // Children keep document order: VEVENT is at 0 and VTODO at 1.
    EXPECT_EQ(comps->children[1].attribute("name"), "VTODO");
    // The href text in the document is " /u/ ", and hrefs() gives it without the blanks.
    EXPECT_EQ(ms.responses[0].find(kDav, "current-user-principal")->hrefs(), std::vector<std::string>{"/u/"});
    // This response has no propstat; its 404 stands directly under the response element, which is
    // how a deleted member is reported.
    EXPECT_EQ(ms.responses[1].status, 404);

    const std::string error = R"(<e:error xmlns:e="DAV:"><e:valid-sync-token/></e:error>)";
    const auto conditions = ParseErrorBody(error.data(), error.size());
    ASSERT_EQ(conditions.size(), 1u);
    EXPECT_EQ(conditions[0], std::make_pair(std::string(kDav), std::string("valid-sync-token")));
    // An HTML page in place of a DAV error body gives no conditions. The 6 is the length of the
    // text.
    EXPECT_TRUE(ParseErrorBody("<html>", 6).empty());
}

TEST(DavXml, StatusLinesAndEscaping)
{
    // Blanks and newlines around the line are accepted, and so is a missing reason phrase. The
    // code must have exactly three digits after an HTTP version: "20", "2000" and a line without
    // the version all give 0.
    const std::pair<const char*, int> lines[] = {
        {"HTTP/1.1 200 OK", 200}, {" HTTP/1.1 404 Not Found\n", 404}, {"HTTP/1.1 507", 507},
        {"HTTP/1.1 20 OK", 0},    {"HTTP/1.1 2000 OK", 0},             {"200 OK", 0}, {"", 0},
    };
    for (const auto& [line, status] : lines)
        EXPECT_EQ(ParseStatusLine(line), status) << line;
    EXPECT_EQ(XmlEscape("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
    // The length 8 takes in the seven characters written plus the literal's closing NUL. The \x01
    // and both NULs are dropped because XML 1.0 cannot carry them, even escaped; tab and newline
    // stay, which leaves five characters.
    EXPECT_EQ(XmlEscape(std::string("t\x01\tx\0y\n", 8)), "t\txy\n");
}

TEST(DavAddress, LoopbackHostsAndPathForms)
{
    const std::pair<const char*, bool> hosts[] = {
        {"localhost", true}, {"LOCALHOST", true}, {"127.0.0.1", true}, {"127.8.9.10", true}, {"::1", true},
        {"128.0.0.1", false}, {"127.0.0", false}, {"127.0.0.256", false}, {"127.0.0.1.example.org", false},
        {"::ffff:127.0.0.1", false}, {"0127.0.0.1", false}, {"127.0.0.01", false}, {"localhost.example.org", false}, {"", false},
    };
    for (const auto& [host, loopback] : hosts)
        EXPECT_EQ(IsLoopbackHost(host), loopback) << host;

    // Two spellings of one path must come out equal. Escapes of characters that may stand plainly
    // are decoded (%2d, %40), while %2f stays escaped because a decoded slash would split the
    // segment. Escapes that stay get upper-case digits, and a percent sign without two hex digits
    // becomes %25.
    const std::pair<const char*, const char*> paths[] = {
        {"/u/a.vcf", "/u/a.vcf"},     {"/u/b%2dx.vcf", "/u/b-x.vcf"}, {"/u/a%40b.vcf", "/u/a@b.vcf"},
        {"/u/a b.vcf", "/u/a%20b.vcf"}, {"/u/a%2fb", "/u/a%2Fb"},      {"/u/%e4.vcf", "/u/%E4.vcf"},
        {"/u/%zz", "/u/%25zz"},
    };
    for (const auto& [path, normal] : paths)
        EXPECT_EQ(NormalizePath(path), normal) << path;

    // An absolute path replaces the base's path, a relative one is appended to the base's folder,
    // and a full URL replaces the base with its host and port.
    EXPECT_EQ(ResolveUrl("https://h.example/dav/u/", "/dav/u/c/"), "https://h.example/dav/u/c/");
    EXPECT_EQ(ResolveUrl("https://h.example/dav/u/", "c/"), "https://h.example/dav/u/c/");
    EXPECT_EQ(ResolveUrl("https://h.example/a", "https://other.example:8443/b"), "https://other.example:8443/b");
    // An address with credentials in it keeps them out of what is resolved.
    EXPECT_EQ(ResolveUrl("https://anna:pw@h.example/a/", "b"), "https://h.example/a/b");
}

TEST(DavDigest, Sha256AndBase64)
{
    // The million bytes are exactly 15,625 blocks of 64, so the padding there fills a block of its
    // own.
    const std::pair<std::string, const char*> vectors[] = {
        {"", "E3:B0:C4:42:98:FC:1C:14:9A:FB:F4:C8:99:6F:B9:24:27:AE:41:E4:64:9B:93:4C:A4:95:99:1B:78:52:B8:55"},
        {"abc", "BA:78:16:BF:8F:01:CF:EA:41:41:40:DE:5D:AE:22:23:B0:03:61:A3:96:17:7A:9C:B4:10:FF:61:F2:00:15:AD"},
        // 56 bytes: the length no longer fits the block, padding takes a second one.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "24:8D:6A:61:D2:06:38:B8:E5:C0:26:93:0C:3E:60:39:A3:3C:E4:59:64:FF:21:67:F6:EC:ED:D4:19:DB:06:C1"},
        {std::string(1000000, 'a'),
         "CD:C7:6E:5C:99:14:FB:92:81:A1:C7:E2:84:D7:3E:67:F1:80:9A:48:A4:97:20:0E:04:6D:39:CC:C7:11:2C:D0"},
    };
    for (const auto& [input, hex] : vectors)
        EXPECT_EQ(HexFingerprint(Sha256(input.data(), input.size())), hex) << input.substr(0, 20);

    std::string out;
    // A line break inside the text is skipped: "aGVs" gives "hel" and "bG8=" gives "lo".
    EXPECT_TRUE(DecodeBase64("aGVs\nbG8=", out));
    EXPECT_EQ(out, "hello");
    EXPECT_FALSE(DecodeBase64("aGVs*bG8=", out));
    // Padding may stand only at the end; here more data follows the equals sign.
    EXPECT_FALSE(DecodeBase64("aG=Vs", out));
    std::string der;
    // Text before the BEGIN line is ignored, but without an END line the certificate counts as cut
    // off and is refused.
    EXPECT_TRUE(PemToDer("x\n-----BEGIN CERTIFICATE-----\naGVsbG8=\n-----END CERTIFICATE-----\n", der));
    EXPECT_EQ(der, "hello");
    EXPECT_FALSE(PemToDer("-----BEGIN CERTIFICATE-----\naGVsbG8=\n", der));
}

}  // namespace
