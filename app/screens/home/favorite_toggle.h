#pragma once

#include <QString>

#include <functional>

// The favorite control of one entry handed to the player controls and the info star: the test
// of its current state, the toggle, and the add and remove labels.
struct FavoriteToggle {
    QString key;
    std::function<bool()> isFavorite;
    std::function<void()> toggle;
    QString addLabel;
    QString removeLabel;
};
