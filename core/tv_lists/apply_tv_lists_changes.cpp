/*
 * Carries out a batch of list changes on a target and gathers their results in the same order.
 * Each op is checked by applyOp before the target is asked to change anything. A failed check
 * comes back as a result, while an exception is turned into one by the loop, so later ops still
 * run. There is no rollback: changes made before a failure stay.
 */
#include "apply_tv_lists_changes.h"

#include "core/util/error_text.h"
#include "core/util/console_log.h"

namespace {

// Counted in UTF-16 units, as QString::size() does, so a character outside the basic plane takes
// two.
constexpr qsizetype maxRenameLength = 100;

TvListsOpResult invalidOp()
{
    return TvListsOpResult::failed(QStringLiteral("invalid"));
}

bool isUsableEntry(const std::optional<TvListEntry>& entry)
{
    return entry && !entry->problem();
}

// The id is taken by value because the coroutine may outlive the caller's string. The lists are
// read anew for each op, so the answer reflects what earlier ops in the batch left behind.
QCoro::Task<bool> hasList(TvListsTarget* target, QString id)
{
    auto reading = target->lists();
    const QList<TvListEntry> lists = co_await std::move(reading);
    for (const TvListEntry& entry : lists) {
        if (entry.id == id) co_return true;
    }
    co_return false;
}

QCoro::Task<TvListsOpResult> applyOp(TvListsOp op, TvListsTarget* target)
{
    static const QStringList operations = {QStringLiteral("add"), QStringLiteral("rename"),
                                           QStringLiteral("edit"), QStringLiteral("delete")};
    // What this television applies; an op it knows but leaves out would be "unsupported".
    static const QStringList caps = TvListsState::defaultCaps();
    if (!operations.contains(op.op)) co_return invalidOp();
    // Must follow the test above, otherwise an unknown name would be answered with "unsupported"
    // instead of "invalid".
    if (!caps.contains(op.op)) co_return TvListsOpResult::failed(QStringLiteral("unsupported"));

    if (op.op == QLatin1String("add")) {
        // This check also guarantees that op.list holds a value before it is dereferenced.
        if (!isUsableEntry(op.list)) co_return invalidOp();
        auto adding = target->add(*op.list);
        QString newId = co_await std::move(adding);
        co_return TvListsOpResult::succeeded(std::move(newId));
    }

    // The remaining operations act on an existing list and therefore need its id; "add" has
    // returned by now and ignores any id sent.
    if (!op.id || op.id->isEmpty()) co_return invalidOp();
    const QString id = *op.id;
    auto looking = hasList(target, id);
    const bool exists = co_await std::move(looking);
    // Existence is settled before the new content is looked at, so a rename with a bad name on a
    // missing list gives "not_found", not "invalid".
    if (!exists) co_return TvListsOpResult::failed(QStringLiteral("not_found"));

    if (op.op == QLatin1String("rename")) {
        if (!op.name || op.name->isEmpty() || op.name->size() > maxRenameLength) co_return invalidOp();
        auto renaming = target->rename(id, *op.name);
        co_await std::move(renaming);
    } else if (op.op == QLatin1String("edit")) {
        if (!isUsableEntry(op.list)) co_return invalidOp();
        auto editing = target->edit(id, *op.list);
        co_await std::move(editing);
    } else {
        // Only "delete" can arrive here, since the names were limited to four above. A new
        // operation needs its own branch, or it would remove the list.
        auto removing = target->remove(id);
        co_await std::move(removing);
    }
    co_return TvListsOpResult::succeeded(id);
}

} // namespace

QCoro::Task<QList<TvListsOpResult>> applyTvListsChanges(TvListsChanges changes, TvListsTarget& target)
{
    TvListsTarget* const to = &target;
    QList<TvListsOpResult> results;
    results.reserve(changes.ops.size());
    // The batch was passed by value and lives in the coroutine's frame, so op stays valid while
    // the loop is suspended.
    for (const TvListsOp& op : changes.ops) {
        try {
            auto applying = applyOp(op, to);
            TvListsOpResult result = co_await std::move(applying);
            results.append(std::move(result));
        } catch (const TvListsApplyException& e) {
            // The target's own exception is caught first so that its code reaches the result
            // instead of the general "failed".
            results.append(TvListsOpResult::failed(e.code()));
        } catch (const std::exception& e) {
            consoleLine(QStringLiteral("tv-lists: operación fallida (") + errorTypeName(e) +
                        QLatin1Char(')'));
            results.append(TvListsOpResult::failed(QStringLiteral("failed")));
        } catch (...) {
            consoleLine(QStringLiteral("tv-lists: operación fallida (excepción desconocida)"));
            results.append(TvListsOpResult::failed(QStringLiteral("failed")));
        }
    }
    co_return results;
}
