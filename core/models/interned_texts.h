#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <optional>

// Texts that records repeat (countries, languages, group names), each decoded from UTF-8 once
// and shared from then on instead of allocated per record. Bounded: a hostile file cannot
// make the table grow without end.
class InternedTexts {
public:
    QString text(QByteArrayView utf8);
    std::optional<QString> text(std::optional<QByteArrayView> utf8)
    {
        if (!utf8) return std::nullopt;
        return text(*utf8);
    }

private:
    QHash<QByteArray, QString> m_texts;
};
