#include <gtest/gtest.h>

#include "core/m3u/m3u_extinf_scan.h"

#include <map>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using ScannedAttribute = std::pair<std::string, std::string>;

struct ScannedLine {
    qsizetype separator = -1;
    std::vector<ScannedAttribute> attributes;
    bool operator==(const ScannedLine&) const = default;
};

void PrintTo(const ScannedLine& line, std::ostream* out)
{
    *out << "separator " << line.separator;
    for (const ScannedAttribute& attribute : line.attributes)
        *out << " [" << attribute.first << "=" << attribute.second << "]";
}

// What the line's parts give when read one after another: the separator, then the attributes
// between the duration and it.
ScannedLine scanByParts(const std::string& line)
{
    const QByteArrayView text(line.data(), qsizetype(line.size()));
    ScannedLine out;
    out.separator = M3uParser::titleSeparator(text);
    const QByteArrayView part = out.separator < 0 ? text : text.first(out.separator);
    M3uParser::forEachAttribute(part.sliced(M3uParser::durationLength(part)),
                                [&](QByteArrayView name, QByteArrayView value) {
                                    out.attributes.emplace_back(name.toByteArray().toStdString(),
                                                                value.toByteArray().toStdString());
                                });
    return out;
}

// The same through one scanner kept from line to line, as a parse keeps it; each line is followed
// by bytes that are not zero, which the scan must not take for part of the line.
class ScanFromLineToLine {
public:
    ScannedLine scan(const std::string& line)
    {
        std::string padded = line + std::string(M3uExtInfScan::kPadding, '"');
        const QByteArrayView text(padded.data(), qsizetype(line.size()));
        ScannedLine out;
        out.separator = m_scan.scan(
            text, [this](QByteArrayView name) { return classOf(name.toByteArray().toStdString()); },
            [&](int kind, QByteArrayView value) {
                out.attributes.emplace_back(m_names[size_t(kind)], value.toByteArray().toStdString());
            });
        return out;
    }

private:
    int classOf(const std::string& name)
    {
        auto [it, added] = m_classes.try_emplace(name, int(m_names.size()));
        if (added) m_names.push_back(name);
        return it->second;
    }

    M3uExtInfScan m_scan;
    std::map<std::string, int> m_classes;
    std::vector<std::string> m_names;
};

// Lines of a list repeat their layout, now and then with a change anywhere: the remembered
// stretches between values must give a match exactly where the rule does, and none where it
// does not. Values and changes are drawn from the syntax bytes, name bytes and a UTF-8 lead
// byte; lengths cross the 64-byte blocks, and a few lines are longer than the masks hold.
TEST(M3uExtInfScan, FindsWhatTheLinesPartsFindFromLineToLine)
{
    std::mt19937 random(841);
    auto pick = [&](size_t n) { return size_t(random() % n); };
    const std::string alphabet = "aZ09_.- =\",\xC3";
    auto value = [&](size_t longest) {
        std::string text(pick(longest + 1), 'v');
        for (char& c : text) {
            if (pick(8) == 0) c = alphabet[pick(alphabet.size())];
        }
        return text;
    };
    const std::vector<std::string> names = {"tvg-id", "tvg-name", "TVG-LOGO", "group-title", "catchup",
                                            "catchup-source", "x", "a-very-long-attribute-name-indeed"};
    ScanFromLineToLine scanner;
    std::vector<std::string> layout;
    for (int i = 0; i < 20000; ++i) {
        if (i % 50 == 0) {
            layout.clear();
            for (size_t n = pick(14); n > 0; --n)
                layout.push_back(names[pick(names.size())]);
        }
        std::string line = pick(4) ? "-1" : value(6);
        for (const std::string& name : layout) {
            line += pick(10) ? " " : "";
            line += name + "=\"" + value(pick(6) ? 20 : 150) + '"';
        }
        if (pick(3)) line += ',' + value(30);
        for (size_t n = pick(10) == 0 ? pick(4) + 1 : 0; n > 0 && !line.empty(); --n) {
            const size_t at = pick(line.size());
            if (pick(2))
                line.erase(at, 1);
            else
                line.insert(at, 1, alphabet[pick(alphabet.size())]);
        }
        if (i % 997 == 0) line += std::string(2100, 'w');
        ASSERT_EQ(scanner.scan(line), scanByParts(line)) << i << ": " << line;
    }
}

} // namespace
