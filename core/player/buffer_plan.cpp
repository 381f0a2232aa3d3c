/*
 * Turns a buffer plan into text and a hash; optional settings that are absent vanish from the text
 * and count as -1 in the hash.
 */
#include "buffer_plan.h"

#include <QHashFunctions>

QString secondsText(std::chrono::milliseconds duration)
{
    QString text = QString::number(double(duration.count()) / 1000.0, 'g', 17);
    // The 'g' format writes no fraction for whole numbers, so 120000 ms comes out as "120" and
    // gets its ".0" here.
    if (!text.contains(u'.') && !text.contains(u'e')) text += QStringLiteral(".0");
    return text;
}

QString BufferPlan::toString() const
{
    QString text = QStringLiteral("BufferPlan(espera ") + secondsText(wait) + QStringLiteral(" s");
    if (fillAtStart) text += QStringLiteral(", llenar al empezar");
    if (readAhead) text += QStringLiteral(", adelanto %1 s").arg(readAhead->count());
    if (maxBytes) text += QStringLiteral(", %1 MiB").arg(*maxBytes / (1024 * 1024));
    return text + u')';
}

size_t qHash(const BufferPlan& plan, size_t seed)
{
    return qHashMulti(seed, qint64(plan.wait.count()), plan.fillAtStart,
                      plan.readAhead ? qint64(plan.readAhead->count()) : qint64(-1),
                      plan.maxBytes.value_or(-1));
}
