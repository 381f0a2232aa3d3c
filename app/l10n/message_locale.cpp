/*
 * Wraps ICU's plural rules and number formatters for one language each. `forLanguage` builds an
 * instance on first request and keeps it in a process-wide map under a mutex; after construction
 * the instance is only read. Plural choice asks ICU for the category and then fits it to the forms
 * a message defines, and number formatting falls back to plain Qt digits when ICU reports an
 * error. The select-case lookup at the end is independent of language.
 */
#include "app/l10n/message_locale.h"

#include <QMutex>
#include <QMutexLocker>

#include <map>
#include <optional>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>

namespace {

// Both classes hold UTF-16, so the units are copied as they are. The length is passed because
// ICU's buffer need not end in a null, and the copy lets the result outlive the ICU string.
QString toQString(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

std::optional<PluralForm> formOfKeyword(const icu::UnicodeString& keyword)
{
    static const struct {
        const char16_t* name;
        PluralForm form;
    } keywords[] = {{u"zero", PluralForm::zero}, {u"one", PluralForm::one},   {u"two", PluralForm::two},
                    {u"few", PluralForm::few},   {u"many", PluralForm::many}, {u"other", PluralForm::other}};
    for (const auto& entry : keywords)
        if (keyword == icu::UnicodeString(entry.name)) return entry.form;
    return std::nullopt;
}

} // namespace

// Kept behind a pointer so that the header needs no ICU types.
struct MessageLocale::Formats {
    std::unique_ptr<icu::PluralRules> pluralRules;
    std::optional<icu::number::LocalizedNumberFormatter> wholeNumber;
    std::optional<icu::number::LocalizedNumberFormatter> realNumber;
    std::optional<icu::number::LocalizedNumberFormatter> oneDecimal;
};

MessageLocale::MessageLocale(QString languageCode)
    : m_languageCode(std::move(languageCode)), m_formats(std::make_unique<Formats>())
{
    // Latin digits in every language, Arabic included, so formatted numbers read like plain ones.
    const QByteArray name = m_languageCode.toLatin1() + "@numbers=latn";
    const icu::Locale locale(name.constData());
    m_rightToLeft = locale.isRightToLeft();

    UErrorCode status = U_ZERO_ERROR;
    m_formats->pluralRules.reset(icu::PluralRules::forLocale(locale, status));
    // Null rules tell `pluralCategory` to use its simple one-or-other split.
    if (U_FAILURE(status)) m_formats->pluralRules.reset();

    using namespace icu::number;
    // Half-up replaces ICU's half-even default: 2.25 with one decimal gives 2.3, not 2.2.
    const auto base = NumberFormatter::withLocale(locale).roundingMode(UNUM_ROUND_HALFUP);
    m_formats->wholeNumber = base.precision(Precision::integer());
    m_formats->realNumber = base;
    m_formats->oneDecimal = base.precision(Precision::fixedFraction(1));
}

// Defined here because destroying the unique pointer needs the complete `Formats`.
MessageLocale::~MessageLocale() = default;

const MessageLocale& MessageLocale::forLanguage(QStringView languageCode)
{
    static QMutex mutex;
    static std::map<QString, std::unique_ptr<MessageLocale>> locales;
    // Held through lookup and insertion, so two threads cannot build the same language twice. The
    // returned reference stays valid after unlocking, since entries are never erased and the map
    // owns them by pointer.
    QMutexLocker lock(&mutex);
    const QString code = languageCode.toString();
    auto it = locales.find(code);
    if (it == locales.end())
        it = locales.emplace(code, std::unique_ptr<MessageLocale>(new MessageLocale(code))).first;
    return *it->second;
}

PluralForm MessageLocale::pluralCategory(qint64 count) const
{
    if (!m_formats->pluralRules) return count == 1 ? PluralForm::one : PluralForm::other;
    return formOfKeyword(m_formats->pluralRules->select(double(count))).value_or(PluralForm::other);
}

PluralForm MessageLocale::pluralForm(qint64 count, PluralForms defined) const
{
    if (count == 0 && defined.has(PluralForm::zero)) return PluralForm::zero;
    // Returned without asking `defined`, so a message is expected to carry a one form.
    if (count == 1) return PluralForm::one;
    if (count == 2 && defined.has(PluralForm::two)) return PluralForm::two;
    // Russian 21 has the category one and shares the form of 1; Polish 5 has the category many and
    // drops to other if the message lacks that form.
    const PluralForm category = pluralCategory(count);
    if (defined.has(category)) return category;
    if (category == PluralForm::two && defined.has(PluralForm::few)) return PluralForm::few;
    return PluralForm::other;
}

QString MessageLocale::decimal(qint64 value) const
{
    // ICU calls do nothing once the status holds a failure, so a single check after the chain is
    // enough.
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = m_formats->wholeNumber->formatInt(value, status).toString(status);
    return U_SUCCESS(status) ? toQString(text) : QString::number(value);
}

QString MessageLocale::decimal(double value) const
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = m_formats->realNumber->formatDouble(value, status).toString(status);
    return U_SUCCESS(status) ? toQString(text) : QString::number(value);
}

QString MessageLocale::oneDecimal(double value) const
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = m_formats->oneDecimal->formatDouble(value, status).toString(status);
    return U_SUCCESS(status) ? toQString(text) : QString::number(value, 'f', 1);
}

int chooseSelectCase(QStringView choice, std::initializer_list<QStringView> cases)
{
    // The list's array lives until the call returns, which is as long as the span is used.
    return chooseSelectCase(choice, std::span<const QStringView>(cases.begin(), cases.size()));
}

int chooseSelectCase(QStringView choice, std::span<const QStringView> cases)
{
    const auto indexOf = [&cases](QStringView key) {
        int index = 0;
        for (QStringView candidate : cases) {
            if (candidate == key) return index;
            ++index;
        }
        return -1;
    };
    // The whole choice is tried first, so a case that itself contains a dot can win. With the
    // cases "wide" and "zoom", "VideoFit.zoom" has no exact match, is cut to "zoom" and gives 1.
    const int exact = indexOf(choice);
    if (exact >= 0) return exact;
    const qsizetype dot = choice.lastIndexOf(u'.');
    return dot >= 0 ? indexOf(choice.mid(dot + 1)) : -1;
}
