/*
 * Keeps one pair of scale factors for the process and passes them on to the device for each
 * registered surface. New factors are checked, stored, sent surface by surface and then published
 * as a notification, whose entry comes from a ring of three because the device is given its
 * address. A surface registered later is told the current factors on its own. Without a valid
 * device the registry still keeps its state and just skips the calls. The set holds plain
 * pointers, so a surface must be unregistered before it is freed.
 */
#include "Runtime/GfxDevice/DynamicScaleRegistry.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicScaleHooks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <atomic>
#include <cmath>
#include <thread>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/DynamicScaleRegistry"

namespace
{
    DynamicScaleHooks s_Hooks;
    std::atomic<DynamicScaleRegistry*> s_Registry{nullptr};
    std::atomic_flag s_RegistryLock = ATOMIC_FLAG_INIT;

    GfxDevice* CurrentDevice() { return IsGfxDeviceValid() ? &GetGfxDevice() : nullptr; }

    bool IsScaled(float widthScale, float heightScale) { return widthScale != 1.0f || heightScale != 1.0f; }

    // Rounding up keeps any positive size at 1 or more: size 1 at factor 0.5 gives 1, not 0.
    int ScaledSize(int size, float factor) { return int(std::ceil(double(factor) * double(size))); }

    void DestroyRegistry(void*)
    {
        // The pointer is taken out before the object is deleted, so a later
        // GetDynamicScaleRegistry() makes a new registry instead of returning the freed one.
        DynamicScaleRegistry* registry = s_Registry.exchange(nullptr, std::memory_order_acq_rel);
        TRELM_DELETE(registry, kMemGfxDevice);
    }

    RegisterRuntimeInitializeAndCleanup s_RegistryNode(nullptr, &DestroyRegistry);
}

void SetDynamicScaleHooks(const DynamicScaleHooks& hooks) { s_Hooks = hooks; }

DynamicScaleRegistry& GetDynamicScaleRegistry()
{
    // The usual path takes no lock; this acquire load pairs with the release store below, so a
    // thread that sees the pointer also sees the finished object.
    if (DynamicScaleRegistry* registry = s_Registry.load(std::memory_order_acquire))
        return *registry;
    while (s_RegistryLock.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
    // Looked up again under the lock, as another thread may have made the registry while this one
    // waited. The constructor runs with the lock held and before the pointer is stored, so nothing
    // it calls may come back to this function: it would spin forever.
    DynamicScaleRegistry* registry = s_Registry.load(std::memory_order_relaxed);
    if (registry == nullptr)
    {
        registry = TRELM_NEW(DynamicScaleRegistry, kMemGfxDevice)();
        s_Registry.store(registry, std::memory_order_release);
    }
    s_RegistryLock.clear(std::memory_order_release);
    return *registry;
}

DynamicScaleRegistry::DynamicScaleRegistry()
    : m_WidthScale(1.0f)
    , m_HeightScale(1.0f)
    , m_Notifications{}
    , m_NextNotification(0)
{
    PublishNotification();
}

void DynamicScaleRegistry::PublishNotification()
{
    DynamicScaleNotification& entry = m_Notifications[m_NextNotification];
    entry.widthScale = m_WidthScale;
    entry.heightScale = m_HeightScale;
    // The count is asked for at each publication, so a hook installed later affects only later
    // entries.
    entry.vSyncCount = s_Hooks.qualityVSyncCount != nullptr ? s_Hooks.qualityVSyncCount() : 0;
    m_NextNotification = (m_NextNotification + 1) % 3;
    if (GfxDevice* device = CurrentDevice())
        device->SetFrameTimingParameters(&entry);
}

void DynamicScaleRegistry::RegisterRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // Registering a surface twice leaves one entry in the set.
    m_Surfaces.insert(surface);
    if (!IsScaled(m_WidthScale, m_HeightScale))
        return;
    if (GfxDevice* device = CurrentDevice())
        device->SetSurfaceScale(surface, m_WidthScale, m_HeightScale);
}

bool DynamicScaleRegistry::UnregisterRenderSurface(RenderSurfaceBase* surface, bool reset)
{
    auto found = m_Surfaces.find(surface);
    if (found == m_Surfaces.end())
        return false;
    // The device is told while the surface is still registered, and only when its scale differs
    // from 1.
    if (reset && IsScaled(m_WidthScale, m_HeightScale))
        if (GfxDevice* device = CurrentDevice())
            device->SetSurfaceScale(surface, 1.0f, 1.0f);
    m_Surfaces.erase(found);
    return true;
}

bool DynamicScaleRegistry::ResizeSurfaces(float widthScale, float heightScale)
{
    // NaN fails both comparisons.
    if (!(widthScale > 0.0f && widthScale <= 1.0f && heightScale > 0.0f && heightScale <= 1.0f))
    {
        TRELM_ERROR("Dynamic scale factors must lie in (0, 1]: %g x %g", double(widthScale), double(heightScale));
        return false;
    }
    // Equal factors succeed without device calls and without using up a ring entry.
    if (widthScale == m_WidthScale && heightScale == m_HeightScale)
        return true;
    m_WidthScale = widthScale;
    m_HeightScale = heightScale;
    if (GfxDevice* device = CurrentDevice())
        for (RenderSurfaceBase* surface : m_Surfaces)
            device->SetSurfaceScale(surface, widthScale, heightScale);
    PublishNotification();
    return true;
}

int DynamicScaleRegistry::ScaledWidth(const RenderSurfaceBase& surface) const
{
    return (surface.flags & kSurfaceDynamicallyScalable) != 0 ? ScaleWidth(surface.width) : surface.width;
}

int DynamicScaleRegistry::ScaledHeight(const RenderSurfaceBase& surface) const
{
    return (surface.flags & kSurfaceDynamicallyScalable) != 0 ? ScaleHeight(surface.height) : surface.height;
}

int DynamicScaleRegistry::ScaleWidth(int width) const { return ScaledSize(width, m_WidthScale); }
int DynamicScaleRegistry::ScaleHeight(int height) const { return ScaledSize(height, m_HeightScale); }

bool DynamicScaleRegistry::IsRegistered(const RenderSurfaceBase* surface) const
{
    // The cast only matches the set's key type; the lookup compares addresses and does not touch
    // the surface.
    return m_Surfaces.count(const_cast<RenderSurfaceBase*>(surface)) != 0;
}
