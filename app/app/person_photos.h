#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

// Photos of cast members for the detail pages, one lookup per lower-cased name. Until the
// encyclopedia's lookups exist it answers nothing.
class PersonPhotos : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<std::optional<QString>> photoOf(QString name)
    {
        Q_UNUSED(name);
        co_return std::nullopt;
    }
};
