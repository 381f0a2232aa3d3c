#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/tv_lists/tv_lists_tv_session.h"

// Opens the phone-to-TV pairings: each one a session over the relay's HTTP API. Made once by the
// program's root and handed to the dialog; a test gives sessions of its own.
class TvListsPairings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the program's root")

public:
    // A new session for one pairing, or null when there is no relay.
    using Factory = std::function<std::shared_ptr<TvListsTvSession>(
        std::optional<QString> languageCode, QString platform, TvListsTarget& target, TvListsSessionTimes times)>;

    explicit TvListsPairings(Factory factory, QObject* parent = nullptr);

    // Sessions at the relay the build names (read at each pairing); none without one.
    static Factory relay();

    std::shared_ptr<TvListsTvSession> open(std::optional<QString> languageCode, QString platform,
                                           TvListsTarget& target, TvListsSessionTimes times) const;

private:
    Factory factory_;
};
