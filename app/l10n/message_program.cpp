/*
 * Interprets compiled message programs: UTF-16 strings in which units from a private-use range are
 * operations and the rest is literal text. `formatMessage` starts a `Runner` over the whole
 * program; `run` copies literals, appends values and hands plural and select operations to methods
 * that pick a branch and call `run` again on its range, so messages can nest. Nested runs share
 * one output string and append in reading order. Lengths are clipped to the enclosing range, so a
 * truncated program yields shorter text.
 */
#include "app/l10n/message_program.h"

#include <QVarLengthArray>

#include <algorithm>

#include "app/l10n/message_locale.h"

namespace {

// Operation code units; see the generator for the layout.
constexpr char16_t argOp = 0xE000;
// Value operations fill 0xE000 to 0xE0FF. A plural unit holds the value index in its low byte and
// is followed by a mask of forms and one sized branch per set bit.
constexpr char16_t pluralOp = 0xE100;
// Followed by the number of cases, a sized key and a sized branch for each, and last the sized
// branch for other.
constexpr char16_t selectOp = 0xE200;
constexpr char16_t lastOp = 0xE2FF;
// The order is part of the program format: these numbers are encoded in the value operations, so
// reordering would change how existing programs print.
enum ValueFormat { plain, decimal, oneDecimal, text };

class Runner {
public:
    Runner(QStringView program, std::span<const MessageArg> values, const MessageLocale& locale, QString& out)
        : m_program(program), m_values(values), m_locale(locale), m_out(out)
    {
    }

    void run(qsizetype pos, qsizetype end)
    {
        qsizetype literalStart = pos;
        while (pos < end) {
            const char16_t unit = m_program[pos].unicode();
            if (unit < argOp || unit > lastOp) {
                ++pos;
                continue;
            }
            // Literal units are collected as a range and copied in one go when an operation
            // interrupts them.
            appendLiteral(literalStart, pos);
            ++pos;
            // The upper three bits of the low byte are the format and the lower five the value
            // index: 0xE025 has 0x25 = 37, so 37 >> 5 = 1 (decimal) and 37 & 31 = 5, the sixth
            // value.
            if (unit < pluralOp)
                appendValue((unit - argOp) >> 5, (unit - argOp) & 31);
            else if (unit < selectOp)
                pos = plural(unit - pluralOp, pos, end);
            else
                pos = select(unit - selectOp, pos, end);
            // `pos` is now behind the operation's operands and branches; without this restart they
            // would be copied out as text.
            literalStart = pos;
        }
        appendLiteral(literalStart, end);
    }

private:
    MessageArg value(int index) const
    {
        // The empty text stands in for a missing value because it also reads as 0 through
        // `integer()` and `number()`.
        return index < qsizetype(m_values.size()) ? m_values[index] : MessageArg(QStringView());
    }

    void appendLiteral(qsizetype from, qsizetype to)
    {
        if (to > from) m_out += m_program.sliced(from, to - from);
    }

    void appendValue(int format, int index)
    {
        const MessageArg arg = value(index);
        switch (format) {
        case plain:
            m_out += QString::number(arg.integer());
            break;
        case decimal:
            // A real number keeps its fraction; the other kinds go through the whole-number
            // format.
            m_out += arg.kind() == MessageArg::Kind::number ? m_locale.decimal(arg.number())
                                                            : m_locale.decimal(arg.integer());
            break;
        case oneDecimal:
            m_out += m_locale.oneDecimal(arg.number());
            break;
        default:
            m_out += arg.text();
        }
    }

    // Reads one size unit and returns the range it announces, clipped to the enclosing range.
    std::pair<qsizetype, qsizetype> sized(qsizetype& pos, qsizetype end) const
    {
        if (pos >= end) return {end, end};
        const qsizetype length = m_program[pos++].unicode();
        const qsizetype from = pos;
        // The cursor moves past the range even when the caller ignores it, which is how unchosen
        // branches are skipped.
        pos = std::min(pos + length, end);
        return {from, pos};
    }

    qsizetype plural(int index, qsizetype pos, qsizetype end)
    {
        if (pos >= end) return end;
        const quint8 mask = quint8(m_program[pos++].unicode());
        const PluralForm chosen = m_locale.pluralForm(value(index).integer(), PluralForms::fromMask(mask));
        // Branches are stored in enumerator order. A mask of 34 (bits 1 and 5) announces one, then
        // other. The loop goes on after the chosen branch has run, because `pos` must end behind
        // the last one.
        for (int form = 0; form <= int(PluralForm::other); ++form) {
            if (!(mask & (1u << form))) continue;
            const auto [from, to] = sized(pos, end);
            if (form == int(chosen)) run(from, to);
        }
        return pos;
    }

    qsizetype select(int index, qsizetype pos, qsizetype end)
    {
        if (pos >= end) return end;
        const int count = m_program[pos++].unicode();
        // Keys and branches stay in step by index, and up to 16 cases need no heap allocation.
        QVarLengthArray<QStringView, 16> keys;
        QVarLengthArray<std::pair<qsizetype, qsizetype>, 16> branches;
        for (int i = 0; i < count; ++i) {
            const auto [keyFrom, keyTo] = sized(pos, end);
            keys.append(m_program.sliced(keyFrom, keyTo - keyFrom));
            branches.append(sized(pos, end));
        }
        const auto other = sized(pos, end);
        const int chosen =
            chooseSelectCase(value(index).text(), std::span<const QStringView>(keys.data(), keys.size()));
        const auto [from, to] = chosen >= 0 ? branches[chosen] : other;
        run(from, to);
        return pos;
    }

    QStringView m_program;
    std::span<const MessageArg> m_values;
    const MessageLocale& m_locale;
    QString& m_out;
};

} // namespace

qint64 MessageArg::integer() const
{
    switch (m_kind) {
    case Kind::integer:
        return m_integer;
    case Kind::number:
        // Truncates toward zero, so 2.9 selects plural forms as 2.
        return qint64(m_number);
    default:
        return 0;
    }
}

double MessageArg::number() const
{
    return m_kind == Kind::integer ? double(m_integer) : m_kind == Kind::number ? m_number : 0.0;
}

QString formatMessage(QStringView program, std::span<const MessageArg> values, const MessageLocale& locale)
{
    QString out;
    out.reserve(program.size() + 16);
    Runner(program, values, locale, out).run(0, program.size());
    return out;
}

QString literalMessage(QStringView program)
{
    // The result points into `program`, whose data must outlive it and its shared copies. Nothing
    // is interpreted here, so operation units would show up as raw characters.
    return QString::fromRawData(reinterpret_cast<const QChar*>(program.utf16()), program.size());
}
