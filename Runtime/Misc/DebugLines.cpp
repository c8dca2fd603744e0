#include "Runtime/Misc/DebugLines.h"

#include "Runtime/Threads/Mutex.h"

namespace DebugLines
{
namespace
{
struct Store
{
    Mutex mutex;
    dynamic_array<DebugLine> lines{kMemDefault};
};

Store& GetStore()
{
    static Store s_Store;
    return s_Store;
}
} // namespace

void Add(const DebugLine& line)
{
    Store& store = GetStore();
    Mutex::AutoLock lock(store.mutex);
    store.lines.push_back(line);
}

dynamic_array<DebugLine> GetLines()
{
    Store& store = GetStore();
    Mutex::AutoLock lock(store.mutex);
    return store.lines;
}

void Clear()
{
    Store& store = GetStore();
    Mutex::AutoLock lock(store.mutex);
    store.lines.clear_dealloc();
}
} // namespace DebugLines
