#pragma once
// The raycast kind ("raycasts" in a manifest): a plug-in answers ray queries against what it
// tracks. The subsystem keeps its query function and offers the hit-list entries; it does no
// per-frame work. Main thread.

#include "Modules/XR/Subsystems/Raycast/XRRaycastInterface.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"

#include <cstdint>

// The hits of one query (what XRRaycastHitList designates).
struct XRRaycastHitList
{
    // A list holds at most this many hits: plug-in counts are refused above.
    static constexpr uint32_t kMaxHits = 1u << 16;

    XRRaycastHitList();
    XRRaycastHit* SetCount(uint32_t count);
    XRRaycastHit* Append(uint32_t count);

    dynamic_array<XRRaycastHit> hits;
};

class XRRaycastSubsystemDescriptor final : public XRSubsystemDescriptor
{
public:
    static const char* GetTypeString() { return "XRRaycastSubsystemDescriptor"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferCommon(transfer); }

    XRSubsystem* CreateSubsystem() override;
    XRJsonObject* ParseManifest(const char* text) override;
    size_t GetDescriptorClassEntry() const override;
    void RegisterPluginInterface() override;
    const char* GetManifestKey() const override { return "raycasts"; }
};

class XRRaycastSubsystem final : public XRSubsystem
{
public:
    XRRaycastSubsystem();
    size_t GetSubsystemClassEntry() const override;

    // Interface entry 1.
    int32_t RegisterRaycastProvider(const XRRaycastProvider* provider);
    static XRRaycastSubsystem* FromRaycastHandle(XRSubsystemHandle handle);

    const XRRaycastProvider& GetProvider() const { return provider; }

private:
    XRRaycastProvider provider;
};

// Registers the raycast kind with the subsystem manager.
void RegisterXRRaycastKind();
