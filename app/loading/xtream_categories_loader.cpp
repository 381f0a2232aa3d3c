/*
 * Builds the exception from its message, and makes both loads of the loader without a panel fail
 * with it.
 */
#include "app/loading/xtream_categories_loader.h"

XtreamCategoriesException::XtreamCategoriesException(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QCoro::Task<XtreamCategories> NoXtreamCategoriesLoader::load(XtreamApi)
{
    throw XtreamCategoriesException(QStringLiteral("Sin cargador de categorías."));
    // Never reached, but makes this a coroutine: the exception surfaces at co_await, not at the
    // call.
    co_return {};
}

QCoro::Task<XtreamLoadOutcome> NoXtreamCategoriesLoader::loadAndApply(XtreamApi, XtreamFollowUp)
{
    throw XtreamCategoriesException(QStringLiteral("Sin cargador de categorías."));
    co_return {};
}
