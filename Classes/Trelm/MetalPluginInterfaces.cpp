// The Metal plug-in interface tables (MetalPluginInterface.h) over the Metal device and the
// display layer's surfaces.
#include "Classes/Trelm/MetalHelper.h"
#include "Classes/Trelm/MetalPluginInterface.h"

#include "Classes/TrelmAppController.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Metal/MTLCommandBuffer.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/PluginInterface/PluginInterface.h"

namespace
{
    // The retain and the autorelease cancel out once the pool drains, so the caller owns nothing
    // and must not release. Until then the object outlives the engine dropping its own reference.
    // Null passes through, so callers here hand over whatever they hold.
    void* HandOut(NSObject* object)
    {
        if (object == nullptr)
            return nullptr;
        object->retain();
        return object->autorelease();
    }

    // The downcast is not checked at run time: the handle has to be a surface of the Metal device,
    // not of another renderer.
    RenderSurfaceMetal* Surface(void* buffer)
    {
        return static_cast<RenderSurfaceMetal*>(ResolveRenderSurface(static_cast<RenderSurfaceBase*>(buffer)));
    }

    void* MetalBundle() { return HandOut(TrelmGetMetalBundle()); }
    void* MetalDevice() { return HandOut(GetMetalGlobals().device.get()); }

    void* CurrentCommandBuffer()
    {
        GfxDeviceMetal* device = GetGfxDeviceMetal();
        return device != nullptr ? HandOut(device->GetCommandBuffer(true)) : nullptr;
    }

    void* CurrentCommandEncoder()
    {
        GfxDeviceMetal* device = GetGfxDeviceMetal();
        // Reads the open render encoder and never begins one, unlike the command buffer above, so
        // null comes back when the command state holds none.
        return device != nullptr ? HandOut(device->GetCommandState().m_RenderEncoder.get()) : nullptr;
    }

    void EndCurrentCommandEncoder()
    {
        if (GfxDeviceMetal* device = GetGfxDeviceMetal())
        {
            // Metal allows one open encoder on a command buffer at a time, so the render, compute
            // and blit encoders must all end before a plug-in can begin its own.
            device->FinishCurrentPass(true);
            device->EndComputeEncoder();
            device->EndBlitEncoder();
        }
    }

    void* CurrentRenderPassDescriptor()
    {
        GfxDeviceMetal* device = GetGfxDeviceMetal();
        MTLRenderPassDescriptor* pass = device != nullptr ? device->GetCommandState().m_PassDescriptor.get() : nullptr;
        // The copy already carries a reference of its own, so autorelease alone balances it;
        // HandOut's extra retain would leak it. Changes a plug-in makes to the copy's own
        // properties leave the engine's descriptor alone.
        return pass != nullptr ? pass->copy()->autorelease() : nullptr;
    }

    void* RenderBufferFromHandle(void* buffer) { return Surface(buffer); }

    void* TextureFromRenderBuffer(void* buffer)
    {
        RenderSurfaceMetal* surface = Surface(buffer);
        if (surface == nullptr || !surface->colorSurface)
            return nullptr;
        // Must come before the texture is read, since acquiring the drawable can change which
        // texture the surface holds.
        ServeWaitingDrawable(surface);
        return HandOut(surface->texture);
    }

    void* AAResolvedTextureFromRenderBuffer(void* buffer)
    {
        RenderSurfaceMetal* surface = Surface(buffer);
        if (surface == nullptr || !surface->colorSurface)
            return nullptr;
        ServeWaitingDrawable(surface);
        return HandOut(surface->resolveTexture);
    }

    void* StencilTextureFromRenderBuffer(void* buffer)
    {
        RenderSurfaceMetal* surface = Surface(buffer);
        // The test is the reverse of the two above: only a depth surface passes, and no drawable
        // is served for it.
        return surface != nullptr && !surface->colorSurface ? HandOut(surface->stencilTexture) : nullptr;
    }

    // One table of functions serves plug-ins of either version: both GUIDs name it.
    const MetalPluginInterfaceTable kTable = {&MetalBundle, &MetalDevice, &CurrentCommandBuffer, &CurrentCommandEncoder, &EndCurrentCommandEncoder,
        &CurrentRenderPassDescriptor, &RenderBufferFromHandle, &TextureFromRenderBuffer, &AAResolvedTextureFromRenderBuffer, &StencilTextureFromRenderBuffer};
}

void RegisterMetalPluginInterfaces()
{
    // The registry is given the table's address, which holds for the life of the process because
    // the table is static. The table is defined const, so writing through the cast pointer would
    // be undefined behaviour.
    const PluginInterfaceRegistryTable* registry = GetPluginInterfaceRegistry();
    registry->AddInterfaceByHalves(kMetalPluginInterfaceV1High, kMetalPluginInterfaceV1Low, const_cast<MetalPluginInterfaceTable*>(&kTable));
    registry->AddInterfaceByHalves(kMetalPluginInterfaceV2High, kMetalPluginInterfaceV2Low, const_cast<MetalPluginInterfaceTable*>(&kTable));
}
