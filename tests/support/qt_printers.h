#pragma once

// Readable gtest output for Qt values. Included into every test file by the build, so it
// declares only: every file of a test program pays for what it includes.
#include <iosfwd>

class QByteArray;
class QString;
class QUrl;

void PrintTo(const QString& value, std::ostream* os);
void PrintTo(const QByteArray& value, std::ostream* os);
void PrintTo(const QUrl& value, std::ostream* os);
