/*
 * Gives the base behaviour of a converter that is not published: nothing is installed and fetching
 * fails with notPublished. isInstalled relies on installed and install on fetchRelease, both
 * virtual, so overriding one of those also changes the method built on it. Failures travel as
 * EngineException, whose message is built from the problem's name and the optional detail.
 */
#include "conversion_engine.h"

namespace {
std::string exceptionText(EngineProblem problem, const std::optional<QString>& detail)
{
    QString text = QStringLiteral("EngineException(EngineProblem.") + nameOf(problem);
    if (detail) text += QStringLiteral(": ") + *detail;
    return (text + u')').toStdString();
}
} // namespace

QString nameOf(EngineProblem problem)
{
    switch (problem) {
    case EngineProblem::notPublished:
        return QStringLiteral("notPublished");
    case EngineProblem::network:
        return QStringLiteral("network");
    case EngineProblem::signature:
        return QStringLiteral("signature");
    case EngineProblem::integrity:
        return QStringLiteral("integrity");
    case EngineProblem::license:
        return QStringLiteral("license");
    case EngineProblem::io:
        return QStringLiteral("io");
    case EngineProblem::cancelled:
        break;
    }
    return QStringLiteral("cancelled");
}

// The base class is initialised first, so exceptionText still reads `detail` before it is moved
// into the member.
EngineException::EngineException(EngineProblem problem, std::optional<QString> detail)
    : std::runtime_error(exceptionText(problem, detail)), problem_(problem), detail_(std::move(detail))
{
}

QString EngineException::text() const
{
    return QString::fromStdString(what());
}

QCoro::Task<std::optional<InstalledEngine>> ConversionEngine::installed()
{
    co_return std::nullopt;
}

QCoro::Task<bool> ConversionEngine::isInstalled()
{
    auto reading = installed();
    const std::optional<InstalledEngine> record = co_await std::move(reading);
    co_return record.has_value();
}

QCoro::Task<EngineRelease> ConversionEngine::fetchRelease()
{
    throw EngineException(EngineProblem::notPublished);
    // Never reached, but it makes the function a coroutine: the exception is kept in the task and
    // comes out where the caller awaits it.
    co_return EngineRelease{};
}

QCoro::Task<void> ConversionEngine::install(std::shared_ptr<ConvertAbort> abort, std::function<void(double)>)
{
    // The token is looked at once, before the fetch; a null token means the install cannot be
    // cancelled.
    if (abort && abort->cancelled()) throw EngineException(EngineProblem::cancelled);
    auto fetching = fetchRelease();
    co_await std::move(fetching);
    // Reached only when an overriding fetchRelease returns a release; this base installs none.
    throw EngineException(EngineProblem::notPublished);
}

QCoro::Task<void> ConversionEngine::remove()
{
    co_return;
}
