#include "core/update/app_version.h"

#include "core/models/text_rules.h"

namespace {

bool isLabelChar(char16_t c)
{
    return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-';
}

class VersionReader {
public:
    explicit VersionReader(QStringView text) : text_(text) {}

    bool atEnd() const { return pos_ == text_.size(); }
    char16_t peek() const { return atEnd() ? u'\0' : text_[pos_].unicode(); }
    bool take(char16_t c)
    {
        if (atEnd() || peek() != c) return false;
        ++pos_;
        return true;
    }

    // One or more ASCII digits as a 64-bit number; none when absent or too large.
    std::optional<qint64> number()
    {
        const qsizetype start = pos_;
        while (!atEnd() && isAsciiDigit(peek()))
            ++pos_;
        if (pos_ == start) return std::nullopt;
        bool ok = false;
        const qint64 value = text_.sliced(start, pos_ - start).toLongLong(&ok);
        return ok ? std::optional(value) : std::nullopt;
    }

    // A marker followed by at least one label character (the pre-release and build parts).
    // The label set holds neither blanks nor "+", so taking all of them is what the grammar
    // allows. Returns whether the part is present; `valid` turns false for a bare marker.
    bool part(char16_t marker, bool& valid)
    {
        if (!take(marker)) return false;
        const qsizetype start = pos_;
        while (!atEnd() && isLabelChar(peek()))
            ++pos_;
        if (pos_ == start) valid = false;
        return true;
    }

    void skipSpace()
    {
        while (!atEnd() && isPatternSpace(peek()))
            ++pos_;
    }

private:
    QStringView text_;
    qsizetype pos_ = 0;
};

} // namespace

std::optional<AppVersion> AppVersion::tryParse(const QString& text)
{
    VersionReader in(text);
    in.skipSpace();
    in.take(u'v');
    AppVersion version;
    const auto major = in.number();
    if (!major || !in.take(u'.')) return std::nullopt;
    const auto minor = in.number();
    if (!minor || !in.take(u'.')) return std::nullopt;
    const auto patch = in.number();
    if (!patch) return std::nullopt;
    bool valid = true;
    version.preRelease = in.part(u'-', valid);
    in.part(u'+', valid);
    in.skipSpace();
    if (!valid || !in.atEnd()) return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

std::optional<AppVersion> AppVersion::tryParse(const std::optional<QString>& text)
{
    return text ? tryParse(*text) : std::nullopt;
}

int AppVersion::compareTo(const AppVersion& other) const
{
    if (major != other.major) return major < other.major ? -1 : 1;
    if (minor != other.minor) return minor < other.minor ? -1 : 1;
    if (patch != other.patch) return patch < other.patch ? -1 : 1;
    if (preRelease == other.preRelease) return 0;
    return preRelease ? -1 : 1;
}

QString AppVersion::toString() const
{
    QString text = QString::number(major) + u'.' + QString::number(minor) + u'.' + QString::number(patch);
    if (preRelease) text += QStringLiteral("-pre");
    return text;
}
