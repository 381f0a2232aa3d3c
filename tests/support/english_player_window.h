#pragma once

#include <QObject>
#include <QVariant>

#include <memory>

#include "app/l10n/app_l10n_context.h"
#include "tests/support/qml_window.h"

// A test window from QML text with the program's texts fixed to English, held by `l10n` (which
// must outlive the window), and its `player` property set to `player`.
inline std::unique_ptr<QmlWindow> englishPlayerWindow(const QByteArray& qml,
                                                      std::unique_ptr<AppL10nContext>& l10n, QObject* player)
{
    auto window = std::make_unique<QmlWindow>(qml, [&l10n](QQmlEngine& engine) {
        l10n = std::make_unique<AppL10nContext>(engine);
        l10n->setFixedLocale(AppLocale{QStringLiteral("en"), {}, {}});
    });
    if (window->window()) window->window()->setProperty("player", QVariant::fromValue(player));
    return window;
}
