#pragma once

#include <QStringList>

class Playlist;

// The categories the parental lock protects in a loaded playlist, as it was loaded: the adult
// names among its live, movie and series categories, each once, in code-unit order. None
// without a playlist.
QStringList parentalProtectedCategories(const Playlist* playlist);
