/*
 * Finds a photo URL for a person's name through a page-summary service. Callers await photoOf,
 * which keeps one shared answer per lower-cased name in answers_; the first caller starts a
 * detached fetch and later ones wait on the same answer. The fetch downloads under a time and size
 * limit, parses off the calling thread and settles the answer with a URL or with nothing.
 */
#include "app/media_info/person_photos.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <simdjson.h>

#include "app/loading/capped_get.h"
#include "app/loading/panel_reply_json.h"
#include "app/loading/provider_network.h"
#include "core/models/text_rules.h"
#include "core/util/off_thread.h"
#include "core/util/service_host.h"
#include "core/util/start_detached.h"

namespace {

// Words of a description that make a page a person's photo worth showing.
constexpr const char16_t* personPhotoWords[] = {
    u"actor",       u"actress", u"actriz",    u"singer",    u"comedian", u"presenter", u"model",  u"personality",
    u"voice",       u"performer", u"filmmaker", u"director", u"musician", u"rapper",   u"dancer",
};

// The view need not end in a null character, so its length is passed along.
QString personPhotoText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

PersonPhotoSettings PersonPhotoSettings::ofBuild()
{
    PersonPhotoSettings settings;
    settings.service = photoServiceOrigin();
    settings.site = makerServiceOrigin();
    return settings;
}

PersonPhotos::PersonPhotos(PersonPhotoSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), network_(std::make_unique<QNetworkAccessManager>())
{
    // Photos come from a service of their own: no redirect may leave https.
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

// Defined here, where QNetworkAccessManager is a complete type, as unique_ptr needs that to delete
// it.
PersonPhotos::~PersonPhotos() = default;

// Percent-encoding also covers the slash, so a name stays one path segment: "AC/DC Fan" becomes
// "AC%2FDC_Fan".
QByteArray PersonPhotos::summaryPath(const QString& name)
{
    QString title = trimText(name);
    title.replace(QLatin1Char(' '), QLatin1Char('_'));
    return QByteArrayLiteral("/api/rest_v1/page/summary/") + QUrl::toPercentEncoding(title, "!*'()");
}

// Each check that fails returns early from the callback and leaves the result empty. The string
// views point into the parsed document, so the URL is copied into a QString before the callback
// ends.
std::optional<QString> PersonPhotos::photoOfSummary(QByteArray body)
{
    std::optional<QString> photo;
    readPanelReply(std::move(body), [&photo](const simdjson::dom::element& root) {
        simdjson::dom::object page;
        if (root.get_object().get(page) != simdjson::SUCCESS) return;
        std::string_view type;
        if (page["type"].get_string().get(type) != simdjson::SUCCESS || type != "standard") return;
        std::string_view description;
        if (page["description"].get_string().get(description) != simdjson::SUCCESS) return;
        // Words match as substrings of the lower-cased description, so "American supermodel"
        // passes through "model"; new list entries must be lower case.
        const QString lowered = lowerCased(personPhotoText(description));
        bool person = false;
        for (const char16_t* word : personPhotoWords)
            person = person || lowered.contains(QStringView(word));
        if (!person) return;
        simdjson::dom::object thumbnail;
        if (page["thumbnail"].get_object().get(thumbnail) != simdjson::SUCCESS) return;
        std::string_view source;
        if (thumbnail["source"].get_string().get(source) != simdjson::SUCCESS) return;
        if (!source.starts_with("https://")) return;
        photo = personPhotoText(source);
    });
    return photo;
}

QCoro::Task<std::optional<QString>> PersonPhotos::photoOf(QString name)
{
    if (settings_.service.isEmpty()) co_return std::nullopt;
    const QString key = lowerCased(name);
    std::shared_ptr<Answer> answer = answers_.value(key);
    if (!answer) {
        answer = std::make_shared<Answer>();
        // Stored before the fetch starts, so a second request for the name finds this entry and
        // sends nothing. A failed lookup settles the same entry with nothing.
        answers_.insert(key, answer);
        startDetached(fetch(name, answer), QStringLiteral("No se pudo buscar la foto"));
    }
    auto waiting = awaitSharedAnswer(answer);
    std::optional<QString> photo = co_await std::move(waiting);
    co_return photo;
}

QCoro::Task<void> PersonPhotos::fetch(QString name, std::shared_ptr<Answer> answer)
{
    std::optional<QString> photo;
    try {
        // Only scheme, host and port remain, without a final slash, because summaryPath begins
        // with its own.
        QByteArray address = settings_.service.toEncoded(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                                                         QUrl::StripTrailingSlash);
        QNetworkRequest request(QUrl::fromEncoded(address + summaryPath(name), QUrl::StrictMode));
        QByteArray agent(providerUserAgent);
        if (!settings_.site.isEmpty())
            agent += " (" + settings_.site.toEncoded(QUrl::StripTrailingSlash) + ")";
        request.setHeader(QNetworkRequest::UserAgentHeader, agent);
        request.setRawHeader("Accept", "application/json");
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        auto getting = cappedGet(network_.get(), request, settings_.timeout, settings_.maxBody);
        std::optional<std::vector<QByteArray>> pieces = co_await std::move(getting);
        if (pieces) {
            // The lambda is mutable so that it can move the pieces on into the join.
            auto decoding = runOffThread(
                [pieces = std::move(*pieces)]() mutable { return photoOfSummary(joinCappedPieces(std::move(pieces))); });
            photo = co_await std::move(decoding);
        }
    } catch (...) {
        photo.reset();
    }
    // Reached after success, an empty download or an exception alike; without it, callers waiting
    // on this answer would never resume.
    answer->settle(std::move(photo));
}
