#pragma once

#include <QList>
#include <QtGlobal>

#include <memory>
#include <new>
#include <utility>

#include "core/models/channel.h"

// The copies of one organized channel, best first, read like a list. An organized list holds
// hundreds of thousands of entries and most have one copy: that one is kept inline, without a
// block of its own; more copies live in a block that many entries share (any owner keeps it).
class LiveCopies {
public:
    using value_type = ChannelPtr;
    using const_iterator = const ChannelPtr*;

    LiveCopies() noexcept : m_one() {}
    explicit LiveCopies(ChannelPtr only) : m_one(std::move(only)), m_size(m_one ? 1 : 0) {}
    // The copies in a block of their own.
    explicit LiveCopies(const QList<ChannelPtr>& copies)
        : m_one()
    {
        if (copies.size() == 1) {
            m_one = copies.first();
            m_size = 1;
        } else if (copies.size() > 1) {
            auto block = std::make_shared<const QList<ChannelPtr>>(copies);
            assignMany(std::shared_ptr<const ChannelPtr>(block, block->constData()), copies.size());
        }
    }
    // `count` copies from `first` on, inside a block that `owner` keeps alive.
    template <class Owner>
    LiveCopies(const std::shared_ptr<Owner>& owner, const ChannelPtr* first, qsizetype count) : m_one()
    {
        if (count == 1) {
            m_one = *first;
            m_size = 1;
        } else if (count > 1) {
            assignMany(std::shared_ptr<const ChannelPtr>(owner, first), count);
        }
    }

    LiveCopies(const LiveCopies& other) : m_one() { copyFrom(other); }
    LiveCopies(LiveCopies&& other) noexcept : m_one() { moveFrom(std::move(other)); }
    LiveCopies& operator=(const LiveCopies& other)
    {
        if (this != &other) {
            reset();
            copyFrom(other);
        }
        return *this;
    }
    LiveCopies& operator=(LiveCopies&& other) noexcept
    {
        if (this != &other) {
            reset();
            moveFrom(std::move(other));
        }
        return *this;
    }
    ~LiveCopies() { reset(); }

    qsizetype size() const { return qsizetype(m_size); }
    bool isEmpty() const { return m_size == 0; }
    const_iterator begin() const { return m_size > 1 ? m_many.get() : &m_one; }
    const_iterator end() const { return begin() + m_size; }
    const ChannelPtr& first() const { return *begin(); }
    const ChannelPtr& operator[](qsizetype index) const { return begin()[index]; }
    const ChannelPtr& at(qsizetype index) const { return begin()[index]; }
    QList<ChannelPtr> toList() const { return QList<ChannelPtr>(begin(), end()); }

private:
    void assignMany(std::shared_ptr<const ChannelPtr> many, qsizetype count)
    {
        m_one.~ChannelPtr();
        new (&m_many) std::shared_ptr<const ChannelPtr>(std::move(many));
        m_size = quint32(count);
    }
    void reset()
    {
        if (m_size > 1) {
            m_many.~shared_ptr();
            new (&m_one) ChannelPtr();
        } else {
            m_one.reset();
        }
        m_size = 0;
    }
    void copyFrom(const LiveCopies& other)
    {
        if (other.m_size > 1)
            assignMany(other.m_many, other.m_size);
        else
            m_one = other.m_one;
        m_size = other.m_size;
    }
    void moveFrom(LiveCopies&& other)
    {
        if (other.m_size > 1) {
            assignMany(std::move(other.m_many), other.m_size);
            other.reset();
        } else {
            m_one = std::move(other.m_one);
            m_size = other.m_size;
            other.m_size = 0;
        }
    }

    // m_size tells which member is live: the inline copy for 0 or 1, the shared block above.
    union {
        ChannelPtr m_one;
        std::shared_ptr<const ChannelPtr> m_many;
    };
    quint32 m_size = 0;
};
