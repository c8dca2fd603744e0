#include "Runtime/Logging/LogCallbacks.h"

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
    // The list itself is constant-initialised; the lock is made before ordinary static
    // constructors, which may already log.
    constinit CallbackArray<const LogRecord&, LogType, bool> s_LogCallbacks;
    __attribute__((init_priority(102))) Mutex s_LogCallbacksLock;
}

void RegisterLogCallback(LogCallback callback)
{
    Mutex::AutoLock lock(s_LogCallbacksLock);
    s_LogCallbacks.Register(callback);
}

void RegisterLogCallback(LogCallbackWithUserData callback, const void* userData)
{
    Mutex::AutoLock lock(s_LogCallbacksLock);
    s_LogCallbacks.Register(callback, userData);
}

void UnregisterLogCallback(LogCallback callback)
{
    Mutex::AutoLock lock(s_LogCallbacksLock);
    s_LogCallbacks.Unregister(callback);
}

void UnregisterLogCallback(LogCallbackWithUserData callback, const void* userData)
{
    Mutex::AutoLock lock(s_LogCallbacksLock);
    s_LogCallbacks.Unregister(callback, userData);
}

void InvokeLogCallbacks(const LogRecord& record, LogType type, bool isMainThread)
{
    Mutex::AutoLock lock(s_LogCallbacksLock);
    s_LogCallbacks.Invoke(record, type, isMainThread);
}
