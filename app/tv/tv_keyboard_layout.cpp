/*
 * Builds the key rows of the on-screen keyboard and tracks which key the cursor is on. configure()
 * turns a field kind and a language into a list of pages, and rebuild() turns the current page and
 * shift state into rows, which rows() converts for QML. press() either changes the page or shift
 * here or returns the key for the caller to type. After a rebuild the cursor has to be set again,
 * since the rows may have become shorter.
 */
#include "app/tv/tv_keyboard_layout.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {

// One page's letters: lower and upper rows of the same lengths (no upper rows: no shift).
struct TvKeyboardLetters {
    QStringList lower;
    QStringList upper;
};

const QString tvDigitRow = QStringLiteral("1234567890");

// Equal row lengths in both cases keep the cursor in place when shift flips. A page name not
// listed here gives no letters, which leaves rebuild() with the bottom row alone.
TvKeyboardLetters tvKeyboardLettersOf(const QString& page)
{
    if (page == QLatin1String("letters") || page == QLatin1String("url"))
        return {{tvDigitRow, QStringLiteral("qwertyuiop"), QStringLiteral("asdfghjkl"), QStringLiteral("zxcvbnm,.")},
                {tvDigitRow, QStringLiteral("QWERTYUIOP"), QStringLiteral("ASDFGHJKL"), QStringLiteral("ZXCVBNM,.")}};
    if (page == QLatin1String("symbols"))
        return {{QStringLiteral("!@#$%^&*()"), QStringLiteral("-_=+[]{}\\|"), QStringLiteral(";:'\",.<>/?"),
                 QStringLiteral("`~€£¥§°×÷")},
                {}};
    if (page == QLatin1String("accents"))
        return {{QStringLiteral("àáâäãåæçèé"), QStringLiteral("êëìíîïñòóô"), QStringLiteral("öõøœùúûüÿß"),
                 QStringLiteral("ğışąćęłńśźż")},
                {QStringLiteral("ÀÁÂÄÃÅÆÇÈÉ"), QStringLiteral("ÊËÌÍÎÏÑÒÓÔ"), QStringLiteral("ÖÕØŒÙÚÛÜŸß"),
                 QStringLiteral("ĞİŞĄĆĘŁŃŚŹŻ")}};
    if (page == QLatin1String("cyrillic"))
        return {{tvDigitRow, QStringLiteral("йцукенгшщзх"), QStringLiteral("фывапролджэ"), QStringLiteral("ячсмитьбюъё")},
                {tvDigitRow, QStringLiteral("ЙЦУКЕНГШЩЗХ"), QStringLiteral("ФЫВАПРОЛДЖЭ"), QStringLiteral("ЯЧСМИТЬБЮЪЁ")}};
    if (page == QLatin1String("arabic"))
        return {{tvDigitRow, QStringLiteral("ضصثقفغعهخحج"), QStringLiteral("شسيبلاتنمكط"), QStringLiteral("ئءؤرىةوزظدذ"),
                 QStringLiteral("أإآ،؟.")},
                {}};
    return {};
}

QString tvKeyboardPageLabel(const QString& page)
{
    if (page == QLatin1String("letters") || page == QLatin1String("url")) return QStringLiteral("abc");
    if (page == QLatin1String("symbols")) return QStringLiteral("?123");
    if (page == QLatin1String("accents")) return QStringLiteral("àé");
    if (page == QLatin1String("cyrillic")) return QStringLiteral("абв");
    if (page == QLatin1String("arabic")) return QStringLiteral("أبج");
    return page;
}

QList<TvKey> tvKeyboardCharacterRow(const QString& characters)
{
    QList<TvKey> row;
    // One key per UTF-16 unit: a character outside the basic plane would be split into two keys.
    for (const QChar character : characters)
        row.append(TvKey{QString(character), TvKeyAction::insert, QString(character), 1});
    return row;
}

QList<TvKey> tvKeyboardEditingKeys()
{
    return {{QStringLiteral("◀"), TvKeyAction::left, {}, 1},
            {QStringLiteral("▶"), TvKeyAction::right, {}, 1},
            {QStringLiteral("⌫"), TvKeyAction::backspace, {}, 1},
            {QStringLiteral("✓"), TvKeyAction::done, {}, 2}};
}

QString tvKeyboardKindName(TvKeyAction action)
{
    switch (action) {
    case TvKeyAction::insert: return QStringLiteral("insert");
    case TvKeyAction::shift: return QStringLiteral("shift");
    case TvKeyAction::page: return QStringLiteral("page");
    case TvKeyAction::space: return QStringLiteral("space");
    case TvKeyAction::backspace: return QStringLiteral("backspace");
    case TvKeyAction::left: return QStringLiteral("left");
    case TvKeyAction::right: return QStringLiteral("right");
    case TvKeyAction::done: return QStringLiteral("done");
    }
    return {};
}

// A key's centre across its row, from 0 to 1: rows of different lengths line up by it.
double tvKeyboardCentre(const QList<TvKey>& row, int column)
{
    int total = 0;
    int before = 0;
    for (int i = 0; i < row.size(); ++i) {
        if (i < column) before += row[i].span;
        total += row[i].span;
    }
    // In a row of ten single keys, column 4 has its centre at 4.5 / 10 = 0.45; in a row of nine it
    // is 4.5 / 9 = 0.5. `column` must lie inside the row, as it indexes it directly.
    return total > 0 ? (before + row[column].span / 2.0) / total : 0.0;
}

} // namespace

TvKeyboardLayout::TvKeyboardLayout(QObject* parent) : QObject(parent)
{
    configure(FieldKind::text, {});
}

TvKeyboardLayout::FieldKind TvKeyboardLayout::kindForHints(int inputMethodHints)
{
    // Hints are bit flags and one is enough; a field with both a digit and an email hint gets the
    // number pad, as digits are tested first.
    if (inputMethodHints & (Qt::ImhDigitsOnly | Qt::ImhFormattedNumbersOnly | Qt::ImhDialableCharactersOnly))
        return FieldKind::digits;
    if (inputMethodHints & (Qt::ImhUrlCharactersOnly | Qt::ImhEmailCharactersOnly)) return FieldKind::url;
    return FieldKind::text;
}

void TvKeyboardLayout::configure(FieldKind kind, const QString& language)
{
    kind_ = kind;
    language_ = language;
    shifted_ = false;
    switch (kind) {
    case FieldKind::digits: pageOrder_ = {QStringLiteral("digits")}; break;
    case FieldKind::url: pageOrder_ = {QStringLiteral("url"), QStringLiteral("symbols")}; break;
    case FieldKind::text:
        pageOrder_ = {QStringLiteral("letters"), QStringLiteral("symbols"), QStringLiteral("accents")};
        // A prefix match, so "ar_EG" adds the Arabic page. The extra page goes last: a Russian or
        // Arabic text field still opens on the Latin letters.
        if (language.startsWith(QLatin1String("ru"))) pageOrder_.append(QStringLiteral("cyrillic"));
        if (language.startsWith(QLatin1String("ar"))) pageOrder_.append(QStringLiteral("arabic"));
        break;
    }
    page_ = pageOrder_.first();
    rebuild();
    // Comes after rebuild() because the clamp measures the new rows.
    setCursor(0, 0);
}

void TvKeyboardLayout::showPage(const QString& page)
{
    if (!pageOrder_.contains(page)) return;
    page_ = page;
    shifted_ = false;
    rebuild();
    setCursor(0, 0);
}

void TvKeyboardLayout::rebuild()
{
    keys_.clear();
    if (page_ == QLatin1String("digits")) {
        // A number pad: no letters at all.
        keys_ = {tvKeyboardCharacterRow(QStringLiteral("123")), tvKeyboardCharacterRow(QStringLiteral("456")),
                 tvKeyboardCharacterRow(QStringLiteral("789"))};
        // With one editing key each, these rows are 4 units wide, like the last row with its 3 +
        // 1. So 0 has its centre at 1.5 / 4 = 0.375, right below 8, and ✓ at 0.875, right below ▶.
        keys_[0].append(TvKey{QStringLiteral("⌫"), TvKeyAction::backspace, {}, 1});
        keys_[1].append(TvKey{QStringLiteral("◀"), TvKeyAction::left, {}, 1});
        keys_[2].append(TvKey{QStringLiteral("▶"), TvKeyAction::right, {}, 1});
        keys_.append(QList<TvKey>{TvKey{QStringLiteral("0"), TvKeyAction::insert, QStringLiteral("0"), 3},
                                  TvKey{QStringLiteral("✓"), TvKeyAction::done, {}, 1}});
        emit layoutChanged();
        return;
    }
    const TvKeyboardLetters letters = tvKeyboardLettersOf(page_);
    const bool hasCase = !letters.upper.isEmpty();
    if (!hasCase) shifted_ = false;
    for (const QString& characters : shifted_ ? letters.upper : letters.lower)
        keys_.append(tvKeyboardCharacterRow(characters));
    if (page_ == QLatin1String("url"))
        keys_.append(tvKeyboardCharacterRow(QStringLiteral(":/.-_@?&=")));

    QList<TvKey> bottom;
    if (hasCase) bottom.append(TvKey{QStringLiteral("⇧"), TvKeyAction::shift, {}, 1});
    // The value carries the page name, not the label: url and letters both read "abc", yet the key
    // on the symbols page leads back to the one this field has.
    for (const QString& other : std::as_const(pageOrder_))
        if (other != page_) bottom.append(TvKey{tvKeyboardPageLabel(other), TvKeyAction::page, other, 1});
    bottom.append(TvKey{QStringLiteral("␣"), TvKeyAction::space, QStringLiteral(" "), 3});
    bottom.append(tvKeyboardEditingKeys());
    keys_.append(bottom);
    emit layoutChanged();
}

QVariantList TvKeyboardLayout::rows() const
{
    QVariantList rows;
    for (const QList<TvKey>& row : keys_) {
        QVariantList keys;
        for (const TvKey& key : row)
            keys.append(QVariantMap{{QStringLiteral("label"), key.label},
                                    {QStringLiteral("span"), key.span},
                                    {QStringLiteral("kind"), tvKeyboardKindName(key.action)},
                                    {QStringLiteral("active"), key.action == TvKeyAction::shift && shifted_}});
        // Wrapped in a QVariant to stay one nested row; appending the bare list would add its keys
        // one by one to the outer list.
        rows.append(QVariant(keys));
    }
    return rows;
}

void TvKeyboardLayout::setCursor(int row, int column)
{
    // std::clamp needs a low bound no greater than the high one, which an empty layout would break
    // with -1.
    if (keys_.isEmpty()) return;
    row = std::clamp(row, 0, int(keys_.size()) - 1);
    column = std::clamp(column, 0, int(keys_[row].size()) - 1);
    if (row == row_ && column == column_) {
        // Signalled even when the place is the same, since a rebuild may have put another key
        // there.
        emit cursorChanged();
        return;
    }
    row_ = row;
    column_ = column;
    emit cursorChanged();
}

bool TvKeyboardLayout::move(TvDirection direction)
{
    if (keys_.isEmpty()) return false;
    switch (direction) {
    case TvDirection::left:
        if (column_ == 0) return false;
        setCursor(row_, column_ - 1);
        return true;
    case TvDirection::right:
        if (column_ + 1 >= keys_[row_].size()) return false;
        setCursor(row_, column_ + 1);
        return true;
    case TvDirection::up:
    case TvDirection::down: {
        const int target = row_ + (direction == TvDirection::up ? -1 : 1);
        if (target < 0 || target >= keys_.size()) return false;
        // The key of the next row right above or below this one's centre.
        const double centre = tvKeyboardCentre(keys_[row_], column_);
        int best = 0;
        // Centres lie between 0 and 1, so the first key always beats 2. From g (0.5) up to the
        // ten-key row, t (0.45) and y (0.55) are equally near; the small tolerance keeps rounding
        // from deciding, and the left one, t, wins.
        double bestGap = 2;
        for (int i = 0; i < keys_[target].size(); ++i) {
            const double gap = std::abs(tvKeyboardCentre(keys_[target], i) - centre);
            if (gap < bestGap - 1e-9) {
                bestGap = gap;
                best = i;
            }
        }
        setCursor(target, best);
        return true;
    }
    }
    return false;
}

// The pointer goes into keys_ and holds until the next rebuild(); it is null when the cursor is
// outside the rows.
const TvKey* TvKeyboardLayout::currentKey() const
{
    if (row_ < 0 || row_ >= keys_.size() || column_ < 0 || column_ >= keys_[row_].size()) return nullptr;
    return &keys_[row_][column_];
}

std::optional<TvKey> TvKeyboardLayout::press()
{
    const TvKey* key = currentKey();
    if (!key) return std::nullopt;
    // Copied, because rebuild() clears the keys that `key` points into.
    const TvKey pressed = *key;
    if (pressed.action == TvKeyAction::shift) {
        shifted_ = !shifted_;
        const int row = row_;
        const int column = column_;
        rebuild();
        // The bottom row is the same in both cases, so the cursor is back on shift and a second
        // press undoes it.
        setCursor(row, column);
        return std::nullopt;
    }
    if (pressed.action == TvKeyAction::page) {
        showPage(pressed.value);
        return std::nullopt;
    }
    // An inserted digit or sign ends shift just as a letter does, while space and backspace leave
    // it on. `pressed` still holds the capital: after shift, the key Q gives "Q" and the rows
    // return to lower case.
    if (pressed.action == TvKeyAction::insert && shifted_) {
        shifted_ = false;
        const int row = row_;
        const int column = column_;
        rebuild();
        setCursor(row, column);
    }
    return pressed;
}
