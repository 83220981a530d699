// The help window on Qt: a text browser for the panel, an index list beside it.
#include "help/help_window.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace pm::help {

namespace {

// Shows one page at a time, where a page is a single int: a panel number, the index page, or
// kMissingBase plus the number of a panel that was not found. Clicks, links and the filter's
// Return key end in showPanel or showIndex, which pass through go to record history, render the
// page and raise the window. Going back or forward moves pages between the two stacks and renders
// without go, because go clears the forward stack. The index list is filled once in the
// constructor, and both the index page and the highlighting of the current entry read from it.
QString fromUtf8(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Escapes each span's text before adding tags, so a "<" in the help text shows as itself. Bold
// goes inside the link when a span has both, and link 0 means no link.
QString spansHtml(const std::vector<Span>& spans)
{
    QString html;
    for (const Span& span : spans) {
        QString text = fromUtf8(span.text).toHtmlEscaped();
        if (span.bold)
            text = "<b>" + text + "</b>";
        // The text is inserted last, so a "%1" within it is not taken for a placeholder.
        if (span.link)
            text = QString("<a href=\"panel:%1\">%2</a>").arg(span.link).arg(text);
        html += text;
    }
    return html;
}

// Put in front of each page's HTML, because setHtml replaces the whole document and its styles
// with it.
const char* kStyle =
    "<style>"
    "h2 { margin-bottom: 6px; }"
    "h3 { margin-top: 12px; margin-bottom: 4px; }"
    "p { margin-top: 0px; margin-bottom: 8px; }"
    "li { margin-bottom: 3px; }"
    "</style>";

}  // namespace

// Keeps the library pointer without owning it and reads it at later renders, so the library must
// outlive the window. A null library is allowed: the index stays empty and every panel shows as
// not available.
HelpWindow::HelpWindow(const Library* library, const QString& title, bool showPanelIds)
    : QWidget(nullptr, Qt::Window), library_(library), title_(title), showIds_(showPanelIds)
{
    setWindowTitle(title_);
    // Closing only hides the window; the page and its history are still there when it is shown
    // again.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* indexButton = new QPushButton(tr("&Index"), this);
    backButton_ = new QPushButton(tr("&Back"), this);
    forwardButton_ = new QPushButton(tr("&Forward"), this);
    usingButton_ = new QPushButton(tr("&Using help"), this);
    auto* closeButton = new QPushButton(tr("&Close"), this);
    for (QPushButton* b : {indexButton, backButton_, forwardButton_, usingButton_, closeButton})
        b->setAutoDefault(false);
    // Shown only when the library names a panel about using help; 0 means it has none.
    usingButton_->setVisible(library_ && library_->usingHelp);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(indexButton);
    buttons->addWidget(backButton_);
    buttons->addWidget(forwardButton_);
    buttons->addWidget(usingButton_);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);

    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    auto* filterLabel = new QLabel(tr("Index:"), side);
    filter_ = new QLineEdit(side);
    filter_->setPlaceholderText(tr("Type to find a topic"));
    filter_->setClearButtonEnabled(true);
    filterLabel->setBuddy(filter_);
    indexList_ = new QListWidget(side);
    sideLayout->addWidget(filterLabel);
    sideLayout->addWidget(filter_);
    sideLayout->addWidget(indexList_, 1);

    browser_ = new QTextBrowser(this);
    // The browser must not navigate by itself: it would try to load "panel:12" as a document. With
    // this off it still emits anchorClicked, which leads to followLink and so to this window's own
    // history.
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(side);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 460});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);

    connect(indexButton, &QPushButton::clicked, this, [this] { showIndex(); });
    connect(backButton_, &QPushButton::clicked, this, [this] { back(); });
    connect(forwardButton_, &QPushButton::clicked, this, [this] { forward(); });
    connect(usingButton_, &QPushButton::clicked, this, [this] {
        if (library_ && library_->usingHelp)
            showPanel(library_->usingHelp);
    });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::hide);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { followLink(url.toString()); });
    connect(filter_, &QLineEdit::textChanged, this, [this](const QString& t) { filterIndex(t); });
    // Return opens the first entry the filter has left visible; with no match nothing happens.
    connect(filter_, &QLineEdit::returnPressed, this, [this] {
        for (int i = 0; i < indexList_->count(); ++i) {
            QListWidgetItem* item = indexList_->item(i);
            if (!item->isHidden()) {
                showPanel(item->data(Qt::UserRole).toInt());
                return;
            }
        }
    });
    connect(indexList_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { showPanel(item->data(Qt::UserRole).toInt()); });
    // A double click can arrive both as a click and as an activation. The second showPanel then
    // asks for the page already shown, which go does not record again.
    connect(indexList_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { showPanel(item->data(Qt::UserRole).toInt()); });

    // The usual keys of a help viewer.
    auto addKey = [this](const QKeySequence& key, auto fn) {
        auto* action = new QAction(this);
        action->setShortcut(key);
        // Lets the keys work while a child such as the browser or the filter has the focus.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, fn);
        addAction(action);
    };
    addKey(QKeySequence(Qt::ALT | Qt::Key_Left), [this] { back(); });
    addKey(QKeySequence(Qt::ALT | Qt::Key_Right), [this] { forward(); });
    addKey(QKeySequence(Qt::Key_Escape), [this] { hide(); });

    fillIndex();
    updateButtons();
    resize(720, 480);
}

void HelpWindow::fillIndex()
{
    indexList_->clear();
    if (!library_)
        return;
    struct Entry {
        QString text;
        int id;
    };
    std::vector<Entry> entries;
    for (const auto& [id, panel] : library_->panels) {
        entries.push_back({fromUtf8(panel.title), id});
        for (const std::string& term : panel.indexTerms)
            entries.push_back({fromUtf8(term), id});
    }
    // Sorting puts equal texts next to each other, which the search for repeats below relies on.
    // Being stable, it keeps a panel's title ahead of its own terms of the same text.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    });
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // A term that repeats its panel's title would only list the panel twice.
        bool repeat = false;
        // Walks back through the run of equal texts only. With "Printing" for panel 7, "printing"
        // for panel 7 and "Printing" for panel 9 in that order, the second is dropped and the
        // third stays, since it leads to another panel.
        for (size_t j = i; j-- > 0 && QString::compare(entries[j].text, e.text, Qt::CaseInsensitive) == 0;)
            if (entries[j].id == e.id)
                repeat = true;
        if (repeat)
            continue;
        auto* item = new QListWidgetItem(e.text, indexList_);
        item->setData(Qt::UserRole, e.id);
    }
}

// Hides entries rather than removing them, so clearing the text brings them all back, and the
// index page still lists every entry while a filter is set.
void HelpWindow::filterIndex(const QString& text)
{
    QString t = text.trimmed();
    for (int i = 0; i < indexList_->count(); ++i) {
        QListWidgetItem* item = indexList_->item(i);
        item->setHidden(!t.isEmpty() && !item->text().contains(t, Qt::CaseInsensitive));
    }
}

// The range test is needed beside the lookup because the cast wraps: 65537 would find panel 1. Id
// 0 goes to the missing page, not to the index page that shares its number. Ids out of range are
// clamped, so 70000 is reported as panel 65535 and a negative one as panel 0.
void HelpWindow::showPanel(int id)
{
    if (library_ && library_->find(static_cast<uint16_t>(id)) && id > 0 && id <= 65535)
        go(id);
    else
        go(kMissingBase + std::clamp(id, 0, 65535));
}

void HelpWindow::showIndex()
{
    go(kIndexPage);
    // Comes after go, which shows and activates the window and leaves the focus alone for the
    // index page. Selecting the old filter text lets the next typing replace it.
    filter_->setFocus();
    filter_->selectAll();
}

// Asking for the page already shown renders and raises it but leaves the history alone. From 5 to
// 7, back to 5, then on to 9: the back stack holds 5, and 7 is dropped from the forward stack.
void HelpWindow::go(int page)
{
    if (current_ != kNothing && current_ != page) {
        backStack_.push_back(current_);
        forwardStack_.clear();
    }
    current_ = page;
    render();
    raiseWindow();
}

bool HelpWindow::back()
{
    if (backStack_.empty())
        return false;
    forwardStack_.push_back(current_);
    current_ = backStack_.back();
    backStack_.pop_back();
    render();
    return true;
}

bool HelpWindow::forward()
{
    if (forwardStack_.empty())
        return false;
    backStack_.push_back(current_);
    current_ = forwardStack_.back();
    forwardStack_.pop_back();
    render();
    return true;
}

// Accepts only "panel:" followed by a number; "panel:12" shows panel 12, and other links are
// ignored.
void HelpWindow::followLink(const QString& href)
{
    if (!href.startsWith("panel:"))
        return;
    bool ok = false;
    int id = href.mid(6).toInt(&ok);
    if (ok)
        showPanel(id);
}

QString HelpWindow::pageTitle() const
{
    if (current_ == kIndexPage)
        return tr("Index");
    // Must be tested before the lookup: missing panel 5 is page 65541, which the 16-bit cast would
    // turn back into 5.
    if (current_ >= kMissingBase)
        return tr("Help not available");
    if (const Panel* p = library_ ? library_->find(static_cast<uint16_t>(current_)) : nullptr)
        return fromUtf8(p->title);
    return QString();
}

// Tied to the page, not to the visit, so the note appears again whenever the reader returns to the
// first page. The C locale counts as English.
QString HelpWindow::languageNote() const
{
    const QLocale::Language language = QLocale().language();
    if (current_ != firstPage_ || language == QLocale::English || language == QLocale::C)
        return QString();
    return "<p><i>" + tr("This help is available in English only.").toHtmlEscaped() + "</i></p>";
}

QString HelpWindow::panelHtml(const Panel& panel) const
{
    QString html = kStyle + languageNote();
    QString title = fromUtf8(panel.title).toHtmlEscaped();
    if (showIds_)
        title = QString::number(panel.id) + "  " + title;
    html += "<h2>" + title + "</h2>";
    // Items come as separate blocks without a list around them, so the list is opened at the first
    // item of a run and closed at the next other block. Item, item, paragraph gives one list of
    // two entries, then the paragraph.
    bool inList = false;
    for (const Block& b : panel.blocks) {
        if (b.kind == Block::Kind::Item && !inList) {
            html += "<ul>";
            inList = true;
        } else if (b.kind != Block::Kind::Item && inList) {
            html += "</ul>";
            inList = false;
        }
        switch (b.kind) {
        case Block::Kind::Heading:
            html += "<h3>" + spansHtml(b.spans) + "</h3>";
            break;
        case Block::Kind::Item:
            html += "<li>" + spansHtml(b.spans) + "</li>";
            break;
        case Block::Kind::Paragraph:
            html += "<p>" + spansHtml(b.spans) + "</p>";
            break;
        }
    }
    // Closes the list of a panel whose last block is an item.
    if (inList)
        html += "</ul>";
    return html;
}

QString HelpWindow::indexHtml() const
{
    QString html = kStyle + languageNote();
    html += "<h2>" + tr("Index").toHtmlEscaped() + "</h2><p>" +
            tr("Choose a topic, or type in the Index field to find one.").toHtmlEscaped() + "</p><ul>";
    for (int i = 0; i < indexList_->count(); ++i) {
        QListWidgetItem* item = indexList_->item(i);
        html += QString("<li><a href=\"panel:%1\">%2</a></li>")
                    .arg(item->data(Qt::UserRole).toInt())
                    .arg(item->text().toHtmlEscaped());
    }
    return html + "</ul>";
}

void HelpWindow::render()
{
    // Set before the HTML is built, because languageNote compares the current page with it.
    if (firstPage_ == kNothing)
        firstPage_ = current_;
    if (current_ == kIndexPage) {
        browser_->setHtml(indexHtml());
    } else if (current_ >= kMissingBase) {
        browser_->setHtml(QString(kStyle) + "<h2>" + tr("Help not available").toHtmlEscaped() + "</h2><p>" +
                          tr("The help library has no panel %1. Choose a topic from the index.")
                              .arg(current_ - kMissingBase)
                              .toHtmlEscaped() +
                          "</p>");
    } else if (const Panel* p = library_ ? library_->find(static_cast<uint16_t>(current_)) : nullptr) {
        browser_->setHtml(panelHtml(*p));
        // Keep the panel's index entry in view, so the reader sees where the panel stands:
        // the one that is its title, else any of its terms.
        QString title = fromUtf8(p->title);
        // Takes the first visible entry of this panel, then lets one whose text is exactly the
        // title replace it. Entries hidden by the filter are passed over, so there may be none to
        // select.
        int best = -1;
        for (int i = 0; i < indexList_->count(); ++i) {
            QListWidgetItem* item = indexList_->item(i);
            if (item->data(Qt::UserRole).toInt() != current_ || item->isHidden())
                continue;
            if (best < 0 || item->text() == title)
                best = i;
        }
        // Changing the current row emits neither itemClicked nor itemActivated, so this does not
        // lead back into showPanel.
        if (best >= 0)
            indexList_->setCurrentRow(best);
    }
    updateButtons();
}

void HelpWindow::updateButtons()
{
    backButton_->setEnabled(!backStack_.empty());
    forwardButton_->setEnabled(!forwardStack_.empty());
}

// Places the window only when it was hidden, so one the reader has moved stays put while open. In
// an area of 1920 by 1040, a 720 by 480 window goes 600 from the left and 186 from the top; a
// window larger than the area starts at its upper left corner.
void HelpWindow::raiseWindow()
{
    if (!isVisible()) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect area = screen->availableGeometry();
            move(area.x() + std::max(0, area.width() - width()) / 2,
                 area.y() + std::max(0, area.height() - height()) / 3);
        }
        show();
    }
    raise();
    activateWindow();
    if (current_ != kIndexPage)
        browser_->setFocus();
}

}  // namespace pm::help
