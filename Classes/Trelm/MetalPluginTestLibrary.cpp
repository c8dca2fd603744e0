// The native plug-in the Metal surface tests load, built against the plug-in headers only: it
// reads the Metal objects through either of the two registered tables.
#include "Classes/Trelm/MetalPluginInterface.h"
#include "Runtime/PluginInterface/PluginInterface.h"

#define TRELM_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
const PluginInterfaceRegistryTable* s_Registry = nullptr;

struct Reading
{
    void* device;
    void* commandBuffer;
    void* colorTexture;
    void* depthResolve;
    void* stencil;
};
} // namespace

TRELM_PLUGIN_EXPORT void TrelmPluginLoad(const PluginInterfaceRegistryTable* registry)
{
    s_Registry = registry;
}

// Table 0 or 1; 0 when that table is not registered.
TRELM_PLUGIN_EXPORT int TrelmTestMetalPluginRead(int table, void* colorBuffer, void* depthBuffer, Reading* out)
{
    if (s_Registry == nullptr)
        return 0;
    const auto* metal = static_cast<const MetalPluginInterfaceTable*>(table == 0
        ? s_Registry->LookUpInterfaceByHalves(kMetalPluginInterfaceV1High, kMetalPluginInterfaceV1Low)
        : s_Registry->LookUpInterfaceByHalves(kMetalPluginInterfaceV2High, kMetalPluginInterfaceV2Low));
    if (metal == nullptr)
        return 0;
    out->device = metal->MetalDevice();
    out->commandBuffer = metal->CurrentCommandBuffer();
    out->colorTexture = metal->TextureFromRenderBuffer(metal->RenderBufferFromHandle(colorBuffer));
    out->depthResolve = metal->AAResolvedTextureFromRenderBuffer(depthBuffer);
    out->stencil = metal->StencilTextureFromRenderBuffer(depthBuffer);
    return 1;
}
