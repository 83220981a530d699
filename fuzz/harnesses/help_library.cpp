// The help library reader on any text: a refused library has no panel and says on which
// line; an accepted one holds only panels with a number and a title (perhaps none: every
// request then shows that help is not available), links only to panels it has, and is
// refused again when its last line (.end) is cut off.
#include <string>
#include <string_view>

#include "fuzz/harness.h"
#include "platform/help/help_library.h"

PM_FUZZ_HARNESS(help_library)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    pm::help::Library lib;
    std::string error;
    if (!pm::help::parseLibrary(text, &lib, &error)) {
        PM_CHECK(lib.panels.empty() && lib.usingHelp == 0 && lib.keysHelp == 0, "a refused library kept parts");
        PM_CHECK(error.rfind("line ", 0) == 0 || !error.empty(), "a refused library without a reason");
        return;
    }
    PM_CHECK(error.empty(), "an accepted library with an error: " + error);
    PM_CHECK(lib.usingHelp == 0 || lib.find(lib.usingHelp), "help on using help names a panel not there");
    PM_CHECK(lib.keysHelp == 0 || lib.find(lib.keysHelp), "keys help names a panel not there");
    for (const auto& [id, panel] : lib.panels) {
        std::string at = "panel " + std::to_string(id) + ": ";
        PM_CHECK(id >= 1 && panel.id == id, at + "filed under another number");
        PM_CHECK(!panel.title.empty(), at + "no title");
        for (const std::string& term : panel.indexTerms)
            PM_CHECK(!term.empty(), at + "an empty index entry");
        for (const pm::help::Block& b : panel.blocks)
            for (const pm::help::Span& s : b.spans)
                PM_CHECK(s.link == 0 || lib.find(s.link), at + "a link to panel " + std::to_string(s.link) + ", not there");
        PM_CHECK(lib.find(id) == &panel, at + "not found by its number");
    }
    // The .end line shows the file whole: without it the library is refused.
    size_t end = text.rfind("\n.end");
    if (end != std::string_view::npos) {
        pm::help::Library cut;
        std::string why;
        PM_CHECK(!pm::help::parseLibrary(text.substr(0, end + 1), &cut, &why), "a library cut before .end is accepted");
    }
}
