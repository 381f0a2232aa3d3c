/*
 * Builds the whole UTF-8 line first, then writes it to stderr in one call and flushes.
 */
#include "console_log.h"

#include <cstdio>

void consoleLine(const QString& text)
{
    const QByteArray line = QByteArrayLiteral("[Vexilo] ") + text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}
