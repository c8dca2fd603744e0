// The display kind's descriptor and the C entries of its three plug-in interfaces.
#include "Modules/XR/Subsystems/Display/XRDisplaySubsystem.h"

#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Modules/XR/XRManifestParse.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/PluginInterface/PluginInterface.h"

#include <cstring>

namespace XRDisplayKindEntries
{
    // The handle is resolved first: FromDisplayHandle gives null for a null handle and for a
    // subsystem of another kind, and the call then ends with the invalid-argument code.
    int32_t RegisterDisplayProvider(XRSubsystemHandle handle, const XRDisplayProvider* provider)
    {
        XRDisplaySubsystem* display = XRDisplaySubsystem::FromDisplayHandle(handle);
        return display != nullptr ? display->RegisterDisplayProvider(provider) : kXRErrorCodeInvalidArgument;
    }

    int32_t RegisterGraphicsProvider(XRSubsystemHandle handle, const XRDisplayGraphicsProvider* provider)
    {
        XRDisplaySubsystem* display = XRDisplaySubsystem::FromDisplayHandle(handle);
        return display != nullptr ? display->RegisterGraphicsProvider(provider) : kXRErrorCodeInvalidArgument;
    }

    int32_t CreateTexture(XRSubsystemHandle handle, const XRTextureDesc* desc, uint32_t* outId)
    {
        XRDisplaySubsystem* display = XRDisplaySubsystem::FromDisplayHandle(handle);
        return display != nullptr ? display->CreateTexture(desc, outId) : kXRErrorCodeInvalidArgument;
    }

    int32_t QueryTextureDesc(XRSubsystemHandle handle, uint32_t id, XRTextureDesc* out)
    {
        const XRDisplaySubsystem* display = XRDisplaySubsystem::FromDisplayHandle(handle);
        return display != nullptr ? display->QueryTextureDesc(id, out) : kXRErrorCodeInvalidArgument;
    }

    int32_t DestroyTexture(XRSubsystemHandle handle, uint32_t id)
    {
        XRDisplaySubsystem* display = XRDisplaySubsystem::FromDisplayHandle(handle);
        return display != nullptr ? display->DestroyTexture(id) : kXRErrorCodeInvalidArgument;
    }

    // The handle is not looked at: the answer comes from the effective VR device, whichever
    // display asks.
    int32_t GetLegacyDeviceTable(XRSubsystemHandle, void** out)
    {
        return XRDisplaySubsystem::GetLegacyDeviceTable(out);
    }

    // The text goes through a %s format, so percent signs in it are printed and not taken as
    // conversions. Null text prints nothing and still succeeds.
    int32_t Log(XRSubsystemHandle, const char* text)
    {
        if (text != nullptr)
            printf_console("%s", text);
        return kXRErrorCodeSuccess;
    }

    // The legacy registrations copy the plug-in's record into the subsystem's memory and
    // register, through the next newer entry, forwarders that call the plug-in's functions with
    // its own user data.
    template<class Record>
    const Record* CopyRecord(XRDisplaySubsystem& display, const Record& record)
    {
        // The plug-in's record may be a temporary, so the forwarders need bytes of their own to
        // point at. The display takes the block through AddAllocation and nothing here frees it; a
        // repeated registration adds a further block.
        Record* copy = static_cast<Record*>(TRELM_MALLOC(kMemVR, sizeof(Record)));
        memcpy(copy, &record, sizeof(Record));
        display.AddAllocation(copy);
        return copy;
    }
    // The cast is unchecked: Record has to be the type CopyRecord was given when this user data
    // was made, or a wrong slot would be called.
    template<class Record>
    const Record& Original(void* copy) { return *static_cast<const Record*>(copy); }
    // A null function stays null, so the registration further on keeps the function it already
    // has. Handing over the forwarder regardless would replace a working default with a call
    // through a null pointer.
    template<class Given, class Function>
    Function Forwarder(Given given, Function forwarder) { return given != nullptr ? forwarder : nullptr; }

    // The middle interface: the current display provider, the legacy graphics provider.
    int32_t ForwardUpdateDisplayState(XRSubsystemHandle handle, void* copy, uint8_t* focusLost)
    {
        // The copy arrives as user data; the plug-in gets the user data saved inside it.
        return Original<XRDisplayProvider>(copy).UpdateDisplayState(handle, Original<XRDisplayProvider>(copy).userData, focusLost);
    }
    int32_t ForwardFrameTimeout(XRSubsystemHandle handle, void* copy, XRNextFrame* frame)
    {
        return Original<XRDisplayProvider>(copy).FrameTimeout(handle, Original<XRDisplayProvider>(copy).userData, frame);
    }
    int32_t RegisterMiddleDisplayProvider(XRSubsystemHandle handle, const XRDisplayProvider* provider)
    {
        XRDisplaySubsystem* display = XRDisplaySubsystem::FromDisplayHandle(handle);
        if (display == nullptr || provider == nullptr)
            return kXRErrorCodeInvalidArgument;
        const XRDisplayProvider* copy = CopyRecord(*display, *provider);
        // This record lives only for the call: RegisterDisplayProvider takes over its fields one
        // by one, and what lasts is the copy its user data points to.
        const XRDisplayProvider forwarders = {const_cast<XRDisplayProvider*>(copy), Forwarder(provider->UpdateDisplayState, &ForwardUpdateDisplayState),
                                              Forwarder(provider->FrameTimeout, &ForwardFrameTimeout)};
        return display->RegisterDisplayProvider(&forwarders);
    }

    using LegacyGraphics = XRDisplayGraphicsProviderLegacy;
    // Serves both older interfaces. For an oldest-interface plug-in it runs twice: the first pass
    // finds a middle record whose Start is this same function and whose user data is the oldest
    // copy, and the second pass reaches the plug-in's own Start.
    int32_t ForwardStart(XRSubsystemHandle handle, void* copy, XRRenderingCaps* caps)
    {
        return Original<LegacyGraphics>(copy).Start(handle, Original<LegacyGraphics>(copy).userData, caps);
    }
    // Legacy graphics records have no submit function. The answer has to be success, since
    // GraphicsSubmit stores it as the frame's status and a failure would keep the next populate
    // from running.
    int32_t SubmitNothing(XRSubsystemHandle, void*) { return kXRErrorCodeSuccess; }
    // The legacy hints: no render scale, the layer states and count 4 bytes earlier, one byte
    // for the layers-registered bit.
    int32_t ForwardPopulateConverting(XRSubsystemHandle handle, void* copy, const XRFrameHints* hints, XRNextFrame* frame)
    {
        // Set before the plug-in fills in the frame, because the poses of legacy plug-ins are
        // taken as tracking-space poses and not as relative to the centre eye.
        if (XRDisplaySubsystem* display = XRDisplaySubsystem::FromDisplayHandle(handle))
            display->SetPosesInTrackingSpace();
        const LegacyGraphics& original = Original<LegacyGraphics>(copy);
        if (hints == nullptr)
            return original.PopulateNextFrame(handle, original.userData, nullptr, frame);
        XRFrameHintsLegacy old;
        // Clears the padding too, which none of the copies below write.
        memset(&old, 0, sizeof(old));
        // The 30 bytes end with no32BitDisplayBuffer at offset 29, just short of renderScale at
        // 32, which the legacy layout lacks.
        memcpy(old.head, hints, sizeof(old.head));
        // The layers move from offset 36 to 32 and their count from 804 to 800, while the
        // descriptions stay at 808, so one block copy could not serve them all.
        memcpy(old.layers, hints->layers, sizeof(old.layers));
        old.layerCount = hints->layerCount;
        memcpy(old.layerDescs, hints->layerDescs, sizeof(old.layerDescs));
        old.layerDescCount = hints->layerDescCount;
        // Only bit 0x8 is passed on: changed 0xA gives 1, while 0x6, a viewport and a render scale
        // change, gives 0.
        old.layersRegistered = (hints->changed & kXRHintLayersRegistered) != 0 ? 1 : 0;
        return original.PopulateNextFrame(handle, original.userData, &old, frame);
    }
    int32_t ForwardStop(XRSubsystemHandle handle, void* copy)
    {
        return Original<LegacyGraphics>(copy).Stop(handle, Original<LegacyGraphics>(copy).userData);
    }
    int32_t RegisterMiddleGraphicsProvider(XRSubsystemHandle handle, const LegacyGraphics* provider)
    {
        XRDisplaySubsystem* display = XRDisplaySubsystem::FromDisplayHandle(handle);
        if (display == nullptr || provider == nullptr)
            return kXRErrorCodeInvalidArgument;
        const LegacyGraphics* copy = CopyRecord(*display, *provider);
        const XRDisplayGraphicsProvider forwarders = {const_cast<LegacyGraphics*>(copy), Forwarder(provider->Start, &ForwardStart), &SubmitNothing,
                                                      Forwarder(provider->PopulateNextFrame, &ForwardPopulateConverting),
                                                      Forwarder(provider->Stop, &ForwardStop)};
        return display->RegisterGraphicsProvider(&forwarders);
    }

    // The oldest interface: a display provider without a frame time-out; its graphics provider
    // has the middle one's layout.
    int32_t ForwardOldestUpdateDisplayState(XRSubsystemHandle handle, void* copy, uint8_t* focusLost)
    {
        return Original<XRDisplayProviderOldest>(copy).UpdateDisplayState(handle, Original<XRDisplayProviderOldest>(copy).userData, focusLost);
    }
    int32_t NoFrameTimeout(XRSubsystemHandle, void*, XRNextFrame*) { return kXRErrorCodeSuccess; }
    int32_t RegisterOldestDisplayProvider(XRSubsystemHandle handle, const XRDisplayProviderOldest* provider)
    {
        XRDisplaySubsystem* display = XRDisplaySubsystem::FromDisplayHandle(handle);
        if (display == nullptr || provider == nullptr)
            return kXRErrorCodeInvalidArgument;
        const XRDisplayProviderOldest* copy = CopyRecord(*display, *provider);
        const XRDisplayProvider forwarders = {const_cast<XRDisplayProviderOldest*>(copy),
                                              Forwarder(provider->UpdateDisplayState, &ForwardOldestUpdateDisplayState), &NoFrameTimeout};
        // The middle registration copies this record again, so a later call passes two forwarders
        // and two copies: the middle one, then the oldest one, then the plug-in's function.
        return RegisterMiddleDisplayProvider(handle, &forwarders);
    }
    // No conversion is needed: ForwardPopulateConverting runs before it, so the hints already have
    // the legacy layout.
    int32_t ForwardOldestPopulate(XRSubsystemHandle handle, void* copy, const XRFrameHintsLegacy* hints, XRNextFrame* frame)
    {
        return Original<LegacyGraphics>(copy).PopulateNextFrame(handle, Original<LegacyGraphics>(copy).userData, hints, frame);
    }
    int32_t RegisterOldestGraphicsProvider(XRSubsystemHandle handle, const LegacyGraphics* provider)
    {
        XRDisplaySubsystem* display = XRDisplaySubsystem::FromDisplayHandle(handle);
        if (display == nullptr || provider == nullptr)
            return kXRErrorCodeInvalidArgument;
        const LegacyGraphics* copy = CopyRecord(*display, *provider);
        const LegacyGraphics forwarders = {const_cast<LegacyGraphics*>(copy), Forwarder(provider->Start, &ForwardStart),
                                           Forwarder(provider->PopulateNextFrame, &ForwardOldestPopulate), Forwarder(provider->Stop, &ForwardStop)};
        // The middle registration adds the empty submit and the hint conversion; this layer only
        // exchanges the user data.
        return RegisterMiddleGraphicsProvider(handle, &forwarders);
    }

    // The initializers are positional, so their order has to follow the struct, through which
    // plug-ins call. Only the two older tables have Log as an eighth entry.
    const XRDisplaySubsystemInterface kInterface = {&XRRegisterLifecycleProvider, &RegisterDisplayProvider, &RegisterGraphicsProvider, &CreateTexture,
                                                    &QueryTextureDesc, &DestroyTexture, &GetLegacyDeviceTable};
    const XRDisplayMiddleInterface kMiddleInterface = {&XRRegisterLifecycleProvider, &RegisterMiddleDisplayProvider, &RegisterMiddleGraphicsProvider,
                                                       &CreateTexture, &QueryTextureDesc, &DestroyTexture, &GetLegacyDeviceTable, &Log};
    const XRDisplayOldestInterface kOldestInterface = {&XRRegisterLifecycleProvider, &RegisterOldestDisplayProvider, &RegisterOldestGraphicsProvider,
                                                       &CreateTexture, &QueryTextureDesc, &DestroyTexture, &GetLegacyDeviceTable, &Log};
}

XRSubsystem* XRDisplaySubsystemDescriptor::CreateSubsystem()
{
    return TRELM_NEW(XRDisplaySubsystem, kMemVR)();
}

XRJsonObject* XRDisplaySubsystemDescriptor::ParseManifest(const char* text)
{
    return ParseKindManifest<XRDisplaySubsystemDescriptor>(text, GetManifestKey());
}

size_t XRDisplaySubsystemDescriptor::GetDescriptorClassEntry() const
{
    return XRScriptingClassSlot::kXRDisplaySubsystemDescriptor;
}

// Publishes each table under its own identifier, so a plug-in built for an older layout gets the
// one that matches. The registry takes non-const pointers, hence the casts; the tables are const
// objects of static lifetime, so nothing may write through those pointers.
void XRDisplaySubsystemDescriptor::RegisterPluginInterface()
{
    const PluginInterfaceRegistryTable* registry = GetPluginInterfaceRegistry();
    registry->AddInterfaceByHalves(kXRDisplayInterfaceGUID.high, kXRDisplayInterfaceGUID.low, const_cast<XRDisplaySubsystemInterface*>(&XRDisplayKindEntries::kInterface));
    registry->AddInterfaceByHalves(kXRDisplayMiddleInterfaceGUID.high, kXRDisplayMiddleInterfaceGUID.low,
                                   const_cast<XRDisplayMiddleInterface*>(&XRDisplayKindEntries::kMiddleInterface));
    registry->AddInterfaceByHalves(kXRDisplayOldestInterfaceGUID.high, kXRDisplayOldestInterfaceGUID.low,
                                   const_cast<XRDisplayOldestInterface*>(&XRDisplayKindEntries::kOldestInterface));
}

// Hands the manager a new descriptor and keeps no pointer to it. Through that descriptor
// subsystems are created, manifests parsed and the three interfaces published.
void RegisterXRDisplayKind()
{
    XRSubsystemManager::Get().RegisterKind(TRELM_NEW(XRDisplaySubsystemDescriptor, kMemVR)());
}
