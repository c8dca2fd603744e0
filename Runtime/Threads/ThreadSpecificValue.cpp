#include "Runtime/Threads/ThreadSpecificValue.h"

#include <cstdio>
#include <cstdlib>

PlatformThreadSpecificValue::PlatformThreadSpecificValue()
{
    // Without its key the engine cannot keep per-thread state at all: stop at once.
    if (pthread_key_create(&m_Key, nullptr) != 0)
    {
        fputs("Could not create a thread-local key.\n", stderr);
        abort();
    }
}

PlatformThreadSpecificValue::~PlatformThreadSpecificValue()
{
    pthread_key_delete(m_Key);
}
