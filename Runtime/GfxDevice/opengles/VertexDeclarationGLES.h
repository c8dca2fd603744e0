#pragma once
// The OpenGL ES device's vertex declarations (a copy of the layout they were made from), their
// cache, and the binding of a draw's vertex streams to the attribute locations of the current
// program. Program creation numbered the attributes by the rank of each channel among those the
// program reads; the binding walks the same channels in the same order, so no GL query is needed.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

#include <cstdint>

class GfxDeviceGLES;

class VertexDeclarationGLES : public VertexDeclaration
{
public:
    explicit VertexDeclarationGLES(const VertexChannelsInfo& channels) : VertexDeclaration(channels), channels(channels) {}
    const VertexChannelsInfo channels;
};

class VertexDeclarationCacheGLES : public VertexDeclarationCache
{
public:
    VertexDeclarationCacheGLES() = default;
    ~VertexDeclarationCacheGLES() override { Clear(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& channels) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};

// Enables and points the attributes of the channels in channelMask (lowest first, one attribute
// number each, also for a channel that is skipped) and disables attributes 1 and up left unused.
// A stream index equal to streamCount is the device's extra stream, fetched for extraStreamSize
// vertices (skipped when that is 0).
void BindVertexAttributes(GfxDeviceGLES& device, uint32_t channelMask, const VertexChannelsInfo& channels,
    const VertexStreamSource* streams, int streamCount, int firstVertex, int extraStreamSize);
