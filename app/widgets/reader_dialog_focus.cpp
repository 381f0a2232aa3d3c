/*
 * Decides where the focus goes inside a dialog driven by remote control. The searches are
 * pre-order walks over child items, filtered by takesFocus at the moment of the call, so hidden or
 * disabled items drop out without bookkeeping. Placing and moving report whether they moved the
 * focus, and do nothing without a window. A separate event filter on the window drops certain key
 * presses while the focus is in the dialog.
 */
#include "app/widgets/reader_dialog_focus.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/tv/tv_hold_to_favorite.h"

namespace {

// A visitor returning true stops the whole walk; one that returns false throughout sees every
// item. A null root counts as nothing found.
template <typename Visit> bool visitInOrder(QQuickItem* item, const Visit& visit)
{
    if (!item) return false;
    if (visit(item)) return true;
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        if (visitInOrder(child, visit)) return true;
    return false;
}

bool isEditableText(const QQuickItem* item)
{
    // The class is matched by name up the inheritance chain, so controls derived from these two
    // types count without their private headers.
    if (!item->inherits("QQuickTextInput") && !item->inherits("QQuickTextEdit")) return false;
    return !item->property("readOnly").toBool();
}

} // namespace

QList<int> ReaderDialogFocus::initialActionOrder(ReaderTone tone, int count)
{
    QList<int> order;
    if (count <= 0) return order;
    const bool cautious = tone == ReaderTone::danger || tone == ReaderTone::warning;
    // With three actions, danger or warning gives 0, 2, 1 and the other tones give 2, 1, 0; the
    // loop skips the index already placed.
    order.append(cautious ? 0 : count - 1);
    for (int i = count - 1; i >= 0; --i)
        if (!order.contains(i)) order.append(i);
    return order;
}

bool ReaderDialogFocus::takesFocus(const QQuickItem* item)
{
    return item && item->window() && item->activeFocusOnTab() && item->isEnabled() && item->isVisible();
}

QQuickItem* ReaderDialogFocus::firstFocusableIn(QQuickItem* root)
{
    QQuickItem* found = nullptr;
    visitInOrder(root, [&found](QQuickItem* item) {
        if (!takesFocus(item)) return false;
        found = item;
        return true;
    });
    return found;
}

QList<QQuickItem*> ReaderDialogFocus::textInputsIn(QQuickItem* root)
{
    QList<QQuickItem*> inputs;
    visitInOrder(root, [&inputs](QQuickItem* item) {
        if (takesFocus(item) && isEditableText(item)) inputs.append(item);
        return false;
    });
    return inputs;
}

bool ReaderDialogFocus::isWithin(const QQuickItem* item, const QQuickItem* ancestor)
{
    return item && ancestor && (item == ancestor || ancestor->isAncestorOf(item));
}

QList<QQuickItem*> ReaderDialogFocus::items(const QVariantList& list)
{
    QList<QQuickItem*> result;
    // Entries that are not items stay in the list as null, which keeps positions equal to action
    // indices; the walk and isWithin both accept null.
    for (const QVariant& value : list)
        result.append(qobject_cast<QQuickItem*>(value.value<QObject*>()));
    return result;
}

void ReaderDialogFocus::focus(QQuickItem* item)
{
    // The remote control moves the focus like Tab does, so focus frames show.
    item->forceActiveFocus(Qt::TabFocusReason);
}

bool ReaderDialogFocus::placeInitialFocus(QQuickItem* content, const QVariantList& actionList,
                                          const QString& toneName) const
{
    if (!content || !content->window()) return false;
    const QList<QQuickItem*> actions = items(actionList);
    const QQuickItem* focused = content->window()->activeFocusItem();
    if (isWithin(focused, content)) return false;
    // Checked apart from the content, since the actions may lie outside it.
    for (const QQuickItem* action : actions)
        if (isWithin(focused, action)) return false;

    const ReaderTone tone = readerToneFromName(toneName).value_or(ReaderTone::brand);
    for (int index : initialActionOrder(tone, int(actions.size()))) {
        if (QQuickItem* target = firstFocusableIn(actions[index])) {
            focus(target);
            return true;
        }
    }
    if (QQuickItem* target = firstFocusableIn(content)) {
        focus(target);
        return true;
    }
    return false;
}

bool ReaderDialogFocus::moveDownFromTextField(QQuickItem* content, const QVariantList& actionList) const
{
    if (!content || !content->window()) return false;
    const QList<QQuickItem*> actions = items(actionList);
    QQuickItem* focused = content->window()->activeFocusItem();
    if (!focused || actions.isEmpty()) return false;

    const QList<QQuickItem*> inputs = textInputsIn(content);
    qsizetype position = -1;
    // The last match wins: in pre-order an input nested in another comes later, so the innermost
    // one counts.
    for (qsizetype i = 0; i < inputs.size(); ++i)
        if (isWithin(focused, inputs[i])) position = i;
    if (position < 0) return false;

    if (position + 1 < inputs.size()) {
        focus(inputs[position + 1]);
        return true;
    }
    // Only the last action is tried here; if nothing in it takes the focus, the key is reported
    // unused.
    QQuickItem* target = firstFocusableIn(actions.last());
    if (!target) return false;
    focus(target);
    return true;
}

namespace {

class HeldOkGuard : public QObject {
public:
    static constexpr QLatin1StringView name{"held-ok-guard"};

    // As a child of the dialog the filter is destroyed with it, and Qt then drops it from the
    // window, so nothing has to remove it.
    explicit HeldOkGuard(QQuickItem* dialog) : QObject(dialog), m_dialog(dialog) { setObjectName(name); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !m_dialog->window()) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!TvHoldToFavorite::swallows(key->key(), QEvent::KeyPress)) return false;
        return ReaderDialogFocus::isWithin(m_dialog->window()->activeFocusItem(), m_dialog);
    }

private:
    QQuickItem* m_dialog;
};

} // namespace

void ReaderDialogFocus::guardHeldOk(QQuickItem* dialog) const
{
    if (!dialog || !dialog->window()) return;
    // The named child marks a dialog already guarded, so repeated calls add no second filter.
    if (dialog->findChild<QObject*>(HeldOkGuard::name, Qt::FindDirectChildrenOnly)) return;
    dialog->window()->installEventFilter(new HeldOkGuard(dialog));
}

void ReaderDialogFocus::applyKit(QQuickItem* root) const
{
    visitInOrder(root, [](QQuickItem* item) {
        // Checked first because setProperty on an undeclared name would add a dynamic property
        // instead.
        if (item->metaObject()->indexOfProperty("kit") >= 0) item->setProperty("kit", true);
        return false;
    });
}
