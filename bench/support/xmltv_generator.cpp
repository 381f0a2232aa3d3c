/*
 * Turns the items of the guide generator into XMLTV text as they arrive, so memory holds about one
 * chunk and not the whole guide. Each callback appends one complete element to a shared buffer and
 * then lets `spill` pass it on once it is large enough. Chunks therefore break only between
 * elements, and run over `chunkBytes` by up to one element.
 */
#include "bench/support/xmltv_generator.h"

#include <cstdio>
#include <string>

namespace {

void appendEscaped(std::string& out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
}

// "20260101063000 +0000"
void appendTime(std::string& out, EpgTime time)
{
    // Fractions of a second are dropped. The divisions round towards zero, so this expects times
    // from 1970 on.
    const qint64 seconds = time.micros() / 1'000'000;
    qint64 days = seconds / 86400;
    const qint64 rest = seconds % 86400;
    // Civil date from days since 1970 (proleptic Gregorian).
    days += 719468;
    // Days now count from 1 March of year 0, in eras of 400 years or 146097 days; with years
    // starting in March, the leap day comes last. For 1 January 2026, day 20454 becomes 739922:
    // era 5, doe 9437, yoe 25, doy 306, mp 10, so day 1, month 1, and year 2025 plus 1 because
    // January belongs to the March year before.
    const qint64 era = days / 146097;
    const qint64 doe = days - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const qint64 day = doy - (153 * mp + 2) / 5 + 1;
    const qint64 month = mp < 10 ? mp + 3 : mp - 9;
    const qint64 year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char text[40];
    std::snprintf(text, sizeof text, "%04lld%02lld%02lld%02lld%02lld%02lld +0000", (long long)year,
                  (long long)month, (long long)day, (long long)(rest / 3600), (long long)(rest / 60 % 60),
                  (long long)(rest % 60));
    out += text;
}

} // namespace

qint64 programmesForXmltvBytes(qint64 bytes)
{
    // Reckons 560 bytes per programme, rounded down: 560000 bytes give 1000, fewer than 560 give
    // 0.
    return bytes / 560;
}

qint64 forEachXmltvChunk(const GuideGeneratorOptions& options, size_t chunkBytes,
                         const std::function<void(std::string_view)>& onChunk)
{
    std::string out;
    out.reserve(chunkBytes + 8192);
    qint64 total = 0;
    const auto spill = [&](bool force) {
        if (out.empty() || (!force && out.size() < chunkBytes)) return;
        total += qint64(out.size());
        // The view points into `out`, which is cleared next, so the receiver must use or copy the
        // text before it returns.
        onChunk(out);
        out.clear();
    };
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
           "<tv generator-info-name=\"bench\">\n";
    forEachGeneratedGuideItem(
        options,
        [&](const GeneratedGuideChannel& c) {
            out += "  <channel id=\"";
            appendEscaped(out, c.id);
            out += "\">\n";
            for (const std::string& name : c.displayNames) {
                out += "    <display-name>";
                appendEscaped(out, name);
                out += "</display-name>\n";
            }
            out += "    <icon src=\"";
            appendEscaped(out, c.icon);
            out += "\" />\n  </channel>\n";
            spill(false);
        },
        [&](const GeneratedProgramme& p) {
            out += "  <programme start=\"";
            appendTime(out, p.start);
            out += "\" stop=\"";
            appendTime(out, p.stop);
            out += "\" channel=\"";
            // Channel id, title and description are required of each programme; a missing
            // sub-title, icon or rating just leaves out its element.
            appendEscaped(out, *p.channelId);
            out += "\">\n    <title lang=\"";
            out += p.lang;
            out += "\">";
            appendEscaped(out, *p.title);
            out += "</title>\n";
            if (p.subTitle) {
                out += "    <sub-title lang=\"";
                out += p.lang;
                out += "\">";
                appendEscaped(out, *p.subTitle);
                out += "</sub-title>\n";
            }
            out += "    <desc lang=\"";
            out += p.lang;
            out += "\">";
            appendEscaped(out, *p.description);
            out += "</desc>\n";
            for (const std::string* category : p.categories) {
                if (!category) continue;
                out += "    <category lang=\"";
                out += p.lang;
                out += "\">";
                appendEscaped(out, *category);
                out += "</category>\n";
            }
            if (p.season) {
                // xmltv_ns counts from zero and the onscreen form from one: season 1, episode 2
                // gives "0.1." and "S1 E2". Season 0 means no episode number.
                out += "    <episode-num system=\"xmltv_ns\">" + std::to_string(p.season - 1) + "." +
                       std::to_string(p.episode - 1) + ".</episode-num>\n";
                out += "    <episode-num system=\"onscreen\">S" + std::to_string(p.season) + " E" +
                       std::to_string(p.episode) + "</episode-num>\n";
            }
            if (p.icon) {
                out += "    <icon src=\"";
                appendEscaped(out, *p.icon);
                out += "\" />\n";
            }
            if (p.rating) {
                out += "    <rating system=\"es\">\n      <value>";
                appendEscaped(out, p.rating);
                out += "</value>\n    </rating>\n";
            }
            out += "  </programme>\n";
            spill(false);
        });
    out += "</tv>\n";
    // Sends the remainder however small, so that the closing tag goes out and is counted in the
    // total.
    spill(true);
    return total;
}
