#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// One channel of a guide: its guide id (an XMLTV id, or "evento:" and a stream URL for a
// channel made from a channel name), its display names in document order and its logo.
struct EpgChannel {
    QString id;
    QStringList displayNames;
    std::optional<QString> icon;

    bool operator==(const EpgChannel&) const = default;
};
