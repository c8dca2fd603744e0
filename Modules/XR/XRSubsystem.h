#pragma once
// The base of every kind's live subsystem: one instance per descriptor, made by the subsystem
// manager, driven through the provider its descriptor holds. Each provider callback gets the
// instance's address as its handle and the provider's user data, or for a managed provider's
// descriptor a fresh XRLifecycleParameters block. Start and stop send the analytics events
// "xrSubsystemStart" and "xrSubsystemStop". Main thread.

#include "Modules/XR/XRLifecycle.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class XRSubsystemDescriptor;

class XRSubsystem
{
public:
    XRSubsystem();
    // Frees every recorded allocation and the script handle.
    virtual ~XRSubsystem();

    // The kinds' slots; the base forms are the plain provider calls.
    virtual int32_t Initialize() { return InitializeProvider(); }
    // 0 at once while running; else the provider's start, then the kind's start work on success.
    virtual int32_t Start();
    // Nothing while stopped; else the kind's stop work, then the provider's stop.
    virtual void Stop();
    // The provider's shutdown (stopping first while running), then the kind's release work.
    virtual void Shutdown() { ShutdownProvider(); }
    // The slot of XRScriptingClasses holding the kind's script subsystem class.
    virtual size_t GetSubsystemClassEntry() const = 0;

    // The provider's callbacks: 1 from Initialize and Start without a provider; Stop and
    // Shutdown then do nothing.
    int32_t InitializeProvider();
    int32_t StartProvider();
    void StopProvider();
    void ShutdownProvider();

    bool IsRunning() const { return running; }
    // Memory the kind allocated (kMemVR) for the plug-in, freed with the instance.
    void AddAllocation(void* pointer);
    // A weak handle on the script object that mirrors this instance.
    void SetScriptObject(ScriptingObjectPtr object);
    ScriptingObjectPtr GetScriptObject() const { return scriptObject.GetTarget(); }

    XRSubsystemHandle GetHandle() { return this; }
    static XRSubsystem* FromHandle(XRSubsystemHandle handle) { return static_cast<XRSubsystem*>(handle); }

    XRSubsystemDescriptor* descriptor = nullptr; // not owned; set by the manager

    XRSubsystem(const XRSubsystem&) = delete;
    XRSubsystem& operator=(const XRSubsystem&) = delete;

protected:
    // The kind's own work around the provider (per-frame callbacks registered and removed).
    virtual void OnStarted() {}
    virtual void OnStopping() {}

private:
    friend class XRSubsystemManager;

    // The parameter of the provider's callbacks: its user data, or the block filled for a managed
    // provider's descriptor.
    void* ParameterFor(XRLifecycleParameters& block) const;
    void SendEvent(const char* name);

    ScriptingGCHandle scriptObject;
    dynamic_array<void*> allocations;
    bool running = false;
    // The manager's calls into the instance under way; a destruction asked for meanwhile (by a
    // plug-in callback) waits for the outermost to return.
    int m_CallDepth = 0;
    bool m_DestroyPending = false;
};
