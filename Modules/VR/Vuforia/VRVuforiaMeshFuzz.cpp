// libFuzzer target: the distortion meshes a Vuforia plug-in hands over, copied into the lens
// pass's grid. The first bytes give the grid size the plug-in reports (2-33 a side) and its
// index count (any int32); the rest are its indices (each in a block of the count's size, zero
// where the bytes run out), so a read or write past a block is caught. Built with TRELM_FUZZ;
// run by tools/fuzz.
#include "Modules/VR/Vuforia/VRVuforia.h"

#include "Modules/VR/VRDeviceRecords.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSClass.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
    uint32_t s_Width = 2, s_Height = 2;
    int32_t s_IndexCount = 0;
    std::vector<float> s_Positions, s_UVs;
    std::vector<uint16_t> s_Indices;

    bool Connected() { return true; }
    void Access() {}
    int32_t NewDistortion() { return 1; }
    void Read() {}
    void FieldOfView(float (*out)[2]) { (*out)[0] = (*out)[1] = 0.5f; }
    void TextureSize(int32_t (*out)[2]) { (*out)[0] = (*out)[1] = 64; }
    void GridSize(uint32_t* width, uint32_t* height)
    {
        *width = s_Width;
        *height = s_Height;
    }
    void Meshes(VuforiaDistortionMesh* eye0, VuforiaDistortionMesh* eye1)
    {
        for (VuforiaDistortionMesh* mesh : {eye0, eye1})
        {
            mesh->positions = s_Positions.data();
            mesh->uvs = s_UVs.data();
            mesh->indices = s_Indices.data();
            mesh->indexCount = s_IndexCount;
        }
    }
    void Refreshed(int32_t) {}

    NSObject* Load(NSObject* table, NSObject*)
    {
        VuforiaPluginTable* plugin = static_cast<VuforiaPluginTable*>(static_cast<NSValue*>(table)->pointerValue());
        plugin->isConnected = &Connected;
        plugin->beginAccess = &Access;
        plugin->endAccess = &Access;
        plugin->hasNewDistortion = &NewDistortion;
        plugin->onDistortionMeshRead = &Read;
        plugin->getFieldOfView = &FieldOfView;
        plugin->getEyeTextureSize = &TextureSize;
        plugin->getDistortionGridSize = &GridSize;
        plugin->getDistortionMeshes = &Meshes;
        plugin->onDeviceInfoRefreshed = &Refreshed;
        return NSNumber::numberWithBool(true)->autorelease();
    }
    const NSClassMethod kMethods[] = {{"loadPlugin:withName:", 2, &Load}};
    const NSClassRecord kClass = {"TrelmVuforiaVRIntegration", kMethods, 1};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    static const bool registered = [] {
        NSRegisterClass(&kClass);
        return true;
    }();
    (void)registered;
    s_Width = 2 + data[0] % 32;
    s_Height = 2 + data[1] % 32;
    memcpy(&s_IndexCount, data + 2, 4);
    data += 6;
    size -= 6;
    const size_t vertices = size_t(s_Width) * s_Height;
    s_Positions.assign(3 * vertices, 0.25f);
    s_UVs.assign(2 * vertices, 0.5f);
    // The plug-in's index block holds what its count says, up to what the bytes can fill.
    const size_t count = std::min<size_t>(s_IndexCount > 0 ? size_t(s_IndexCount) : 0, size / 2);
    if (count < size_t(s_IndexCount > 0 ? s_IndexCount : 0))
        s_IndexCount = int32_t(count);
    s_Indices.assign(count == 0 ? 1 : count, 0);
    memcpy(s_Indices.data(), data, count * 2);
    s_Indices.resize(count);

    VRDeviceContext context;
    memset(&context, 0, sizeof(context));
    if (!VuforiaInitialize(&context))
        return 0;
    context.refreshDeviceInfo(&context);
    if (context.updateDistortionMaterial(nullptr))
    {
        const uint32_t w = context.distortionGridWidth, h = context.distortionGridHeight;
        std::vector<float> positions(2 * size_t(w) * h), uvs(2 * size_t(w) * h);
        std::vector<int32_t> indices(6 * size_t(w - 1) * (h - 1));
        for (int32_t eye : {0, 1})
            if (context.getDistortionMesh(eye, w, h, positions.data(), uvs.data(), indices.data()))
                for (int32_t index : indices)
                    if (index < 0 || uint32_t(index) >= w * h)
                        __builtin_trap();
    }
    context.onEvent(16, 0);
    return 0;
}
