#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <optional>

// Texts of the floating window's buttons.
struct PipLabels {
    QString play = QStringLiteral("Play");
    QString pause = QStringLiteral("Pause");
    QString previous = QStringLiteral("Previous");
    QString next = QStringLiteral("Next");

    bool operator==(const PipLabels&) const = default;
    // {"play":…,"pause":…,"previous":…,"next":…}
    QByteArray toJson() const;
};

// Where the video lies inside the window, in physical pixels.
struct PipRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    bool operator==(const PipRect&) const = default;
};

// What the platform needs to know to start picture-in-picture for the front player.
struct PipState {
    static constexpr double defaultAspect = 16.0 / 9.0;

    bool armed = false;   // may start now from Back
    double aspect = defaultAspect;
    bool playing = true;  // the engine plays
    bool canStep = false; // the floating window may offer previous and next
    std::optional<PipRect> rect;
    PipLabels labels;

    bool operator==(const PipState&) const = default;
    // Members in the order armed, aspect, playing, canStep, rect (only when there is one, four
    // integers rounded half away from zero), labels.
    QByteArray toJson() const;
};

size_t qHash(const PipLabels& labels, size_t seed = 0);
size_t qHash(const PipState& state, size_t seed = 0);

// The largest rectangle of the aspect centred in a window of that size; none for an empty
// window or an aspect that is not a positive finite number.
std::optional<PipRect> pipSourceRect(QSizeF size, double aspect);

// What decides whether the front player may start picture-in-picture from Back.
struct PipConditions {
    bool supported = false;
    bool enabled = false; // the user's picture-in-picture setting
    bool routeCurrent = false;
    bool playing = false;
    bool hasVideo = false;
    bool blocked = false; // parental control
};

// Why it is or is not armed: the first condition that fails, else "armed".
QString pipReason(const PipConditions& conditions);
