/*
 * Creates, wires up and tears down the Metal graphics device. InstallGfxDeviceMetal registers the
 * factories; CreateGfxDeviceMetal then fills the shared globals and the capabilities and builds
 * the object in labelled memory. The constructor reads those globals and capabilities, so neither
 * step can move after it. The destructor drains the GPU first and only then frees the scratch
 * buffers, the heap pool and the timing manager.
 */
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Platform/Metal/MTLDevice.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/GfxMetalDeviceHooks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/FrameTimingManagerMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/GfxDevice/metal/MetalHeapPool.h"
#include "Runtime/Misc/Plugins/Plugins.h"

#include <new>

namespace
{
    // Set at the start of the constructor and cleared late in the destructor, so lookups still
    // find the device while its last frames drain.
    std::atomic<GfxDeviceMetal*> s_LiveDevice{nullptr};
    GfxDeviceMetalPlatformHooks s_PlatformHooks;

    constexpr uint32_t kMetalRenderer = 16;

    void SetUpBackBufferRecord(RenderSurfaceMetal& surface, bool color)
    {
        surface.samples = 1;
        surface.dimension = 2;
        surface.colorSurface = color;
        surface.backBuffer = true;
    }
}

void SetGfxDeviceMetalPlatformHooks(const GfxDeviceMetalPlatformHooks& hooks) { s_PlatformHooks = hooks; }
const GfxDeviceMetalPlatformHooks& GetGfxDeviceMetalPlatformHooks() { return s_PlatformHooks; }

GfxDeviceMetal* GetGfxDeviceMetal() { return s_LiveDevice.load(std::memory_order_acquire); }

void InstallGfxDeviceMetal()
{
    GfxMetalDeviceHooks hooks;
    hooks.createDevice = &CreateGfxDeviceMetal;
    hooks.createGpuProgram = &CreateGpuProgramMetal;
    SetGfxMetalDeviceHooks(hooks);
}

GfxDevice* CreateGfxDeviceMetal()
{
    const GfxDeviceMetalPlatformHooks& platform = GetGfxDeviceMetalPlatformHooks();
    MetalGlobals& globals = GetMetalGlobals();
    MTLFrameworkBundle* bundle = platform.metalBundle != nullptr ? platform.metalBundle() : nullptr;
    // Without a bundle the entries become null rather than keeping what an earlier creation left.
    for (int i = 0; i < kMetalClassCount; ++i)
        globals.classes[i] = bundle != nullptr ? bundle->classNamed(kMetalClassNames[i]) : nullptr;
    if (platform.initMainDisplayRendering != nullptr)
        platform.initMainDisplayRendering();
    globals.device = platform.metalDevice != nullptr ? platform.metalDevice() : nullptr;
    // Leaves before the plug-in flag below is touched, so a later attempt that gets a device can
    // still register the interfaces.
    if (!globals.device)
        return nullptr;
    if (platform.addHeapDescriptorCompat != nullptr)
        platform.addHeapDescriptorCompat();
    // Native plug-ins find the Metal interfaces from the first device on.
    static bool s_PluginInterfacesRegistered = false;
    // The flag is set only once the hook has run, so a device created without the hook leaves the
    // registration to a later one.
    if (!s_PluginInterfacesRegistered && platform.registerPluginInterfaces != nullptr)
    {
        platform.registerPluginInterfaces();
        s_PluginInterfacesRegistered = true;
    }
    // Must come before the constructor, which reads isOS10OrLater to decide on the heap pool.
    InitMetalGraphicsCaps(GetGraphicsCaps());
    void* memory = AllocateLabelled(sizeof(GfxDeviceMetal), 64, kMemGfxDevice, kAllocateOptionNone, "Runtime/GfxDevice/metal/GfxDeviceMetal", __LINE__);
    if (memory == nullptr)
        return nullptr;
    return new (memory) GfxDeviceMetal(kMemGfxDevice);
}

// ---------------------------------------------------------------- construction
GfxDeviceMetalBase::GfxDeviceMetalBase(MemLabelId label) : GfxThreadableDevice(label)
{
    m_Command.m_Device = this;
    InitializeStereo(this);
    ClearRandomWriteTargets();
    InvalidateState();
    ResetFrameStats();
    SetRenderer(GfxDeviceRenderer::kMetal);
    SetMaxFramesInFlight(4);
    m_ReplacementDepthSamples = 2;
    SetThreadable(true);
}

GfxDeviceMetalBase::~GfxDeviceMetalBase()
{
    // The command state lets go of every encoder, command buffer, fence and queue it holds.
    m_Command = MetalCommandState();
}

GfxDeviceMetal::GfxDeviceMetal(MemLabelId label) : GfxDeviceMetalBase(label)
{
    s_LiveDevice.store(this, std::memory_order_release);
    m_FramePacing = std::make_shared<MetalFramePacing>(GetMaxFramesInFlight());
    MTLDevice* device = GetMetalGlobals().device.get();
    // Both scratch buffers share one list of retired chunks, which the destructor empties after
    // they are gone.
    m_UploadScratch = std::make_unique<MetalScratchBuffer>(device, 0, 0x400000u, 16, 4, 16, &m_RetiredChunks);
    m_PrivateScratch = std::make_unique<MetalScratchBuffer>(device, 3, 0x400000u, 1, 1, 32, &m_RetiredChunks);
    if (GetGraphicsCaps().metal.isOS10OrLater)
    {
        m_HeapPool = std::make_unique<MetalHeapPool>(device);
        // A plain pointer: m_HeapPool owns the pool, so the destructor nulls this before freeing
        // it.
        GetMetalGlobals().heapPool = m_HeapPool.get();
    }
    MetalBufferBindings::Encoders encoders;
    // These lambdas capture nothing and reach the device through self, so the encoder is looked up
    // at each call and not fixed when the bindings are attached.
    encoders.render = [](void* self) { return static_cast<GfxDeviceMetal*>(self)->GetCommandState().m_RenderEncoder.get(); };
    encoders.compute = [](void* self) { return static_cast<GfxDeviceMetal*>(self)->GetComputeEncoder(); };
    encoders.device = this;
    m_BufferBindings.Attach(m_UploadScratch.get(), encoders);
    SetUpBackBufferRecord(m_BackBufferColorSurface, true);
    SetUpBackBufferRecord(m_BackBufferDepthSurface, false);
    SetBackBufferSurfacePointers(&m_BackBufferColorSurface, &m_BackBufferDepthSurface);
    // New textures of a handed-out shape reach the handed-out texture when a pass ends.
    GetCommandState().m_AfterPassHook = &GfxDeviceMetal::FlushPendingTextureCopies;
    GetCommandState().m_AfterPassHookData = this;
    // One allocation under the graphics-device label holds the manager and its reference count.
    // The base class gets a plain pointer, which the destructor clears before it lets go of the
    // manager.
    m_FrameTiming = std::allocate_shared<FrameTimingManagerMetal>(stl_allocator<FrameTimingManagerMetal, kMemGfxDeviceId>());
    SetFrameTimingManager(m_FrameTiming.get());
    // Sent last, so that plug-ins reacting to it find the members above set up; the shutdown event
    // is likewise sent before anything is torn down.
    SendGraphicsDeviceEvent(GetMetalGlobals().device.get(), kMetalRenderer, kGfxDeviceEventInitialize);
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    SendGraphicsDeviceEvent(GetMetalGlobals().device.get(), kMetalRenderer, kGfxDeviceEventShutdown);
    // What is recorded goes to the GPU, and every frame in flight completes before the objects
    // its handlers reach go away.
    FinishCurrentPass(true);
    Commit(kCommitWaitCompleted);
    m_FramePacing->WaitForAllFrames();
    ReleaseClearPrograms();
    m_UploadScratch.reset();
    m_PrivateScratch.reset();
    // Textures still registered keep the heaps they live in; the pool lets go of its own.
    GetMetalGlobals().heapPool = nullptr;
    m_HeapPool.reset();
    // Comes after the reset of both scratch buffers, which were given a pointer to this list.
    ReleaseRetiredChunks(m_RetiredChunks, true);
    m_DeferredRelease.Clear();
    s_LiveDevice.store(nullptr, std::memory_order_release);
    SetFrameTimingManager(nullptr);
    m_FrameTiming.reset();
}
