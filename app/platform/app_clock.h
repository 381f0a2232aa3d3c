#pragma once

#include <QDateTime>

#include <functional>

using AppClock = std::function<QDateTime()>;

// The system's current local time; components take a clock so tests can give their own.
AppClock appClock();
