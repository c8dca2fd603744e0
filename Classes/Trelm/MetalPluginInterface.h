#pragma once
// The Metal objects native plug-ins reach through the interface registry: one table of ten
// functions registered under two GUIDs (the older and the current name of the interface). A
// binary interface for code the engine does not compile: order, arguments and results stay.
// Objects come back retained and autoreleased (valid until the caller's autorelease pool
// drains). Render buffers are the engine's surface handles. On the thread that renders.

#include <cstdint>

constexpr uint64_t kMetalPluginInterfaceV1High = 0x992C8EAEA95811E5ull, kMetalPluginInterfaceV1Low = 0x9A62C4B5B9876117ull;
constexpr uint64_t kMetalPluginInterfaceV2High = 0x29F8F3D03833465Eull, kMetalPluginInterfaceV2Low = 0x92138551C15D823Dull;

struct MetalPluginInterfaceTable
{
    void* (*MetalBundle)();
    void* (*MetalDevice)();
    // The device's current command buffer, made when there is none.
    void* (*CurrentCommandBuffer)();
    void* (*CurrentCommandEncoder)();
    void (*EndCurrentCommandEncoder)();
    // A copy of the open pass's descriptor, or null.
    void* (*CurrentRenderPassDescriptor)();
    // The real surface behind a render buffer handle.
    void* (*RenderBufferFromHandle)(void* buffer);
    // A colour buffer's texture (a waiting drawable acquired first); null for depth buffers.
    void* (*TextureFromRenderBuffer)(void* buffer);
    // A colour buffer's resolve texture (a waiting drawable acquired first); null for depth.
    void* (*AAResolvedTextureFromRenderBuffer)(void* buffer);
    // A depth buffer's stencil texture; null for colour buffers.
    void* (*StencilTextureFromRenderBuffer)(void* buffer);
};
