/*
 * Remembers how far each list was scrolled, under a key, and puts it back. The attached object
 * reads and moves a Flickable through its properties, binds to the ScrollPosition that of() hands
 * out and reports moves, which onMoved() records in offsets_. freeze() stops the recording;
 * restore() resumes it and jumps the attached lists back after a frame and, unless the user
 * scrolled, again at the end of a time window. dispose() deletes the positions but leaves the
 * offsets readable.
 */
#include "app/screens/home/scroll_memory.h"

#include <QMetaObject>
#include <QQuickItem>
#include <QTimer>

#include <algorithm>
#include <cmath>

// --- ScrollPosition ---

ScrollPosition::ScrollPosition(ScrollMemory& memory, QString key, double initialOffset)
    : QObject(&memory), memory_(&memory), key_(std::move(key)), initialOffset_(initialOffset)
{
}

void ScrollPosition::attach(ScrollTarget* target)
{
    target_ = target;
}

void ScrollPosition::detach(ScrollTarget* target)
{
    // Another target may have attached to this position since; a late detach by the old one must
    // not unhook it.
    if (target_ == target) target_ = nullptr;
}

void ScrollPosition::notifyMoved()
{
    if (memory_) memory_->onMoved(*this);
}

// --- ScrollMemory ---

ScrollMemory::ScrollMemory(std::shared_ptr<PlayerClock> clock, FrameScheduler afterFrame, QObject* parent)
    : QObject(parent), clock_(clock ? std::move(clock) : PlayerClock::system()),
      afterFrame_(std::move(afterFrame))
{
}

ScrollMemory::~ScrollMemory()
{
    dispose();
}

ScrollPosition* ScrollMemory::of(const QString& key)
{
    if (ScrollPosition* stored = controllers_.value(key)) {
        if (stored->attached()) return stored;
        // Its list left the screen: a new one starts where the list was last recorded.
        delete stored;
    }
    auto* position = new ScrollPosition(*this, key, offsets_.value(key, 0.0));
    // Also overwrites the entry of a position deleted above, so the map keeps no dangling pointer.
    controllers_.insert(key, position);
    return position;
}

void ScrollMemory::onMoved(ScrollPosition& position)
{
    // While frozen, the offsets from before the freeze stay as they were, whatever the lists do.
    if (frozen_ || !position.attached()) return;
    if (restoring_) {
        // A jump or a new layout while the lists are being put back is not the user's choice.
        if (!position.target()->userScrolling()) return;
        userMoved_ = true;
    }
    offsets_.insert(position.key(), position.target()->scrollOffset());
}

void ScrollMemory::freeze()
{
    // A freeze also ends a restore window that is still open.
    restoreTimer_.reset();
    restoring_ = false;
    frozen_ = true;
}

void ScrollMemory::restore()
{
    if (disposed_) return;
    frozen_ = false;
    restoring_ = true;
    userMoved_ = false;

    // Both callbacks can run late, so they hold a guarded pointer and do nothing once the memory
    // is gone.
    QPointer<ScrollMemory> self(this);
    auto jump = [self] {
        if (self) self->jumpBack();
    };
    if (afterFrame_)
        afterFrame_(jump);
    else
        QTimer::singleShot(0, this, jump);

    // The first jump reaches only as far as the content of that moment allows; a list that has
    // grown since gets the rest of the way with the second.
    restoreTimer_ = clock_->once(restoreWindow, [self] {
        if (!self) return;
        // The user's own scroll in the window wins over the second jump.
        if (!self->userMoved_) self->jumpBack();
        // Cleared only after the jump, so that the moves it causes are not recorded as the user's.
        self->restoring_ = false;
        self->restoreTimer_.reset();
    });
}

void ScrollMemory::jumpBack()
{
    // A copy: a jump may make a list take a new controller.
    const QList<ScrollPosition*> positions = controllers_.values();
    for (ScrollPosition* position : positions) {
        const auto recorded = offsets_.constFind(position->key());
        if (recorded == offsets_.cend() || !position->attached()) continue;
        ScrollTarget* target = position->target();
        // Recorded 900 with an extent of 500 jumps to 500, while offsets_ keeps 900 for a later
        // try. The inner max keeps the upper bound from falling below the lower one, which
        // std::clamp requires.
        const double target_offset = std::clamp(*recorded, 0.0, std::max(0.0, target->maxScrollExtent()));
        if (std::abs(target->scrollOffset() - target_offset) > tolerance) target->jumpTo(target_offset);
    }
}

void ScrollMemory::dispose()
{
    restoreTimer_.reset();
    const QList<ScrollPosition*> positions = controllers_.values();
    controllers_.clear();
    qDeleteAll(positions);
    disposed_ = true;
}

std::optional<double> ScrollMemory::recorded(const QString& key) const
{
    // Tells a list that was never recorded from one recorded at the top, which gives 0.
    const auto found = offsets_.constFind(key);
    if (found == offsets_.cend()) return std::nullopt;
    return *found;
}

ScrollMemoryAttached* ScrollMemory::qmlAttachedProperties(QObject* object)
{
    return new ScrollMemoryAttached(object);
}

// --- ScrollMemoryAttached ---

ScrollMemoryAttached::ScrollMemoryAttached(QObject* flickable) : QObject(flickable), flickable_(flickable)
{
    // A Flickable's offsets and sizes; other items have none of these and are never moved.
    connect(flickable_, SIGNAL(contentYChanged()), this, SLOT(onContentYChanged()));
    // Connected by signal name because only a QObject is known here. Size and origin changes
    // matter to a start that is still pending.
    connect(flickable_, SIGNAL(contentHeightChanged()), this, SLOT(onContentSizeChanged()));
    connect(flickable_, SIGNAL(heightChanged()), this, SLOT(onContentSizeChanged()));
    connect(flickable_, SIGNAL(originYChanged()), this, SLOT(onContentSizeChanged()));
}

ScrollMemoryAttached::~ScrollMemoryAttached()
{
    unbind();
}

void ScrollMemoryAttached::setMemory(ScrollMemory* memory)
{
    if (memory_ == memory) return;
    memory_ = memory;
    rebind();
    emit memoryChanged();
}

void ScrollMemoryAttached::setKey(const QString& key)
{
    if (key_ == key) return;
    key_ = key;
    rebind();
    emit keyChanged();
}

void ScrollMemoryAttached::unbind()
{
    if (position_) position_->detach(this);
    position_ = nullptr;
    // A start still waiting for the old key must not move the list under its new one.
    pendingStart_.reset();
}

void ScrollMemoryAttached::rebind()
{
    // Detaching first frees the old position; when its key is asked for again, of() builds a new
    // one from the latest offset.
    unbind();
    if (!memory_ || memory_->disposed() || key_.isEmpty() || !flickable_->property("contentY").isValid())
        return;
    position_ = memory_->of(key_);
    position_->attach(this);
    const double start = position_->initialOffset();
    if (start <= 0) return;
    // The list starts where it was; while its content is shorter it goes as far as it can and
    // reaches the rest once it has grown (a user move cancels that).
    layOut();
    // With a start of 900 and an extent of 500 the list goes to 500 and 900 stays pending.
    const double reachable = std::min(start, maxScrollExtent());
    // While this is set, onContentYChanged() ignores the move; otherwise 500 would be recorded
    // over the wanted 900.
    placing_ = true;
    jumpTo(reachable);
    placing_ = false;
    if (reachable < start) pendingStart_ = start;
}

void ScrollMemoryAttached::onContentYChanged()
{
    if (placing_ || !position_) return;
    if (userScrolling()) pendingStart_.reset();
    position_->notifyMoved();
}

void ScrollMemoryAttached::onContentSizeChanged()
{
    if (!pendingStart_ || !position_ || userScrolling()) return;
    // Reads extent() and not maxScrollExtent(), so that no layout is forced from inside a size
    // change.
    if (extent() + ScrollMemory::tolerance < *pendingStart_) return;
    const double start = *pendingStart_;
    // Cleared before the jump, so a size change that the jump sets off finds nothing pending.
    pendingStart_.reset();
    placing_ = true;
    jumpTo(start);
    placing_ = false;
}

void ScrollMemoryAttached::layOut() const
{
    // A list view lays its items out when polished; before a frame it may not have yet.
    if (auto* item = qobject_cast<QQuickItem*>(flickable_)) item->ensurePolished();
}

double ScrollMemoryAttached::startY() const
{
    // The contentY at which the list is at its top. With originY -200 and a top margin of 10 it is
    // -210, so a contentY of -150 is an offset of 60.
    return flickable_->property("originY").toDouble() - flickable_->property("topMargin").toDouble();
}

double ScrollMemoryAttached::scrollOffset() const
{
    return flickable_->property("contentY").toDouble() - startY();
}

double ScrollMemoryAttached::maxScrollExtent() const
{
    layOut();
    return extent();
}

double ScrollMemoryAttached::extent() const
{
    // Content 1000 with margins 10 and 20 in a height of 600 can scroll by 430; content shorter
    // than the view gives 0.
    const double content = flickable_->property("contentHeight").toDouble() +
                           flickable_->property("topMargin").toDouble() +
                           flickable_->property("bottomMargin").toDouble();
    return std::max(0.0, content - flickable_->property("height").toDouble());
}

bool ScrollMemoryAttached::userScrolling() const
{
    // Setting contentY from code turns on neither property, which is how jumps are told from the
    // user's moves.
    return flickable_->property("dragging").toBool() || flickable_->property("flicking").toBool();
}

void ScrollMemoryAttached::jumpTo(double offset)
{
    // A flick still running would carry the list away from the new offset.
    if (flickable_->property("flicking").toBool()) QMetaObject::invokeMethod(flickable_, "cancelFlick");
    flickable_->setProperty("contentY", startY() + offset);
}
