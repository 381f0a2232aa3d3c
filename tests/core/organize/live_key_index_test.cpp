#include <gtest/gtest.h>

#include "core/organize/live_key_index.h"

#include <QHash>

// A big index (cut into tables filled at once) finds every key's copy, the later copy of a key
// met twice, and no key it was not given; a small one the same.
TEST(LiveKeyIndex, FindsEveryKeyTheLaterCopyOfARepeatedOne)
{
    for (const int count : {1000, 70000, 200000}) {
        SCOPED_TRACE(count);
        QList<QString> keys;
        std::vector<LiveKeyIndex::Copy> copies;
        QHash<QString, int> last;
        for (int i = 0; i < count; ++i) {
            // Every tenth key repeats one met earlier.
            keys.append(i % 10 == 9 ? keys[i / 2] : QStringLiteral("key-%1").arg(i));
            copies.push_back({quint32(i), quint32(i % 3)});
            last[keys.constLast()] = i;
        }
        const LiveKeyIndex index(keys, copies);
        EXPECT_EQ(index.size(), last.size());
        const auto keyOf = [&](LiveKeyIndex::Copy copy) -> std::optional<QString> {
            if (copy.copy != copy.entry % 3) return std::nullopt;
            return keys[qsizetype(copy.entry)];
        };
        int wrong = 0;
        for (auto it = last.cbegin(); it != last.cend(); ++it) {
            const std::optional<LiveKeyIndex::Copy> found = index.find(it.key(), keyOf);
            if (!found || found->entry != quint32(it.value())) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_FALSE(index.find(QStringLiteral("absent"), keyOf));
    }
}
