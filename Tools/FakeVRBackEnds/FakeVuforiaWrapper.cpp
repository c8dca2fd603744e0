// libVuforiaWrapper.so: a stand-in for the Vuforia plug-in in the demo bundle's "Frameworks",
// which the built-in "Vuforia" device loads when no integration class is linked
// (PluginIntegrations.h): its exported loadPluginWithName fills the device's entry table. It is
// a headset of its own: eyes 0.3 apart (relative to the centre eye, unturned), 640 x 720 eye
// textures 90 degrees high and as wide as that aspect, the culling frustum the eyes' own from
// the centre eye, and a lens that shows each eye's whole image over the middle three quarters of
// its half of the screen each way (a 5 x 5 grid, its texture coordinates 0..1), handed over once.
#include "Modules/VR/Vuforia/VRVuforia.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#define FAKE_VUFORIA_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
    constexpr int32_t kEyeWidth = 640, kEyeHeight = 720;
    constexpr float kHalfEyeDistance = 0.15f;
    constexpr float kLensScale = 0.75f;
    constexpr uint32_t kGrid = 5;
    // The projection's clip planes: the plug-in is not told the camera's.
    constexpr float kNear = 0.05f, kFar = 100.0f;

    float s_Positions[kGrid * kGrid * 3];
    float s_UVs[kGrid * kGrid * 2];
    uint16_t s_Indices[(kGrid - 1) * (kGrid - 1) * 6];
    bool s_DistortionHandedOver = false;

    bool IsConnected() { return true; }
    void BeginAccess() {}
    void EndAccess() {}
    int32_t HasNewDistortion() { return s_DistortionHandedOver ? 0 : 1; }
    void OnDistortionMeshRead() {}

    float HalfWidthSlope() { return float(kEyeWidth) / float(kEyeHeight); }

    // Half the horizontal field each side: atan of the half-width slope.
    void GetFieldOfView(float (*out)[2])
    {
        (*out)[0] = (*out)[1] = std::atan(HalfWidthSlope());
    }

    void GetEyeTextureSize(int32_t (*out)[2])
    {
        (*out)[0] = kEyeWidth;
        (*out)[1] = kEyeHeight;
    }

    void GetDistortionGridSize(uint32_t* width, uint32_t* height)
    {
        *width = kGrid;
        *height = kGrid;
    }

    void GetDistortionMeshes(VuforiaDistortionMesh* eye0, VuforiaDistortionMesh* eye1)
    {
        size_t n = 0;
        for (uint32_t i = 0; i < kGrid; ++i)
            for (uint32_t j = 0; j < kGrid; ++j)
            {
                const size_t k = size_t(i) * kGrid + j;
                const float u = float(j) / float(kGrid - 1), v = float(i) / float(kGrid - 1);
                s_Positions[3 * k] = (u * 2.0f - 1.0f) * kLensScale;
                s_Positions[3 * k + 1] = (v * 2.0f - 1.0f) * kLensScale;
                s_Positions[3 * k + 2] = 0.0f;
                s_UVs[2 * k] = u;
                s_UVs[2 * k + 1] = v;
                if (i == 0 || j == 0)
                    continue;
                const uint16_t a = uint16_t(i * kGrid + j), b = uint16_t(a - kGrid), c = uint16_t(b - 1), d = uint16_t(a - 1);
                for (uint16_t index : {a, b, c, c, d, a})
                    s_Indices[n++] = index;
            }
        for (VuforiaDistortionMesh* mesh : {eye0, eye1})
        {
            mesh->positions = s_Positions;
            mesh->uvs = s_UVs;
            mesh->indices = s_Indices;
            mesh->indexCount = int32_t(n);
        }
        s_DistortionHandedOver = true;
    }

    void GetEyePoses(float (*leftPosition)[3], float (*leftRotation)[4], float (*rightPosition)[3], float (*rightRotation)[4])
    {
        const float left[3] = {-kHalfEyeDistance, 0.0f, 0.0f}, right[3] = {kHalfEyeDistance, 0.0f, 0.0f}, unturned[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        memcpy(*leftPosition, left, sizeof(left));
        memcpy(*rightPosition, right, sizeof(right));
        memcpy(*leftRotation, unturned, sizeof(unturned));
        memcpy(*rightRotation, unturned, sizeof(unturned));
    }

    // A symmetric perspective, column-major, the view looking down -z: 90 degrees high.
    void Perspective(float (&out)[16])
    {
        memset(out, 0, sizeof(out));
        out[0] = 1.0f / HalfWidthSlope();
        out[5] = 1.0f;
        out[10] = -(kFar + kNear) / (kFar - kNear);
        out[11] = -1.0f;
        out[14] = -2.0f * kFar * kNear / (kFar - kNear);
    }

    int32_t GetEyeProjection(int32_t, float (*out)[16])
    {
        Perspective(*out);
        return 1;
    }

    // The culling frustum from the centre eye: the eyes' own slopes (what either eye sees of a
    // scene ahead of it, but within 0.15 of the frustum's sides).
    int32_t GetCullingMatrices(float (*projection)[16], float (*viewTransform)[16])
    {
        Perspective(*projection);
        memset(*viewTransform, 0, sizeof(*viewTransform));
        for (int i = 0; i < 4; ++i)
            (*viewTransform)[i * 5] = 1.0f;
        return 1;
    }

    void OnDeviceInfoRefreshed(int32_t) {}
}

FAKE_VUFORIA_EXPORT bool loadPluginWithName(void* table, const char* name)
{
    if (table == nullptr || name == nullptr || strcmp(name, "VuforiaWrapper") != 0)
        return false;
    VuforiaPluginTable* plugin = static_cast<VuforiaPluginTable*>(table);
    s_DistortionHandedOver = false;
    plugin->isConnected = &IsConnected;
    plugin->beginAccess = &BeginAccess;
    plugin->endAccess = &EndAccess;
    plugin->hasNewDistortion = &HasNewDistortion;
    plugin->onDistortionMeshRead = &OnDistortionMeshRead;
    plugin->getFieldOfView = &GetFieldOfView;
    plugin->getEyeTextureSize = &GetEyeTextureSize;
    plugin->getDistortionGridSize = &GetDistortionGridSize;
    plugin->getDistortionMeshes = &GetDistortionMeshes;
    plugin->getEyePoses = &GetEyePoses;
    plugin->getEyeProjection = &GetEyeProjection;
    plugin->getCullingMatrices = &GetCullingMatrices;
    plugin->onDeviceInfoRefreshed = &OnDeviceInfoRefreshed;
    return true;
}
