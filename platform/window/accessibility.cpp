/*
 * Gives Qt's accessibility layer its own interfaces for frame windows and menu items, and names
 * containers and multi-line fields after the title of their frame. Once installAccessibility has
 * registered it, factory is asked for an interface when Qt needs one, and a null answer leaves the
 * object to Qt. The menu item interface keeps only a guarded pointer to its QAction and reads
 * name, state and position from it at each query. Names take a separate path: nameAfterFrame sets
 * one control, and renameFrameControls walks a frame's window tree to reach the controls inside
 * it.
 */
#include "window/accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

#include "text/text_codec.h"
#include "window/frame_widgets.h"
#include "window/window_impl.h"

namespace pm {

namespace {

// A menu item's text as Qt holds it ("&Copy\tCtrl+Insert"): the name a reader says ("Copy")
// and the accelerator it tells apart ("Ctrl+Insert").
QString menuItemName(const QString& qtText)
{
    const QString label = qtText.section(u'\t', 0, 0);
    QString out;
    out.reserve(label.size());
    // The index moves twice at an ampersand, so the character after it is copied without being
    // tested: "&Copy" gives "Copy" and "A && B" gives "A & B". A lone ampersand at the end is
    // dropped.
    for (qsizetype i = 0; i < label.size(); ++i) {
        // "&x" marks the mnemonic x; "&&" is an ampersand.
        if (label[i] == u'&' && ++i == label.size())
            break;
        out += label[i];
    }
    return out;
}

// Takes what follows the first tab, trimmed; a text without a tab gives an empty string, which
// keyBindingsForAction relies on to report no key.
QString menuItemAccelerator(const QString& qtText)
{
    const qsizetype tab = qtText.indexOf(u'\t');
    return tab < 0 ? QString() : qtText.mid(tab + 1).trimmed();
}

// A menu item the window system made: Qt's own would speak the accelerator as part of the
// name. Its parent is the menu or menu bar that holds it.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit MenuItemAccessible(QAction* action) : action_(action) {}

    // Turns false once the action is deleted, since action_ is then null, or when its parent is
    // neither a menu nor a menu bar.
    bool isValid() const override { return action_ && menu(); }
    QObject* object() const override { return action_; }
    QWindow* window() const override
    {
        QWidget* m = menu();
        return m && m->window() ? m->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(menu()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }

    QString text(QAccessible::Text t) const override
    {
        if (!action_)
            return {};
        if (t == QAccessible::Name)
            return menuItemName(action_->text());
        if (t == QAccessible::Accelerator)
            return menuItemAccelerator(action_->text());
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    // The action's rectangle is relative to its menu, while accessibility wants screen
    // coordinates, hence the mapping. A hidden menu gives an empty rectangle.
    QRect rect() const override
    {
        QWidget* m = menu();
        if (!m || !m->isVisible())
            return {};
        QRect r;
        if (auto* popup = qobject_cast<QMenu*>(m))
            r = popup->actionGeometry(action_);
        else if (auto* bar = qobject_cast<QMenuBar*>(m))
            r = bar->actionGeometry(action_);
        return QRect(m->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        QWidget* m = menu();
        if (!action_ || !m)
            return s;
        s.disabled = !action_->isEnabled();
        // An item counts as invisible while its menu is closed, even if the action itself is
        // visible.
        s.invisible = !m->isVisible() || !action_->isVisible();
        s.focusable = true;
        s.checkable = action_->isCheckable();
        s.checked = action_->isChecked();
        auto* popup = qobject_cast<QMenu*>(m);
        // Only a popup reports the item under the cursor or keyboard as focused; an item directly
        // on a menu bar doesn't get these two flags here.
        if (popup && popup->activeAction() == action_) {
            s.focused = true;
            s.hotTracked = true;
        }
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast matters because the class has two bases: the void pointer must point at the
        // action part of the object, not at its start.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override
    {
        return action_ && action_->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override
    {
        // The state is checked again here because the item may have been disabled or deleted since
        // actionNames was read.
        if (name == pressAction() && action_ && action_->isEnabled())
            action_->trigger();
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        const QString accelerator = action_ ? menuItemAccelerator(action_->text()) : QString();
        if (name != pressAction() || accelerator.isEmpty())
            return {};
        return {accelerator};
    }

private:
    // Finds the holder through the action's parent, so an action must be parented to the menu or
    // menu bar that shows it; otherwise this is null and the interface is invalid.
    QWidget* menu() const
    {
        QWidget* m = action_ ? qobject_cast<QWidget*>(action_->parent()) : nullptr;
        return qobject_cast<QMenu*>(m) || qobject_cast<QMenuBar*>(m) ? m : nullptr;
    }

    // Guarded because a reader may keep the interface after the action is gone; the methods test
    // it before use.
    QPointer<QAction> action_;
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    if (auto* frame = qobject_cast<FrameWidget*>(object)) {
        // A frame placed in a client is inside Qt's sub-window, which is the window already.
        if (!frame->isWindow())
            return nullptr;
        const bool dialog = frame->windowType() == Qt::Dialog;
        return new QAccessibleWidget(frame, dialog ? QAccessible::Dialog : QAccessible::Window);
    }
    if (auto* action = qobject_cast<QAction*>(object)) {
        // Only actions carrying the pmMenuId property are served here. One that opens a submenu is
        // left to Qt.
        if (action->property("pmMenuId").isValid() && !action->menu())
            return new MenuItemAccessible(action);
    }
    return nullptr;
}

bool namedAfterFrame(const Window* w)
{
    return w && (w->className == WC_CONTAINER || w->className == WC_MLE);
}

// Goes down through plain child windows, so a container nested in another control is found too,
// and stops at an inner frame. Handles that no longer resolve are skipped.
void renameBelow(const Window* w)
{
    for (HWND c : w->children) {
        const Window* child = window(c);
        if (!child || child->isFrame)
            continue;  // a frame inside names its own
        if (namedAfterFrame(child))
            nameAfterFrame(c, child->widget);
        renameBelow(child);
    }
}

}  // namespace

void installAccessibility()
{
    QAccessible::installFactory(factory);
}

// The widget is passed in rather than read from the control's window, because at creation the
// window has none bound yet. With no widget or no frame around the control, nothing changes.
void nameAfterFrame(HWND control, QWidget* widget)
{
    Window* frame = window(frameOf(control));
    // A dialog's field named by its label keeps that name.
    if (!widget || !frame || widget->property(kNamedByLabel).toBool())
        return;
    const QString title = decodeBytes(frame->text.data(), frame->text.size());
    widget->setAccessibleName(title);
    // A container shows its records in item views of its own: those are what a reader meets.
    for (QAbstractItemView* view : widget->findChildren<QAbstractItemView*>())
        if (!qobject_cast<QHeaderView*>(view))
            view->setAccessibleName(title);
}

void renameFrameControls(HWND frame)
{
    if (const Window* f = window(frame); f && f->isFrame)
        renameBelow(f);
}

}  // namespace pm
