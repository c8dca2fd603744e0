// The raycast kind: its descriptor, subsystem and the C entries of its plug-in interface.
#include "Modules/XR/Subsystems/Raycast/XRRaycastSubsystem.h"

#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Modules/XR/XRManifestParse.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/PluginInterface/PluginInterface.h"

#include <cstring>

namespace
{
    // Answers failure without touching the list, so a raycast works as a failed one until a
    // provider is registered.
    int32_t DefaultRaycast(XRSubsystemHandle, void*, const void*, XRRaycastHitList*) { return kXRErrorCodeFailure; }

    int32_t RegisterRaycastProvider(XRSubsystemHandle handle, const XRRaycastProvider* provider)
    {
        // A handle of another subsystem kind gives null here, just as a null handle does.
        XRRaycastSubsystem* subsystem = XRRaycastSubsystem::FromRaycastHandle(handle);
        return subsystem != nullptr ? subsystem->RegisterRaycastProvider(provider) : kXRErrorCodeInvalidArgument;
    }

    XRRaycastHit* SetRaycastHitCount(XRRaycastHitList* hits, uint32_t count)
    {
        return hits != nullptr ? hits->SetCount(count) : nullptr;
    }

    XRRaycastHit* AppendRaycastHits(XRRaycastHitList* hits, uint32_t count)
    {
        return hits != nullptr ? hits->Append(count) : nullptr;
    }

    // Filled by position: the order must match the fields of XRRaycastInterface.
    const XRRaycastInterface kRaycastInterface = {&XRRegisterLifecycleProvider, &RegisterRaycastProvider, &SetRaycastHitCount, &AppendRaycastHits};
}

XRRaycastHitList::XRRaycastHitList()
    : hits(kMemVR)
{
}

XRRaycastHit* XRRaycastHitList::SetCount(uint32_t count)
{
    // Refused before the resize, so the hits already in the list stay.
    if (count > kMaxHits)
        return nullptr;
    const size_t old = hits.size();
    hits.resize_uninitialized(count);
    // Only the new tail is cleared, as the resize leaves it uninitialised. Going from 2 to 5
    // zeroes three records and keeps two; going from 5 to 2 clears nothing.
    if (count > old)
        memset(hits.data() + old, 0, (count - old) * sizeof(XRRaycastHit));
    // A later resize may move the storage, so the pointer holds only until the next call that
    // changes the count.
    return hits.data();
}

XRRaycastHit* XRRaycastHitList::Append(uint32_t count)
{
    const size_t old = hits.size();
    // Compares with the room left: with 10 hits held, count may be at most kMaxHits - 10. SetCount
    // and Append both keep the size within the limit, so the subtraction does not go below zero.
    if (count > kMaxHits - old)
        return nullptr;
    hits.resize_uninitialized(old + count);
    memset(hits.data() + old, 0, count * sizeof(XRRaycastHit));
    // A count of zero gives the end of the list, where there is no record to write.
    return hits.data() + old;
}

XRRaycastSubsystem::XRRaycastSubsystem()
    : provider{nullptr, &DefaultRaycast}
{
}

size_t XRRaycastSubsystem::GetSubsystemClassEntry() const
{
    return XRScriptingClassSlot::kXRRaycastSubsystem;
}

XRRaycastSubsystem* XRRaycastSubsystem::FromRaycastHandle(XRSubsystemHandle handle)
{
    // The cast checks the object's real type, so a handle of another kind comes back as null.
    return handle != nullptr ? dynamic_cast<XRRaycastSubsystem*>(XRSubsystem::FromHandle(handle)) : nullptr;
}

int32_t XRRaycastSubsystem::RegisterRaycastProvider(const XRRaycastProvider* record)
{
    if (record == nullptr)
        return kXRErrorCodeInvalidArgument;
    if (record->raycast == nullptr)
    {
        // The former provider is dropped together with its userData, even though the caller gets
        // an error.
        provider = {nullptr, &DefaultRaycast};
        return kXRErrorCodeInvalidArgument;
    }
    provider = *record;
    return kXRErrorCodeSuccess;
}

XRSubsystem* XRRaycastSubsystemDescriptor::CreateSubsystem()
{
    return TRELM_NEW(XRRaycastSubsystem, kMemVR)();
}

XRJsonObject* XRRaycastSubsystemDescriptor::ParseManifest(const char* text)
{
    return ParseKindManifest<XRRaycastSubsystemDescriptor>(text, GetManifestKey());
}

size_t XRRaycastSubsystemDescriptor::GetDescriptorClassEntry() const
{
    return XRScriptingClassSlot::kXRRaycastSubsystemDescriptor;
}

void XRRaycastSubsystemDescriptor::RegisterPluginInterface()
{
    // The table is const with static storage: the pointer stays good after the call, and the cast
    // does not make it writable.
    GetPluginInterfaceRegistry()->AddInterfaceByHalves(kXRRaycastInterfaceGUID.high, kXRRaycastInterfaceGUID.low,
                                                       const_cast<XRRaycastInterface*>(&kRaycastInterface));
}

void RegisterXRRaycastKind()
{
    XRSubsystemManager::Get().RegisterKind(TRELM_NEW(XRRaycastSubsystemDescriptor, kMemVR)());
}
