#pragma once
// What mesh filters ask the mesh renderers above them: the renderer beside a filter and its
// shared mesh and static-batch range. The renderer area installs it when its class registers;
// without it a filter finds no renderer. Main thread.

#include <cstdint>

namespace Trelm { class Component; }
struct TypeRecord;

struct MeshRendererHooks
{
    // The mesh renderer class; components derived from it count too.
    const TypeRecord* rendererType = nullptr;
    int32_t (*getSharedMesh)(Trelm::Component& renderer) = nullptr;
    void (*setSharedMesh)(Trelm::Component& renderer, int32_t meshInstanceID) = nullptr;
    // The renderer's static-batch submesh range (two 16-bit values).
    uint32_t (*getStaticBatchRange)(Trelm::Component& renderer) = nullptr;
    void (*setStaticBatchRange)(Trelm::Component& renderer, uint32_t range) = nullptr;
};
void SetMeshRendererHooks(const MeshRendererHooks& hooks);
