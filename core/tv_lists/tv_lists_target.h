#pragma once

#include "core/tv_lists/tv_list_entry.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <exception>
#include <string>

// Fails one op with a result code ("load_failed", "not_found"...), thrown by a target.
class TvListsApplyException : public std::exception {
public:
    explicit TvListsApplyException(QString code)
        : m_code(std::move(code)), m_what("TvListsApplyException(" + m_code.toStdString() + ")")
    {
    }
    const QString& code() const { return m_code; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_code;
    std::string m_what;
};

// The playlists that a phone's changes are applied to. Each operation may throw
// TvListsApplyException to fail its op with that code.
class TvListsTarget {
public:
    virtual ~TvListsTarget() = default;

    // The playlists with their ids, the selected one marked active.
    virtual QCoro::Task<QList<TvListEntry>> lists() = 0;
    // The most playlists kept, 0 for no limit.
    virtual int maxLists() const = 0;
    // Adds a playlist and gives its new id.
    virtual QCoro::Task<QString> add(TvListEntry entry) = 0;
    virtual QCoro::Task<void> edit(QString id, TvListEntry entry) = 0;
    virtual QCoro::Task<void> rename(QString id, QString name) = 0;
    // The op "delete".
    virtual QCoro::Task<void> remove(QString id) = 0;
};
