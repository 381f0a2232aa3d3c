#pragma once

#include "core/tv_lists/tv_lists_messages.h"
#include "core/tv_lists/tv_lists_target.h"

#include <QCoro/QCoroTask>
#include <QList>

// Applies the ops in order, each finished before the next starts, and gives one result per op.
// Never throws for an op: a target's TvListsApplyException becomes its code, any other failure
// "failed" (with a console line naming its type). `target` must outlive the task.
QCoro::Task<QList<TvListsOpResult>> applyTvListsChanges(TvListsChanges changes, TvListsTarget& target);
