// Fuzz target for the streaming XMLTV reader (libFuzzer).
//
// The first input byte picks the chunk size the document is fed in (its value, 0 for whole) and
// the second the filter; the rest is the document. Checked: no crash or sanitizer report, the
// same outcome whatever the chunking, and the same guide as a plain expat reading whenever expat
// reads the document.
#include "core/epg/xmltv_reader.h"
#include "fuzz/fuzz_seeds.h"
#include "tests/core/epg/expat_reference.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

namespace {

std::optional<QByteArray> readerJson(const QByteArray& xml, const PackedEpgFilter& filter, qsizetype chunk)
{
    XmltvReader reader(filter);
    try {
        for (qsizetype at = 0; at < xml.size(); at += chunk)
            reader.feed(std::string_view(xml.constData() + at, size_t(std::min(chunk, xml.size() - at))));
        return reader.finish().toJson();
    } catch (const XmltvError&) {
        return std::nullopt;
    }
}

PackedEpgFilter filterFor(uint8_t choice)
{
    const EpgTime from = *EpgTime::fromMillis(1'709'290'800'000); // 2024-03-01 11:00 UTC
    switch (choice % 3) {
    case 1:
        return EpgFilter{QSet<QString>{"la1.es", "BBC1.uk"}, QSet<QString>{"canal sur"}, {}, {}}.pack();
    case 2:
        return EpgFilter{QSet<QString>{"la1.es"}, std::nullopt, from, from + std::chrono::hours(4)}.pack();
    default:
        return {};
    }
}

const char* const kSeeds[] = {
    ("<?xml version=\"1.0\"?>\n<tv><channel id=\"la1.es\"><display-name>La 1</display-name>"
     "<icon src=\"i.png\"/></channel><programme start=\"20240301120000 +0000\" stop=\"20240301130000 +0000\" "
     "channel=\"la1.es\"><title lang=\"es\">A &amp; B</title><desc>d&#233;</desc><category>c</category>"
     "<icon src='p.jpg'/></programme></tv>"),
    ("<!DOCTYPE tv [<!ELEMENT tv ANY>]><tv><!-- c --><?pi x?><programme channel='BBC1.UK' "
     "start='20240301120000' stop='20240301140000 +0100'><title><![CDATA[x<y]]></title></programme></tv>"),
    "\xEF\xBB\xBF<tv><x><channel id='a'><display-name>Canal Sur HD</display-name></channel></x></tv>",
    // A dropped programme whose body holds what could end it early.
    ("<tv><channel id='la1.es'/><programme channel='x' start='20240301120000' stop='20240301130000'>"
     "<title>a</title><!-- </programme> --><programme channel='la1.es'><t/></programme><programme/>"
     "<![CDATA[</programme>]]><?p </programme>?><programmes/></programme ><programme channel='la1.es' "
     "start='20240301120000 +0000' stop='20240301130000 +0000'><title>b</title></programme></tv>"),
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const QByteArray xml(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const PackedEpgFilter filter = filterFor(data[1]);
    const std::optional<QByteArray> whole = readerJson(xml, filter, xml.size() + 1);
    if (data[0] != 0 && readerJson(xml, filter, data[0]) != whole) std::abort();
    if (const std::optional<QByteArray> expected = expatJson(xml, filter))
        if (whole != expected) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    QList<QByteArray> seeds;
    int n = 0;
    for (const char* seed : kSeeds)
        for (const char chunk : {'\0', '\1', '\7'})
            seeds.append(QByteArray(1, chunk) + QByteArray(1, char(++n % 3)) + seed);
    fuzz_seeds::writeIfEmpty(*argc, *argv, seeds);
    return 0;
}
