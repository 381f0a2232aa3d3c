#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>
#include <memory>
#include <span>

// The forms a plural message can give; the catalogue's plural rule picks one per count.
enum class PluralForm : quint8 { zero, one, two, few, many, other };

// The set of forms that one plural message defines.
class PluralForms {
public:
    constexpr PluralForms(std::initializer_list<PluralForm> forms)
    {
        for (PluralForm form : forms)
            m_bits |= bit(form);
    }
    static constexpr PluralForms fromMask(quint8 bits)
    {
        PluralForms forms{};
        forms.m_bits = bits;
        return forms;
    }
    constexpr bool has(PluralForm form) const { return (m_bits & bit(form)) != 0; }

private:
    static constexpr quint8 bit(PluralForm form) { return quint8(1u << quint8(form)); }
    quint8 m_bits = 0;
};

// Plural rules and number formats of one interface language, built once per language and
// shared by every table of it. Safe to use from any thread.
class MessageLocale {
public:
    // The formats of a bare language code ("fr"); made on first use and kept for the process.
    static const MessageLocale& forLanguage(QStringView languageCode);

    ~MessageLocale();
    MessageLocale(const MessageLocale&) = delete;
    MessageLocale& operator=(const MessageLocale&) = delete;

    const QString& languageCode() const { return m_languageCode; }

    // 0 takes the zero form and 2 the two form when the message has them, 1 always the one
    // form; any other count the form of its CLDR category, a missing zero, few or many form
    // falling back to other and a missing two form to few, then other.
    PluralForm pluralForm(qint64 count, PluralForms defined) const;
    // The CLDR plural category of a count in this language.
    PluralForm pluralCategory(qint64 count) const;
    // Whether the language is written from right to left (screens mirror their layout).
    bool rightToLeft() const { return m_rightToLeft; }

    // The language's decimal pattern: grouping, no fraction digits for whole numbers.
    QString decimal(qint64 value) const;
    QString decimal(double value) const;
    // The same pattern with exactly one digit after the decimal separator.
    QString oneDecimal(double value) const;

private:
    struct Formats;
    explicit MessageLocale(QString languageCode);

    QString m_languageCode;
    bool m_rightToLeft = false;
    std::unique_ptr<Formats> m_formats;
};

// The index of the select case that a choice takes: the case equal to it, else the case equal
// to the part after its last "."; -1 when neither exists (the other case).
int chooseSelectCase(QStringView choice, std::span<const QStringView> cases);
int chooseSelectCase(QStringView choice, std::initializer_list<QStringView> cases);
