#pragma once
// The records XR plug-ins hand the engine to drive a subsystem's life cycle, and the block a
// managed provider's callbacks receive. Binary interface: layouts and orders stay as they are.

#include <cstddef>
#include <cstdint>

// 0 success, 1 failure, 2 invalid argument.
enum XRErrorCode : int32_t
{
    kXRErrorCodeSuccess = 0,
    kXRErrorCodeFailure = 1,
    kXRErrorCodeInvalidArgument = 2,
};

// The address of the XRSubsystem instance, passed to every plug-in callback.
typedef void* XRSubsystemHandle;

// What a plug-in registers per descriptor; userData may be null, the four functions may not.
struct XRLifecycleProvider
{
    void* userData;
    int32_t (*Initialize)(XRSubsystemHandle handle, void* parameter);
    int32_t (*Start)(XRSubsystemHandle handle, void* parameter);
    void (*Stop)(XRSubsystemHandle handle, void* parameter);
    void (*Shutdown)(XRSubsystemHandle handle, void* parameter);
};

// The parameter of a managed provider's callbacks, zeroed and filled for each call.
struct XRLifecycleParameters
{
    static constexpr size_t kManifestPathCapacity = 256; // 255 characters and the NUL
    static constexpr size_t kIdCapacity = 128;           // 127 characters and the NUL

    void* userData;
    char manifestPath[kManifestPathCapacity];
    char id[kIdCapacity];
};
static_assert(offsetof(XRLifecycleParameters, userData) == 0, "user data first");
static_assert(offsetof(XRLifecycleParameters, manifestPath) == 8, "the manifest path at 8");
static_assert(offsetof(XRLifecycleParameters, id) == 264, "the descriptor id at 264");
static_assert(sizeof(XRLifecycleParameters) == 392, "392 bytes cross into plug-in code");

// Registers the provider of the descriptor (plug-in name, id); the registration rules are the
// subsystem manager's (XRSubsystemManager::RegisterLifecycleProvider). Every kind's interface
// record carries it.
extern "C" int32_t XRRegisterLifecycleProvider(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
