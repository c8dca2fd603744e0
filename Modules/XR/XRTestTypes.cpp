/*
 * Records what the XR subsystem framework does to a subsystem, as text entries in one shared,
 * ordered list. The hooks of TestSubsystem and the four provider callbacks all append to Calls(),
 * so a test can check how they interleave. Script() is the other shared state: it supplies the
 * codes that Initialize and Start return and can hold an action to run from inside a callback.
 * Both live for the whole process and nothing here resets them, so entries and codes carry over
 * until a caller clears them.
 */
#include "Modules/XR/XRTestTypes.h"

#include "Modules/XR/Subsystems/Example/XRExampleSubsystem.h"
#include "Modules/XR/XRManifestParse.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/PluginInterface/PluginInterface.h"

#include <cstring>

namespace XRTest
{
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

ProviderScript& Script()
{
    static ProviderScript script;
    return script;
}

// The camera's script class: the test images give it a body.
size_t TestSubsystem::GetSubsystemClassEntry() const
{
    return XRScriptingClassSlot::kXRCameraSubsystem;
}

void TestSubsystem::OnStarted()
{
    Calls().push_back("kind start");
}

void TestSubsystem::OnStopping()
{
    Calls().push_back("kind stop");
}

template<int Kind>
XRSubsystem* TestDescriptor<Kind>::CreateSubsystem()
{
    return TRELM_NEW(TestSubsystem, kMemVR)();
}

// Both kinds share one parser and differ only in the key from GetManifestKey, "examples" for kind
// 0 and "displays" for kind 1.
template<int Kind>
XRJsonObject* TestDescriptor<Kind>::ParseManifest(const char* text)
{
    return ParseKindManifest<TestDescriptor<Kind>>(text, GetManifestKey());
}

template<int Kind>
size_t TestDescriptor<Kind>::GetDescriptorClassEntry() const
{
    return Kind == 0 ? XRScriptingClassSlot::kXRExampleSubsystemDescriptor : XRScriptingClassSlot::kXRDisplaySubsystemDescriptor;
}

template<int Kind>
void TestDescriptor<Kind>::RegisterPluginInterface()
{
    // The registry keeps the first record of a GUID: the real kind's, whichever publishes first.
    if (Kind == 0)
        XRExampleSubsystemDescriptor().RegisterPluginInterface();
}

// The member templates are defined in this source file, so other files can link only against the
// kinds instantiated here. A further Kind needs its own line.
template class TestDescriptor<0>;
template class TestDescriptor<1>;

void RegisterTestKinds()
{
    XRSubsystemManager::Get().RegisterKind(TRELM_NEW(ExampleDescriptor, kMemVR)());
    XRSubsystemManager::Get().RegisterKind(TRELM_NEW(DisplayDescriptor, kMemVR)());
}

namespace
{
    // Gives "" for a subsystem without a descriptor. Otherwise the pointer is into the
    // descriptor's own id string, so it must be used before that descriptor can go away.
    const char* IdOf(XRSubsystemHandle handle)
    {
        const XRSubsystem* subsystem = XRSubsystem::FromHandle(handle);
        return subsystem->descriptor != nullptr ? subsystem->descriptor->id.c_str() : "";
    }

    // Shared body of the callbacks. The call is recorded before the action runs, so whatever the
    // action triggers is listed after it, and the handle is not used again afterwards because the
    // action may destroy the subsystem.
    void Note(const char* callback, XRSubsystemHandle handle, void* parameter)
    {
        ProviderScript& script = Script();
        const XRSubsystem* subsystem = XRSubsystem::FromHandle(handle);
        // A non-empty supportName marks a managed provider, whose parameter is a parameter block.
        // For the others it is a plain pointer, which must not be read as a block.
        if (subsystem->descriptor != nullptr && !subsystem->descriptor->managedInfo.supportName.empty())
        {
            const XRLifecycleParameters* block = static_cast<const XRLifecycleParameters*>(parameter);
            // strnlen stops at the array's size, so a path that fills it without a terminator is
            // still read within bounds.
            script.manifestPaths.push_back(std::string(block->manifestPath, strnlen(block->manifestPath, sizeof(block->manifestPath))));
            script.ids.push_back(block->id);
            script.userData.push_back(block->userData);
        }
        else
            script.userData.push_back(parameter);
        Calls().push_back(std::string(callback) + " " + IdOf(handle));
        if (script.actionIn == callback && script.action)
        {
            // The action is taken out of the script before it runs. If it causes the same callback
            // again, that nested call finds none and does not recurse, and the action may set a
            // new one.
            std::function<void(XRSubsystemHandle)> action = std::move(script.action);
            script.action = nullptr;
            action(handle);
        }
    }

    int32_t Initialize(XRSubsystemHandle handle, void* parameter)
    {
        Note("Initialize", handle, parameter);
        return Script().initializeCode;
    }
    int32_t Start(XRSubsystemHandle handle, void* parameter)
    {
        Note("Start", handle, parameter);
        return Script().startCode;
    }
    void Stop(XRSubsystemHandle handle, void* parameter) { Note("Stop", handle, parameter); }
    void Shutdown(XRSubsystemHandle handle, void* parameter) { Note("Shutdown", handle, parameter); }
}

XRLifecycleProvider MakeProvider(void* userData)
{
    return XRLifecycleProvider{userData, &Initialize, &Start, &Stop, &Shutdown};
}
}
