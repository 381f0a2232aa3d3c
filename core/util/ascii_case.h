#pragma once

#include <QString>
#include <QStringView>

// Only "A" to "Z" lowered, everything else as it stands: for texts where only ASCII matters
// (schemes, paths and file extensions, codec and MIME names). Linear in the length.
QString asciiLowerCased(QStringView text);
// Only "a" to "z" raised (country and language codes from the platform or a playlist).
QString asciiUpperCased(QStringView text);
