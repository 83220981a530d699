// The help window showing a library from any text: each panel shown has its title as the
// page title and every text of its blocks on the page (markup in the text shows as text);
// each link goes to its panel and Back comes back; the index lists every title.
#include <QListWidget>
#include <QString>
#include <QTextBrowser>
#include <string_view>

#include "fuzz/harness.h"
#include "platform/help/help_library.h"
#include "platform/help/help_window.h"

namespace {
// Leading and trailing white space goes and each inner run becomes one space, so "a \n  b " gives
// "a b". Page text and library text both pass through this, so line breaks laid out by the browser
// do not count as differences.
QString shown(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).simplified();
}
}  // namespace

PM_FUZZ_HARNESS(help_window)
{
    pm::help::Library lib;
    std::string error;
    if (!pm::help::parseLibrary(std::string_view(reinterpret_cast<const char*>(data), size), &lib, &error))
        return;
    pm::help::HelpWindow window(&lib, QStringLiteral("Help"), false);
    int panelsShown = 0;
    for (const auto& [id, panel] : lib.panels) {
        // At most eight panels are opened in a run; the index check further down still covers the
        // whole library.
        if (++panelsShown > 8)
            break;
        std::string at = "panel " + std::to_string(id) + ": ";
        window.showPanel(id);
        if (!PM_CHECK(window.currentPage() == id, at + "another page shown"))
            continue;
        PM_CHECK(window.pageTitle() == QString::fromUtf8(panel.title.data(), static_cast<qsizetype>(panel.title.size())),
                 at + "another title");
        const QString page = window.browser()->toPlainText().simplified();
        PM_CHECK(page.contains(shown(panel.title)), at + "the title is not on the page");
        int links = 0;
        for (const pm::help::Block& b : panel.blocks) {
            QString text = shown(pm::help::plainText(b.spans));
            PM_CHECK(page.contains(text), at + "a block is not on the page: " + text.left(60).toStdString());
            for (const pm::help::Span& s : b.spans) {
                // Spans without a link are passed over before the count, so four links are
                // followed per panel, counted across its blocks and not per block.
                if (!s.link || ++links > 4)
                    continue;
                window.followLink(QStringLiteral("panel:%1").arg(s.link));
                PM_CHECK(window.currentPage() == s.link, at + "a link went elsewhere");
                // Back is tried only after a link to another panel; a link to the panel itself is
                // followed by showing it again. Either way the window should be on this panel
                // before the next link is followed.
                if (s.link != id) {
                    PM_CHECK(window.back() && window.currentPage() == id, at + "Back does not come back");
                } else {
                    window.showPanel(id);
                }
            }
        }
    }
    window.showIndex();
    QListWidget* index = window.indexList();
    for (const auto& [id, panel] : lib.panels) {
        const QString title = QString::fromUtf8(panel.title.data(), static_cast<qsizetype>(panel.title.size()));
        bool listed = false;
        // Number and title must match in the same item, so two panels with one title each need
        // their own entry. Letter case is ignored.
        for (int i = 0; i < index->count() && !listed; ++i)
            listed = index->item(i)->data(Qt::UserRole).toInt() == id &&
                     QString::compare(index->item(i)->text(), title, Qt::CaseInsensitive) == 0;
        PM_CHECK(listed, "panel " + std::to_string(id) + ": its title is not in the index");
    }
}
