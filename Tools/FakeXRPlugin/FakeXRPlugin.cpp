// libFakeXR.so: an XR plug-in of our own for the tests and the player's demo bundle, built as a
// shared object and never linked into the engine. It reaches the engine only through the plug-in
// interface registry it is handed:
//   XRSDKPreInit ... the pre-init library: prints "pre-init" through the trace interface,
//                    registers a pre-init provider (a fixed value, the texts "FakeXR" and "1.0")
//                    and, through the VR plug-in interface, two VR device definitions: "FakeHMD"
//                    (connected, 90 Hz, 640 x 720 eye textures in the separate layout, every
//                    main-thread and render-thread event printed: "FakeHMD event 3 7"; its
//                    tracked nodes and controller: FakeHMDInput.h; its lenses' distortion
//                    grid: FakeHMDLens.h), "FakeHMDDistorted", the same headset mirroring
//                    through its lenses' distortion and never taken over by the XR display,
//                    "FakeHMDMoving", the same headset following its head path
//                    (FakeHMDHeadPath.h), the cameras posed from its tracked eyes, mirroring
//                    both eyes side by side and never taken over either, and "NullHMD", whose
//                    entries are all null
//   loadPlugin ..... the library loader's entry: registers a lifecycle provider for each
//                    descriptor its manifest lists with every kind interface it finds, the
//                    input provider of "FakeInput" (FakeXRInput.h), the display providers of
//                    "FakeHMD Display" and "FakeHMD Display Single Pass" (FakeXRDisplay.h),
//                    either of which FakeHMD asks for, and the providers of the other kinds
//                    (FakeXRKinds.h)
// Every provider call is printed through the trace interface ("FakeXR Start FakeExample") and
// counted in the statistic "fakeCalls" of the subsystem's handle.
#include "Modules/VR/VRDeviceRegistry.h"
#include "Modules/XR/PreInit/XRPreInitInterface.h"
#include "Modules/XR/Stats/XRStatsInterface.h"
#include "Modules/XR/Tracing/XRTrace.h"
#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Modules/XR/XRLifecycle.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Tools/FakeXRPlugin/FakeHMDInput.h"
#include "Tools/FakeXRPlugin/FakeHMDLens.h"
#include "Tools/FakeXRPlugin/FakeXRDisplay.h"
#include "Tools/FakeXRPlugin/FakeXRInput.h"
#include "Tools/FakeXRPlugin/FakeXRKinds.h"

#include <cstdint>
#include <cstring>

#define FAKE_XR_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
    const char* const kPluginName = "FakeXR";
    // The descriptors of the manifest the data builder writes beside the library.
    const char* const kDescriptorIds[] = {"FakeExample"};
    const int kLevel = 3;

    // A kind's interface record: the life-cycle registration comes first.
    struct KindInterface
    {
        int32_t (*RegisterLifecycleProvider)(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
    };
    const XRInterfaceGUID kKinds[] = {kXRExampleInterfaceGUID};

    const XRTraceInterface* s_Trace = nullptr;
    const XRStatsInterface* s_Stats = nullptr;
    const PluginInterfaceRegistryTable* s_Registry = nullptr;

    template<class Interface>
    const Interface* Find(const PluginInterfaceRegistryTable* registry, const XRInterfaceGUID& guid)
    {
        return registry != nullptr ? static_cast<const Interface*>(registry->LookUpInterfaceByHalves(guid.high, guid.low)) : nullptr;
    }

    void Count(XRSubsystemHandle handle)
    {
        if (s_Stats == nullptr)
            return;
        s_Stats->RegisterStatsSource(handle);
        const uint32_t index = s_Stats->RegisterStatDefinition(handle, "fakeCalls", 0);
        s_Stats->IncrementStat(index, 1.0f);
    }

    void Note(const char* call, XRSubsystemHandle handle, void* userData)
    {
        if (s_Trace != nullptr)
            s_Trace->Trace(kLevel, "%s %s %s\n", kPluginName, call, static_cast<const char*>(userData));
        Count(handle);
    }

    int32_t Initialize(XRSubsystemHandle handle, void* userData)
    {
        Note("Initialize", handle, userData);
        return 0;
    }
    int32_t Start(XRSubsystemHandle handle, void* userData)
    {
        Note("Start", handle, userData);
        return 0;
    }
    void Stop(XRSubsystemHandle handle, void* userData) { Note("Stop", handle, userData); }
    void Shutdown(XRSubsystemHandle handle, void* userData)
    {
        Note("Shutdown", handle, userData);
        if (s_Stats != nullptr)
            s_Stats->UnregisterStatsSource(handle);
    }

    int32_t QueryValue(void*, uint64_t* value)
    {
        if (value != nullptr)
            *value = 90;
        return 0;
    }

    int32_t QueryText(const char* text, uint32_t capacity, uint32_t* count, char* buffer)
    {
        const uint32_t length = uint32_t(strlen(text)) + 1;
        if (buffer == nullptr || capacity < length)
            return 1;
        memcpy(buffer, text, length);
        if (count != nullptr)
            *count = length;
        return 0;
    }
    int32_t QueryFirstText(void*, uint32_t capacity, uint32_t* count, char* buffer) { return QueryText(kPluginName, capacity, count, buffer); }
    int32_t QuerySecondText(void*, uint32_t capacity, uint32_t* count, char* buffer) { return QueryText("1.0", capacity, count, buffer); }

    const XRPreInitProvider kPreInitProvider = {nullptr, &QueryValue, nullptr, &QueryFirstText, &QuerySecondText};

    // The VR devices "FakeHMD" and "FakeHMDDistorted": one headset, the device loaded naming it.
    const char* const kHMDName = "FakeHMD";
    const char* const kDistortedHMDName = "FakeHMDDistorted";
    const char* const kMovingHMDName = "FakeHMDMoving";
    const char* s_HMDName = kHMDName;

    void HMDEvent(int32_t event, uint64_t data)
    {
        FakeHMDInput::OnEvent(event, data);
        if (s_Trace != nullptr)
            s_Trace->Trace(kLevel, "%s event %d %llu\n", s_HMDName, int(event), static_cast<unsigned long long>(data));
    }

    void HMDRenderThreadEvent(int32_t event, uint64_t data, void*)
    {
        if (s_Trace != nullptr)
            s_Trace->Trace(kLevel, "%s render %d %llu\n", s_HMDName, int(event), static_cast<unsigned long long>(data));
    }

    // A regular grid over the eye's half of the screen, each point sampling the eye image where
    // the lens shows it; two triangles a cell.
    bool HMDDistortionMesh(int32_t, uint32_t width, uint32_t height, float* positions, float* uvs, int32_t* indices)
    {
        if (width < 2 || height < 2 || positions == nullptr || uvs == nullptr || indices == nullptr)
            return false;
        for (uint32_t row = 0; row < height; ++row)
            for (uint32_t column = 0; column < width; ++column)
            {
                const size_t k = size_t(row) * width + column;
                const float x = float(column) / float(width - 1), y = float(row) / float(height - 1);
                positions[2 * k] = x;
                positions[2 * k + 1] = y;
                FakeHMDLens::Sample(x, y, uvs[2 * k], uvs[2 * k + 1]);
            }
        int32_t* out = indices;
        for (uint32_t row = 1; row < height; ++row)
            for (uint32_t column = 1; column < width; ++column)
            {
                const int32_t v = int32_t(row * width + column), below = v - int32_t(width);
                const int32_t cell[6] = {v, below, below - 1, below - 1, v - 1, v};
                memcpy(out, cell, sizeof(cell));
                out += 6;
            }
        return true;
    }

    // mirrorEye: 4 shows both eyes side by side, each whole; 5 through the lenses. moving: the
    // head follows its path and the cameras their eyes' tracked poses.
    bool InitializeHMD(VRDeviceContext* context, const char* name, int32_t mirrorEye, bool moving)
    {
        s_HMDName = name;
        strcpy(context->deviceModel, name);
        context->fieldOfView = 90.0f;
        context->aspectRatio = 640.0f / 720.0f;
        context->refreshRate = 90.0f;
        context->supportedLayouts = 1;
        context->eyeTextureWidth = 640;
        context->eyeTextureHeight = 720;
        context->eyeTextureCount = 1;
        context->mirrorEye = mirrorEye;
        context->getDistortionMesh = &HMDDistortionMesh;
        context->onEvent = &HMDEvent;
        context->onRenderThreadEvent = &HMDRenderThreadEvent;
        context->eyePosesFromTracking = moving ? 1 : 0;
        FakeHMDInput::Attach(context, s_Registry, s_Trace, moving);
        if (s_Trace != nullptr)
            s_Trace->Trace(kLevel, "%s initialize\n", name);
        return true;
    }

    bool HMDInitialize(VRDeviceContext* context) { return InitializeHMD(context, kHMDName, 4, false); }
    bool DistortedHMDInitialize(VRDeviceContext* context) { return InitializeHMD(context, kDistortedHMDName, 5, false); }
    bool MovingHMDInitialize(VRDeviceContext* context) { return InitializeHMD(context, kMovingHMDName, 4, true); }

    void HMDShutdown()
    {
        if (s_Trace != nullptr)
            s_Trace->Trace(kLevel, "%s shutdown\n", s_HMDName);
    }

    bool HMDIsConnected()
    {
        return true;
    }

    VRDeviceDefinition Definition(const char* name)
    {
        VRDeviceDefinition definition;
        memset(&definition, 0, sizeof(definition));
        strncpy(definition.deviceName, name, sizeof(definition.deviceName) - 1);
        strncpy(definition.deviceAlias, name, sizeof(definition.deviceAlias) - 1);
        return definition;
    }

    void RegisterVRDevices(const PluginInterfaceRegistryTable* registry)
    {
        const VRPluginInterface* vr =
            registry != nullptr ? static_cast<const VRPluginInterface*>(registry->LookUpInterfaceByHalves(kVRPluginInterfaceGUIDHigh, kVRPluginInterfaceGUIDLow)) : nullptr;
        if (vr == nullptr)
            return;
        VRDeviceDefinition hmd = Definition(kHMDName);
        hmd.initialize = &HMDInitialize;
        hmd.shutdown = &HMDShutdown;
        hmd.isConnected = &HMDIsConnected;
        // A bundle whose manifest lists the display overriding FakeHMD renders through it.
        hmd.subsystemKinds = 2;
        vr->RegisterVRDeviceDefinition(&hmd);
        VRDeviceDefinition distorted = Definition(kDistortedHMDName);
        distorted.initialize = &DistortedHMDInitialize;
        distorted.shutdown = &HMDShutdown;
        distorted.isConnected = &HMDIsConnected;
        vr->RegisterVRDeviceDefinition(&distorted);
        VRDeviceDefinition moving = Definition(kMovingHMDName);
        moving.initialize = &MovingHMDInitialize;
        moving.shutdown = &HMDShutdown;
        moving.isConnected = &HMDIsConnected;
        vr->RegisterVRDeviceDefinition(&moving);
        const VRDeviceDefinition null = Definition("NullHMD");
        vr->RegisterVRDeviceDefinition(&null);
    }
}

FAKE_XR_EXPORT void XRSDKPreInit(const PluginInterfaceRegistryTable* registry)
{
    s_Registry = registry;
    s_Trace = Find<XRTraceInterface>(registry, kXRTraceInterfaceGUID);
    if (s_Trace != nullptr)
        s_Trace->Trace(kLevel, "pre-init\n");
    if (const XRPreInitInterface* preInit = Find<XRPreInitInterface>(registry, kXRPreInitInterfaceGUID))
        preInit->RegisterPreInitProvider(&kPreInitProvider);
    RegisterVRDevices(registry);
}

FAKE_XR_EXPORT void loadPlugin(const PluginInterfaceRegistryTable* registry)
{
    s_Trace = Find<XRTraceInterface>(registry, kXRTraceInterfaceGUID);
    s_Stats = Find<XRStatsInterface>(registry, kXRStatsInterfaceGUID);
    for (const XRInterfaceGUID& guid : kKinds)
    {
        const KindInterface* kind = Find<KindInterface>(registry, guid);
        if (kind == nullptr)
            continue;
        for (const char* id : kDescriptorIds)
        {
            // The descriptor's id is the provider's user data: every call prints it.
            const XRLifecycleProvider provider = {const_cast<char*>(id), &Initialize, &Start, &Stop, &Shutdown};
            const int32_t code = kind->RegisterLifecycleProvider(kPluginName, id, &provider);
            if (s_Trace != nullptr)
                s_Trace->Trace(kLevel, "%s registered %s: %d\n", kPluginName, id, code);
        }
    }
    FakeXRInput::Load(registry, s_Trace);
    FakeXRCamera::Load(registry, s_Trace);
    FakeXRDepth::Load(registry, s_Trace);
    FakeXRMeshing::Load(registry, s_Trace);
    FakeXRPlanes::Load(registry, s_Trace);
    FakeXRRaycast::Load(registry, s_Trace);
    FakeXRReferencePoints::Load(registry, s_Trace);
    FakeXRSession::Load(registry, s_Trace);
    FakeXRDisplay::Load(registry, s_Trace);
}
