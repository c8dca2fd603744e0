#pragma once
// A per-thread pointer-sized value over a POSIX thread-local key. Each thread starts with null
// (0). The key is created with the object and deleted with it: process-wide instances are made
// by static initialisation and deleted at process exit (reads after that give null).

#include <pthread.h>
#include <cstdint>

class PlatformThreadSpecificValue
{
public:
    PlatformThreadSpecificValue();
    ~PlatformThreadSpecificValue();
    PlatformThreadSpecificValue(const PlatformThreadSpecificValue&) = delete;
    PlatformThreadSpecificValue& operator=(const PlatformThreadSpecificValue&) = delete;

    void* GetValue() const { return pthread_getspecific(m_Key); }
    void SetValue(void* value) { pthread_setspecific(m_Key, value); }

private:
    pthread_key_t m_Key;
};

// Typed view: T is a pointer or an integer that fits in a pointer.
template<class T>
class ThreadSpecificValue
{
public:
    static_assert(sizeof(T) <= sizeof(void*), "thread-specific values are pointer-sized");

    operator T() const { return (T)(intptr_t)m_Value.GetValue(); }
    ThreadSpecificValue& operator=(T value) { m_Value.SetValue((void*)(intptr_t)value); return *this; }

private:
    PlatformThreadSpecificValue m_Value;
};
