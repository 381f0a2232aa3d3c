#include "core/models/content_kind.h"

#include "core/models/stream_path.h"
#include "core/models/text_rules.h"

namespace {

bool isSegmentChar(char16_t c)
{
    return c != '/' && c != '?' && c != '#';
}

// Only ASCII letters fold: "\u017F" is no "s" here, unlike under Unicode case folding.
bool equalsAsciiCaseInsensitive(QStringView text, QLatin1StringView lowerWord)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        if (c >= 'A' && c <= 'Z') c = char16_t(c + 0x20);
        if (c != char16_t(lowerWord[i].unicode())) return false;
    }
    return true;
}

// Length of the kind word at `at` (compared without letter case) and its kind, 0 when none.
qsizetype matchKindWord(QStringView url, qsizetype at, ContentKind* kind)
{
    static constexpr struct {
        QLatin1StringView word;
        ContentKind kind;
    } words[] = {{QLatin1StringView("live"), ContentKind::live},
                 {QLatin1StringView("movie"), ContentKind::movie},
                 {QLatin1StringView("series"), ContentKind::series}};
    for (const auto& w : words) {
        const qsizetype end = at + w.word.size();
        if (end < url.size() && url[end] == u'/' &&
            equalsAsciiCaseInsensitive(url.sliced(at, w.word.size()), w.word)) {
            *kind = w.kind;
            return w.word.size();
        }
    }
    return 0;
}

} // namespace

std::optional<StreamPath> findStreamPath(QStringView url, bool withStreamId)
{
    const qsizetype n = url.size();
    // "[?#].*$" only matches a "?" or "#" after the last line break.
    qsizetype lastBreak = -1;
    for (qsizetype i = n - 1; i >= 0; --i) {
        if (isLineTerminator(url[i].unicode())) {
            lastBreak = i;
            break;
        }
    }

    for (qsizetype slash = url.indexOf(u'/'); slash >= 0; slash = url.indexOf(u'/', slash + 1)) {
        ContentKind kind = ContentKind::live;
        const qsizetype wordLength = matchKindWord(url, slash + 1, &kind);
        if (wordLength == 0) continue;
        qsizetype p = slash + 1 + wordLength + 1;

        // User name and password: non-empty, each ended by "/".
        bool ok = true;
        for (int segment = 0; segment < 2 && ok; ++segment) {
            const qsizetype start = p;
            while (p < n && isSegmentChar(url[p].unicode()))
                ++p;
            ok = p > start && p < n && url[p] == u'/';
            ++p;
        }
        if (!ok) continue;

        const qsizetype fileStart = p;
        qsizetype firstDot = -1;
        while (p < n && isSegmentChar(url[p].unicode())) {
            if (firstDot < 0 && url[p] == u'.') firstDot = p;
            ++p;
        }
        if (p == fileStart) continue;
        if (p < n && (url[p] == u'/' || p < lastBreak)) continue;

        StreamPath match{kind, {}};
        if (withStreamId) {
            const qsizetype idEnd = firstDot < 0 ? p : firstDot;
            if (idEnd == fileStart) continue;
            match.streamId = url.sliced(fileStart, idEnd - fileStart);
        }
        return match;
    }
    return std::nullopt;
}

ContentKind contentKindOfUrl(QStringView url)
{
    const auto match = findStreamPath(trimText(url), false);
    return match ? match->kind : ContentKind::live;
}
