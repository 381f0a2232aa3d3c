#pragma once

#include "core/models/text_rules.h"

#include <QList>
#include <QString>
#include <QStringView>

// The lower-cased titles of a list, one after another in a single buffer: lowered once, and a
// search then walks memory in order instead of one allocation per title.
class SearchTitles {
public:
    SearchTitles() = default;

    // `titleAt(i)` gives the title of item i as shown.
    template <typename TitleAt> static SearchTitles lowerCasedOf(qsizetype count, TitleAt&& titleAt)
    {
        SearchTitles titles;
        titles.m_starts.reserve(count + 1);
        titles.m_starts.append(0);
        for (qsizetype i = 0; i < count; ++i) {
            titles.m_text.append(lowerCased(titleAt(i)));
            titles.m_starts.append(titles.m_text.size());
        }
        titles.m_text.squeeze();
        return titles;
    }

    qsizetype size() const { return m_starts.isEmpty() ? 0 : m_starts.size() - 1; }

    QStringView at(qsizetype i) const
    {
        return QStringView(m_text).sliced(m_starts[i], m_starts[i + 1] - m_starts[i]);
    }

private:
    QString m_text;
    QList<qsizetype> m_starts; // where each title begins, then the end of the last
};
