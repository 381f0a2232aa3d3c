#include "core/ads/vast_reader.h"

#include "core/models/text_rules.h"

#include <QUrl>

#include "core/ads/vast_time.h"
#include "core/ads/vast_xml_document.h"

namespace {

constexpr int vastPreferredMaxWidth = 1280;

int vastFirstNamed(const VastXmlDocument& document, int within, QStringView name)
{
    if (document.at(within).name == name) return within;
    return document.findFirst(within, name);
}

void vastCollect(const VastXmlDocument& document, int ad, VastAd& into)
{
    for (int i = ad + 1; i < document.at(ad).end; ++i) {
        const VastXmlDocument::Element& element = document.at(i);
        const QString text = element.text.trimmed();
        if (text.isEmpty()) continue;
        if (element.name == u"Impression") {
            into.impressions.append(text);
        } else if (element.name == u"Error") {
            into.errorUrls.append(text);
        } else if (element.name == u"Tracking") {
            if (const std::optional<QString> event = document.attribute(i, u"event"))
                into.tracking[*event].append(text);
        }
    }
}

std::optional<QString> vastChooseMediaFile(const VastXmlDocument& document, int linear)
{
    struct Candidate {
        QString url;
        int width = 0;
    };
    std::optional<Candidate> fitting; // the widest at most 1280 wide
    std::optional<Candidate> narrowest;
    for (const int index : document.findAll(linear, u"MediaFile")) {
        const QString url = document.at(index).text.trimmed();
        if (url.isEmpty()) continue;
        const QString type = asciiLowerCased(document.attribute(index, u"type").value_or(QString()));
        if (!type.isEmpty() && !type.contains(QLatin1String("mp4"))) continue;
        if (!url.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) continue;
        bool ok = false;
        int width = document.attribute(index, u"width").value_or(QString()).toInt(&ok);
        if (!ok) width = 0;
        const Candidate candidate{url, width};
        if (width <= vastPreferredMaxWidth && (!fitting || width > fitting->width)) fitting = candidate;
        if (!narrowest || width < narrowest->width) narrowest = candidate;
    }
    if (fitting) return fitting->url;
    if (narrowest) return narrowest->url;
    return std::nullopt;
}

} // namespace

bool isVastFetchableUri(const QString& uri)
{
    const QUrl url(uri, QUrl::StrictMode);
    const QString scheme = asciiLowerCased(url.scheme());
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QCoro::Task<std::optional<VastAd>> resolveVast(QString document, VastFetch fetch)
{
    VastAd ad;
    int hops = 0;
    QString current = std::move(document);
    while (true) {
        const std::optional<VastXmlDocument> parsed = VastXmlDocument::parse(current);
        if (!parsed) co_return std::nullopt;
        const int adElement = vastFirstNamed(*parsed, 0, u"Ad");
        if (adElement < 0) co_return std::nullopt;
        vastCollect(*parsed, adElement, ad);

        if (const int wrapper = parsed->firstChild(adElement, u"Wrapper"); wrapper >= 0) {
            const int tag = parsed->firstChild(wrapper, u"VASTAdTagURI");
            const QString uri = tag >= 0 ? parsed->at(tag).text.trimmed() : QString();
            if (uri.isEmpty() || hops == vastMaxWrapperHops) co_return std::nullopt;
            // A wrapper from an ad server never makes us read local files or other schemes.
            if (!isVastFetchableUri(uri)) co_return std::nullopt;
            auto fetching = fetch(uri);
            std::optional<QString> next = co_await std::move(fetching);
            ++hops;
            if (!next) co_return std::nullopt;
            current = std::move(*next);
            continue;
        }

        const int inLine = parsed->firstChild(adElement, u"InLine");
        if (inLine < 0) co_return std::nullopt;
        const int linear = parsed->findFirst(inLine, u"Linear");
        if (linear < 0) co_return std::nullopt;
        std::optional<QString> media = vastChooseMediaFile(*parsed, linear);
        if (!media) co_return std::nullopt;
        ad.mediaUrl = std::move(*media);
        const int durationElement = parsed->firstChild(linear, u"Duration");
        if (durationElement >= 0)
            ad.duration = parseVastClock(parsed->at(durationElement).text.trimmed())
                              .value_or(std::chrono::milliseconds(0));
        ad.skipAt =
            parseVastSkipOffset(parsed->attribute(linear, u"skipoffset").value_or(QString()), ad.duration);
        co_return ad;
    }
}
