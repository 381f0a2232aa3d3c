#pragma once

#include <QString>

#include <exception>

// Name of an error's type for console lines (never its message, which may hold paths).
QString errorTypeName(const std::exception& error);

// "<type> <text>" for a console line, the text with its links redacted: failure texts may carry
// a provider's address with its credentials. "error desconocido" for what is no std::exception.
QString failureText(const std::exception& error);
QString failureText(std::exception_ptr failure);
