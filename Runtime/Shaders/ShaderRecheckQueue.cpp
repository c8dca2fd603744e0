// The queue of shaders whose variant selection failed: passes may be applied on several threads,
// so the queue takes a lock.

#include "Runtime/Shaders/Shader.h"

#include "Runtime/Threads/Mutex.h"

namespace
{
    Mutex& QueueLock()
    {
        static Mutex lock;
        return lock;
    }

    dynamic_array<int32_t>& Queue()
    {
        static dynamic_array<int32_t> queue(kMemShader);
        return queue;
    }
}

void Shader::QueueRecheck(const Shader* shader)
{
    Mutex::AutoLock lock(QueueLock());
    Queue().push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

void Shader::TakeQueuedRechecks(dynamic_array<int32_t>& out)
{
    Mutex::AutoLock lock(QueueLock());
    // Copied, not swapped: a swap would hand the queue the caller's memory label.
    out.clear();
    for (int32_t id : Queue())
        out.push_back(id);
    Queue().clear();
}
