/*
 * Looks in a URL for "/kind/user/password/file" and reads from it the kind and, on request, the
 * stream id. findStreamPath tries the slashes from left to right, and the first one from which the
 * whole layout fits decides. contentKindOfUrl trims the URL first and takes a missing match as
 * live.
 */
#include "core/models/content_kind.h"

#include "core/models/stream_path.h"
#include "core/models/text_rules.h"

namespace {

bool isSegmentChar(char16_t c)
{
    return c != '/' && c != '?' && c != '#';
}

char16_t asciiLower(char16_t c)
{
    return c >= 'A' && c <= 'Z' ? char16_t(c + 0x20) : c;
}

// Only ASCII letters fold: U+017F is no "s" here, unlike under Unicode case folding.
bool equalsAsciiCaseInsensitive(const char16_t* text, const char* lowerWord, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i) {
        if (asciiLower(text[i]) != char16_t(lowerWord[i])) return false;
    }
    return true;
}

// Length of the kind word at `at`, followed by "/", and its kind; 0 when there is none.
qsizetype matchKindWord(const char16_t* s, qsizetype n, qsizetype at, ContentKind* kind)
{
    if (at >= n) return 0;
    const char* word = nullptr;
    qsizetype length = 0;
    switch (asciiLower(s[at])) {
    case 'l':
        word = "live", length = 4, *kind = ContentKind::live;
        break;
    case 'm':
        word = "movie", length = 5, *kind = ContentKind::movie;
        break;
    case 's':
        word = "series", length = 6, *kind = ContentKind::series;
        break;
    default:
        return 0;
    }
    // The length test comes first: it keeps the read of the "/" and the word comparison inside the
    // text.
    if (at + length >= n || s[at + length] != '/' || !equalsAsciiCaseInsensitive(s + at, word, length))
        return 0;
    return length;
}

} // namespace

std::optional<StreamPath> findStreamPath(QStringView url, bool withStreamId)
{
    const auto* s = reinterpret_cast<const char16_t*>(url.utf16());
    const qsizetype n = url.size();
    // Once a rest after "?" or "#" is known to hold a line break, every later one does too.
    qsizetype breakFreeFrom = -1; // -1: not known yet

    for (qsizetype slash = 0; slash < n; ++slash) {
        if (s[slash] != '/') continue;
        ContentKind kind = ContentKind::live;
        const qsizetype wordLength = matchKindWord(s, n, slash + 1, &kind);
        if (wordLength == 0) continue;
        qsizetype p = slash + 1 + wordLength + 1;

        // User name and password: non-empty, each ended by "/".
        bool ok = true;
        for (int segment = 0; segment < 2 && ok; ++segment) {
            const qsizetype start = p;
            while (p < n && isSegmentChar(s[p]))
                ++p;
            ok = p > start && p < n && s[p] == '/';
            // After a failed segment this can leave p past n, but the check below drops that p
            // unread.
            ++p;
        }
        if (!ok) continue;

        const qsizetype fileStart = p;
        qsizetype firstDot = -1;
        while (p < n && isSegmentChar(s[p])) {
            if (firstDot < 0 && s[p] == '.') firstDot = p;
            ++p;
        }
        if (p == fileStart) continue;
        if (p < n) {
            // A further "/" means the layout began too early: in "/live/movie/u/p/1.ts" the first
            // slash takes "p" as the file, and the later "/movie" matches.
            if (s[p] == '/') continue;
            if (breakFreeFrom < 0) {
                breakFreeFrom = n;
                // Walks back to the last line break: one found at 12 leaves 13 here, so a "?" at
                // 10 is refused and one at 15 passes.
                for (qsizetype i = n - 1; i >= 0 && !isLineTerminator(s[i]); --i)
                    breakFreeFrom = i;
            }
            if (p < breakFreeFrom) continue;
        }

        StreamPath match{kind, {}};
        if (withStreamId) {
            // The id stops at the first dot, so "7.tar.gz" gives "7"; ".ts" has an empty id and
            // matches only when no id is asked for.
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
