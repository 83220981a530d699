// The server answers' XML reader on any bytes: it never fails without saying why and never
// keeps anything of an answer it refused; an accepted answer has an entry for each response
// and statuses that are HTTP statuses; properties are only found in a successful propstat.
// Written back through the escaping, printable text reads back as itself.
#include <string>

#include "fuzz/harness.h"
#include "sync/dav/multistatus.h"

PM_FUZZ_HARNESS(dav_multistatus)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    dav::Multistatus ms;
    std::string why;
    const bool ok = dav::ParseMultistatus(bytes, size, ms, &why);
    if (!ok) {
        PM_CHECK(!why.empty(), "a refused answer says nothing of why");
        PM_CHECK(ms.responses.empty() && ms.syncToken.empty(), "a refused answer left responses behind");
    }
    for (const dav::MultiResponse& r : ms.responses) {
        PM_CHECK(!r.href.empty(), "a response without its entry was accepted");
        PM_CHECK(r.status == 0 || (r.status >= 100 && r.status <= 999), "a status that is no HTTP status");
        for (const dav::PropStat& ps : r.propstats) {
            PM_CHECK(ps.status == 0 || (ps.status >= 100 && ps.status <= 999), "a status that is no HTTP status");
            for (const dav::Property& p : ps.properties) {
                const dav::Property* found = r.find(p.ns.c_str(), p.name.c_str());
                if (!found)
                    continue;
                int from = 0;
                for (const dav::PropStat& owner : r.propstats)
                    if (!owner.properties.empty() && found >= &owner.properties.front() && found <= &owner.properties.back())
                        from = owner.status;
                PM_CHECK(from >= 200 && from <= 299, "a property of a failed propstat was found");
            }
        }
    }
    dav::ParseErrorBody(bytes, size);

    // Printable ASCII with its edges not blank, escaped into an answer, reads back unchanged.
    std::string text(bytes, size);
    bool printable = !text.empty() && text.front() != ' ' && text.back() != ' ';
    for (char c : text)
        printable = printable && c >= 0x20 && c < 0x7F;
    if (printable) {
        const std::string answer = "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>" + dav::XmlEscape(text) +
                                   "</d:href></d:response></d:multistatus>";
        dav::Multistatus back;
        PM_CHECK(dav::ParseMultistatus(answer.data(), answer.size(), back, &why), "escaped text is not XML: " + why);
        PM_CHECK(back.responses.size() == 1 && back.responses[0].href == text,
                 "escaped text read back differently: " + pmfuzz::printable(text));
    }
}
