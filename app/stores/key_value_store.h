#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// Text values under text keys: every setting and small persistent record of the program.
// Reads answer at once with the newest value, also while its save is still running; writes
// complete when the value is stored and fail (IoError) when it could not be.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    virtual std::optional<QString> getString(const QString& key) const = 0;
    virtual QCoro::Task<void> setString(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;

    // False while the stored value of `key` could not be read (the user's key was out of
    // reach): getString then shows nothing, and a write decided on that would replace values
    // nobody saw.
    virtual bool valueKnown(const QString& key) const
    {
        Q_UNUSED(key);
        return true;
    }
    // Tries once more to read what could not be read; true once every value is known.
    virtual QCoro::Task<bool> readAgain() { co_return true; }
};
