/*
 * Describes exceptions for the console by their demangled type name and redacted message. The
 * exception_ptr form rethrows its argument to reach the object inside.
 */
#include "core/util/error_text.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

#include "core/util/url_redaction.h"

QString errorTypeName(const std::exception& error)
{
    const char* mangled = typeid(error).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    // The demangler allocates its result with malloc; freeing null after a failure does nothing.
    std::free(demangled);
    return name;
}

QString failureText(const std::exception& error)
{
    return errorTypeName(error) + QLatin1Char(' ') + redactUrls(QString::fromLocal8Bit(error.what()));
}

QString failureText(std::exception_ptr failure)
{
    try {
        // The pointer must not be null, since rethrowing a null one is undefined.
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return failureText(error);
    } catch (...) {
        return QStringLiteral("error desconocido");
    }
}
