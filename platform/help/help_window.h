// The help window: one panel at a time, its links, an index with a filter, and a history
// to go back and forward in. Inside of the Help Manager; the program sees only messages.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "help/help_library.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;

namespace pm::help {

class HelpWindow : public QWidget {
    Q_OBJECT

public:
    // The page shown: a panel's number, or one of these.
    static constexpr int kNothing = -1;
    static constexpr int kIndexPage = 0;
    static constexpr int kMissingBase = 0x10000;  // kMissingBase + n: panel n is not in the library

    HelpWindow(const Library* library, const QString& title, bool showPanelIds);

    // Each of these brings the window up and records the page in the history.
    void showPanel(int id);
    void showIndex();
    bool back();
    bool forward();

    int currentPage() const { return current_; }
    QString pageTitle() const;  // the title of the page shown
    QTextBrowser* browser() const { return browser_; }
    QListWidget* indexList() const { return indexList_; }
    QLineEdit* indexFilter() const { return filter_; }

    // Follows a link as a click on it would ("panel:N").
    void followLink(const QString& href);

private:
    void go(int page);
    void render();
    void fillIndex();
    void filterIndex(const QString& text);
    void updateButtons();
    void raiseWindow();
    QString languageNote() const;
    QString panelHtml(const Panel& panel) const;
    QString indexHtml() const;

    const Library* library_;
    QString title_;
    bool showIds_;
    int current_ = kNothing;
    // The first page this window shows, which says that the help is English only when the
    // rest of the program speaks another language.
    int firstPage_ = kNothing;
    std::vector<int> backStack_;
    std::vector<int> forwardStack_;
    QTextBrowser* browser_ = nullptr;
    QListWidget* indexList_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QPushButton* backButton_ = nullptr;
    QPushButton* forwardButton_ = nullptr;
    QPushButton* usingButton_ = nullptr;
};

}  // namespace pm::help
