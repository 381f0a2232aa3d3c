#pragma once

#include <QString>
#include <QStringView>

#include <span>

class MessageLocale;

// One value handed to a message: a whole number, a real number or a text (viewed, not copied:
// it must outlive the call).
class MessageArg {
public:
    enum class Kind : quint8 { integer, number, text };

    MessageArg() : MessageArg(qint64(0)) {}
    MessageArg(qint64 value) : m_kind(Kind::integer), m_integer(value) {}
    MessageArg(int value) : MessageArg(qint64(value)) {}
    MessageArg(double value) : m_kind(Kind::number), m_number(value) {}
    MessageArg(QStringView value) : m_kind(Kind::text), m_text(value) {}
    MessageArg(const QString& value) : MessageArg(QStringView(value)) {}

    Kind kind() const { return m_kind; }
    qint64 integer() const;
    double number() const;
    QStringView text() const { return m_text; }

private:
    Kind m_kind;
    qint64 m_integer = 0;
    double m_number = 0;
    QStringView m_text;
};

// A catalogue key and the kinds of its values in order: "i" integer, "n" number, "t" text.
struct MessageKey {
    const char* name;
    const char* valueKinds;
};

// The text of a compiled message program (built by the catalogue generator) with its values.
// Values missing from the list read as 0 or an empty text; the result never fails.
QString formatMessage(QStringView program, std::span<const MessageArg> values, const MessageLocale& locale);
// The text of a program without values, sharing the static data instead of copying it.
QString literalMessage(QStringView program);
