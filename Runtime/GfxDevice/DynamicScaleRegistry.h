#pragma once
// The registry of dynamically scaled render surfaces: the current width and height factors,
// the live surfaces made with kSurfaceDynamicallyScalable, and the scale notifications handed
// to the device. The base device registers such a surface after creating it and unregisters it
// before releasing it. Used on the thread that owns the current device; only its creation is
// locked.

#include "Runtime/Allocator/STLAllocator.h"

#include <cstdint>
#include <set>

struct RenderSurfaceBase;

// What the device's SetFrameTimingParameters receives. The threaded client carries the entry's
// address: an entry is written again only at the third publication after it.
struct DynamicScaleNotification
{
    float widthScale;
    float heightScale;
    int32_t vSyncCount;
};

class DynamicScaleRegistry
{
public:
    // Factors 1, no surfaces; publishes the first notification.
    DynamicScaleRegistry();
    DynamicScaleRegistry(const DynamicScaleRegistry&) = delete;
    DynamicScaleRegistry& operator=(const DynamicScaleRegistry&) = delete;

    // Adds the surface; the current device is told the factors when either differs from 1.
    void RegisterRenderSurface(RenderSurfaceBase* surface);
    // Removes the surface, with reset first telling the device its scale is 1 again (only when
    // a factor differs from 1). False when it was not registered (nothing is called then).
    bool UnregisterRenderSurface(RenderSurfaceBase* surface, bool reset);
    // New factors for every registered surface (each told through the device's
    // SetSurfaceScale), then a notification. A factor outside (0, 1] is refused with an error;
    // false then.
    bool ResizeSurfaces(float widthScale, float heightScale);

    float GetWidthScaleFactor() const { return m_WidthScale; }
    float GetHeightScaleFactor() const { return m_HeightScale; }
    // The size a surface renders at: ceil(factor x size) for a dynamically scaled one, else its
    // size. Pixels.
    int ScaledWidth(const RenderSurfaceBase& surface) const;
    int ScaledHeight(const RenderSurfaceBase& surface) const;
    // ceil(factor x size) of a dynamically scaled size.
    int ScaleWidth(int width) const;
    int ScaleHeight(int height) const;

    bool IsRegistered(const RenderSurfaceBase* surface) const;
    size_t GetSurfaceCount() const { return m_Surfaces.size(); }
    const DynamicScaleNotification& GetNotification(int index) const { return m_Notifications[index]; }
    int GetNextNotification() const { return m_NextNotification; }

private:
    void PublishNotification();

    float m_WidthScale;
    float m_HeightScale;
    // By address.
    std::set<RenderSurfaceBase*, std::less<RenderSurfaceBase*>, stl_allocator<RenderSurfaceBase*, kMemGfxDeviceId>> m_Surfaces;
    DynamicScaleNotification m_Notifications[3];
    int32_t m_NextNotification;
};

// The one registry, made on first use (graphics initialisation makes it); destroyed by the
// clean-up list at shut-down. Any thread may make it.
DynamicScaleRegistry& GetDynamicScaleRegistry();
