/*
 * Maps engine kinds and the stored preference to names, reads the preference back, and puts engine
 * kinds in the order to try them.
 */
#include "engine_policy.h"

QString engineKindName(EngineKind kind)
{
    return kind == EngineKind::native ? QStringLiteral("native") : QStringLiteral("mpv");
}

QString enginePreferenceName(EnginePreference preference)
{
    switch (preference) {
    case EnginePreference::mpv: return QStringLiteral("mpv");
    case EnginePreference::system: return QStringLiteral("system");
    case EnginePreference::automatic: break;
    }
    return QStringLiteral("auto");
}

EnginePreference parseEnginePreference(const std::optional<QString>& text)
{
    // An absent optional never equals a string, so a missing setting falls through to automatic as
    // well.
    if (text == QStringLiteral("mpv")) return EnginePreference::mpv;
    if (text == QStringLiteral("system")) return EnginePreference::system;
    return EnginePreference::automatic;
}

QList<EngineKind> engineCandidates()
{
    return {EngineKind::mpv};
}

QList<EngineKind> engineOrder(const QList<EngineKind>& candidates, const QSet<EngineKind>& lostKinds,
                              bool liveOnMpvFirstHost)
{
    const auto demoted = [&](EngineKind kind) {
        return lostKinds.contains(kind) || (liveOnMpvFirstHost && kind == EngineKind::native);
    };
    // Two passes keep the candidates' own order within each group: native, mpv with native lost
    // gives mpv, native. Demoted kinds stay in the list, so if all are demoted the order is
    // unchanged.
    QList<EngineKind> order;
    for (EngineKind kind : candidates)
        if (!demoted(kind)) order.append(kind);
    for (EngineKind kind : candidates)
        if (demoted(kind)) order.append(kind);
    return order;
}
