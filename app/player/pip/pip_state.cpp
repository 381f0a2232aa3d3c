/*
 * Turns picture-in-picture values into what others need: JSON, hashes, a source rectangle and a
 * reason. The JSON is put together by hand, which fixes the order of its members. Only the strings
 * pass through Qt's JSON writer, for their escaping.
 */
#include "app/player/pip/pip_state.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>

#include <cmath>

namespace {

QByteArray pipJsonString(const QString& text)
{
    // A one-element array gives the string's escaped form; strip the brackets.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray pipJsonNumber(double value)
{
    // JSON has no infinity or NaN; null keeps the text valid.
    if (!std::isfinite(value)) return "null";
    // The fewest digits that read back as the same double: 16/9 gives 1.7777777777777777.
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

QByteArray pipJsonBool(bool value)
{
    return value ? "true" : "false";
}

} // namespace

QByteArray PipLabels::toJson() const
{
    return "{\"play\":" + pipJsonString(play) + ",\"pause\":" + pipJsonString(pause) +
           ",\"previous\":" + pipJsonString(previous) + ",\"next\":" + pipJsonString(next) + "}";
}

QByteArray PipState::toJson() const
{
    QByteArray json = "{\"armed\":" + pipJsonBool(armed) + ",\"aspect\":" + pipJsonNumber(aspect) +
                      ",\"playing\":" + pipJsonBool(playing) + ",\"canStep\":" + pipJsonBool(canStep);
    if (rect) {
        // std::llround rounds halves away from zero.
        const auto side = [](double value) { return QByteArray::number(qint64(std::llround(value))); };
        json += ",\"rect\":[" + side(rect->left) + "," + side(rect->top) + "," + side(rect->right) + "," +
                side(rect->bottom) + "]";
    }
    json += ",\"labels\":" + labels.toJson() + "}";
    return json;
}

size_t qHash(const PipLabels& labels, size_t seed)
{
    return qHashMulti(seed, labels.play, labels.pause, labels.previous, labels.next);
}

size_t qHash(const PipState& state, size_t seed)
{
    // Hashing has_value() tells a missing rectangle from one whose sides are all zero.
    seed = qHashMulti(seed, state.armed, state.aspect, state.playing, state.canStep, state.rect.has_value());
    if (state.rect) seed = qHashMulti(seed, state.rect->left, state.rect->top, state.rect->right, state.rect->bottom);
    return qHash(state.labels, seed);
}

std::optional<PipRect> pipSourceRect(QSizeF size, double aspect)
{
    const double w = size.width();
    const double h = size.height();
    // The negated comparisons also turn away NaN, which a plain "w <= 0" would let through.
    if (!(w > 0) || !(h > 0) || !(aspect > 0) || !std::isfinite(aspect)) return std::nullopt;
    double videoWidth = w;
    double videoHeight = w / aspect;
    // A window wider than the video is limited by its height: 2000 by 900 at 16/9 gives a width of
    // 1600, from left 200 to right 1800. Otherwise the width limits: 1600 by 1000 gives a height
    // of 900 with top at 50.
    if (w / h > aspect) {
        videoWidth = h * aspect;
        videoHeight = h;
    }
    const double left = (w - videoWidth) / 2;
    const double top = (h - videoHeight) / 2;
    return PipRect{left, top, left + videoWidth, top + videoHeight};
}

QString pipReason(const PipConditions& conditions)
{
    // The order decides which text wins: with the setting off and the player paused, the answer is
    // "ajuste apagado".
    if (!conditions.supported) return QStringLiteral("aparato sin PiP");
    if (!conditions.enabled) return QStringLiteral("ajuste apagado");
    if (!conditions.routeCurrent) return QStringLiteral("hay un diálogo o pantalla encima");
    if (!conditions.playing) return QStringLiteral("en pausa o sin reproducir");
    if (!conditions.hasVideo) return QStringLiteral("sin vídeo (motor o canal sin imagen)");
    if (conditions.blocked) return QStringLiteral("bloqueado por control parental");
    return QStringLiteral("armed");
}
