/*
 * Carries two transport notifications from a native thread into script delegates. Each delegate
 * has two slots: a pending one, which scripts may replace at any time under a mutex, and an
 * installed one, which the trampolines read without a lock. Install copies pending to installed
 * and points the configuration at the trampolines, so it must run before the manager starts.
 * Release empties both kinds of slot and must wait until the manager's thread has ended. Between
 * those two calls the installed slots do not change, which is what lets the trampolines do without
 * the mutex.
 */
#include "Player/Export/Networking/NetworkTransportCallbacks.h"

#include "Modules/TNET/TNETConfiguration.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/ScriptingBackend/ScriptCallArguments.h"
#include "Runtime/ScriptingBackend/ScriptingThreadScope.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "Runtime/Threads/Mutex.h"

namespace NetworkTransportCallbacks
{
    namespace
    {
        // What the running manager's thread calls: written only while no manager exists.
        struct InstalledDelegate
        {
            // A strong handle keeps the delegate alive for the collector while only native code
            // refers to it.
            ScriptingGCHandle handle;
            ScriptingMethodPtr invoke = nullptr;
        };

        // Set from script code, possibly from a delegate on the transport's thread.
        Mutex s_PendingMutex;
        ScriptingGCHandle s_PendingEventAvailable;
        ScriptingGCHandle s_PendingReadyForSend;

        InstalledDelegate s_EventAvailable;
        InstalledDelegate s_ReadyForSend;

        void Replace(ScriptingGCHandle& slot, ScriptingObjectPtr action)
        {
            // The old handle is released and the new one taken under one lock, so Install cannot
            // see the slot between the two steps.
            Mutex::AutoLock lock(s_PendingMutex);
            slot.ReleaseAndClear();
            slot.AcquireStrong(action);
        }

        // False when nothing is pending: the configuration keeps its own callback.
        bool InstallFrom(ScriptingGCHandle& pending, InstalledDelegate& installed, int argumentCount)
        {
            // Emptied before anything is checked, so both early returns leave the slot clear
            // instead of holding a delegate from an earlier manager.
            installed.handle.ReleaseAndClear();
            installed.invoke = nullptr;
            ScriptingObjectPtr action = pending.GetTarget();
            if (action == nullptr)
                return false;
            // Looked up once here, by name and argument count, so that a notification needs no
            // method search of its own.
            installed.invoke = Scripting::FindMethod(Scripting::GetObjectClass(action), "Invoke", argumentCount);
            if (installed.invoke == nullptr)
                return false;
            // A second handle of its own: replacing the pending delegate later does not disturb
            // the one in use.
            installed.handle.AcquireStrong(action);
            return true;
        }

        void Call(const InstalledDelegate& installed, const ScriptCallArguments& arguments)
        {
            // Collected here and logged, because the caller is the transport's own thread, which
            // has no script code above it to catch the exception.
            ScriptingExceptionPtr exception = nullptr;
            Scripting::InvokeMethod(installed.invoke, installed.handle.GetTarget(), arguments, &exception, false);
            if (exception != nullptr)
                Scripting::LogException(exception, 0, nullptr, true);
        }

        void NetworkEventAvailableTrampoline(int hostId)
        {
            // Declared first and so destroyed last: the thread stays attached while the arguments
            // are built, the delegate runs and any exception is logged.
            ScriptingThreadScope scope(Scripting::GetDomain());
            ScriptCallArguments arguments;
            arguments.AddInt(hostId);
            Call(s_EventAvailable, arguments);
        }

        void ConnectionReadyForSendTrampoline(int hostId, int connectionId)
        {
            ScriptingThreadScope scope(Scripting::GetDomain());
            ScriptCallArguments arguments;
            // Arguments are positional, so the order must match the delegate's: host first, then
            // connection.
            arguments.AddInt(hostId);
            arguments.AddInt(connectionId);
            Call(s_ReadyForSend, arguments);
        }
    }

    void SetNetworkEventAvailable(ScriptingObjectPtr action) { Replace(s_PendingEventAvailable, action); }

    void SetConnectionReadyForSend(ScriptingObjectPtr action) { Replace(s_PendingReadyForSend, action); }

    void Install(TNET::GlobalConfig& config)
    {
        // Held across both slots, so a script that sets a delegate meanwhile waits until the pair
        // has been taken.
        Mutex::AutoLock lock(s_PendingMutex);
        if (InstallFrom(s_PendingEventAvailable, s_EventAvailable, 1))
            config.m_NetworkEventCallback = &NetworkEventAvailableTrampoline;
        if (InstallFrom(s_PendingReadyForSend, s_ReadyForSend, 2))
            config.m_ConnectionReadyForSendCallback = &ConnectionReadyForSendTrampoline;
    }

    void Release()
    {
        // The lock covers the pending slots only in regard to scripts; the trampolines do not take
        // it, so it is no substitute for the manager's thread having ended.
        Mutex::AutoLock lock(s_PendingMutex);
        s_PendingEventAvailable.ReleaseAndClear();
        s_PendingReadyForSend.ReleaseAndClear();
        for (InstalledDelegate* installed : {&s_EventAvailable, &s_ReadyForSend})
        {
            installed->handle.ReleaseAndClear();
            installed->invoke = nullptr;
        }
    }
}
