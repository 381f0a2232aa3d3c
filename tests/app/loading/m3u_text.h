#pragma once

#include <QByteArray>

// A playlist of `entries` live channels in one group, after a header line with `headerAttributes`.
inline QByteArray m3uText(int entries, const QByteArray& headerAttributes = {})
{
    QByteArray text = "#EXTM3U" + (headerAttributes.isEmpty() ? QByteArray() : " " + headerAttributes) + "\n";
    for (int i = 0; i < entries; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "#EXTINF:-1 tvg-id=\"c" + n + "\" group-title=\"News\",Channel " + n +
                "\nhttp://example.test/live/u/p/" + n + ".ts\n";
    }
    return text;
}
