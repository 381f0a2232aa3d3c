/*
 * Both writes change the map directly and have nothing to wait for.
 */
#include "memory_store.h"

QCoro::Task<void> MemoryStore::setString(QString key, QString value)
{
    values_.insert(key, value);
    co_return;
}

QCoro::Task<void> MemoryStore::remove(QString key)
{
    values_.remove(key);
    co_return;
}
