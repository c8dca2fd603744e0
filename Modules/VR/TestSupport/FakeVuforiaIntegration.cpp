/*
 * Plays a native plug-in for tests by registering a class whose one method fills the caller's
 * entry table with functions defined here. Those functions first append their name to the call
 * list of the shared state and then answer from its fields, so a test sets fields before a call
 * and reads the order of calls after it. The mesh entry rebuilds file-level vectors and lends them
 * out by pointer. Register resets the whole state, so a test's own settings have to come after it.
 */
#include "Modules/VR/TestSupport/FakeVuforiaIntegration.h"

#include "Modules/VR/Vuforia/VRVuforia.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSClass.h"

#include <cstring>

namespace FakeVuforia
{
namespace
{
    State s_State;
    // The mesh entry hands out pointers into these vectors, so a caller's mesh is valid only until
    // the next getDistortionMeshes call refills them.
    std::vector<float> s_Positions, s_UVs;
    std::vector<uint16_t> s_Indices;

    void Record(const char* call) { s_State.calls.push_back(call); }

    bool IsConnected()
    {
        Record("isConnected");
        return s_State.connected;
    }
    void BeginAccess() { Record("beginAccess"); }
    void EndAccess() { Record("endAccess"); }
    int32_t HasNewDistortion()
    {
        Record("hasNewDistortion");
        return s_State.newDistortion;
    }
    void OnDistortionMeshRead() { Record("onDistortionMeshRead"); }
    void GetFieldOfView(float (*out)[2])
    {
        Record("getFieldOfView");
        (*out)[0] = s_State.fieldOfView[0];
        (*out)[1] = s_State.fieldOfView[1];
    }
    void GetEyeTextureSize(int32_t (*out)[2])
    {
        Record("getEyeTextureSize");
        (*out)[0] = s_State.eyeWidth;
        (*out)[1] = s_State.eyeHeight;
    }
    void GetDistortionGridSize(uint32_t* width, uint32_t* height)
    {
        Record("getDistortionGridSize");
        *width = s_State.gridWidth;
        *height = s_State.gridHeight;
    }

    // A grid over -1..1 (x, y, 0), its texture coordinates 0..1, its cells' indices, then zeros.
    void GetDistortionMeshes(VuforiaDistortionMesh* eye0, VuforiaDistortionMesh* eye1)
    {
        Record("getDistortionMeshes");
        const uint32_t w = s_State.gridWidth, h = s_State.gridHeight;
        // Widened to size_t before multiplying, so the product is not formed in 32 bits. The
        // default 4 by 3 grid needs 36 position floats and 24 texture coordinates.
        s_Positions.assign(3 * size_t(w) * h, 0.0f);
        s_UVs.assign(2 * size_t(w) * h, 0.0f);
        for (uint32_t i = 0; i < h; ++i)
            for (uint32_t j = 0; j < w; ++j)
            {
                const size_t k = size_t(i) * w + j;
                // A grid one vertex wide or high takes 0 here, since w - 1 would divide by zero.
                // With w = 4, j = 1 gives u = 1/3 and x = -1/3.
                const float u = w > 1 ? float(j) / float(w - 1) : 0.0f, v = h > 1 ? float(i) / float(h - 1) : 0.0f;
                s_Positions[3 * k] = u * 2.0f - 1.0f;
                s_Positions[3 * k + 1] = v * 2.0f - 1.0f;
                s_UVs[2 * k] = u;
                s_UVs[2 * k + 1] = v;
            }
        // Exactly as long as the stated count: a shorter one cuts the cells off, a longer one
        // leaves zeros at the end, and a negative one gives an empty list.
        s_Indices.assign(size_t(s_State.indexCount > 0 ? s_State.indexCount : 0), 0);
        size_t n = 0;
        for (uint32_t i = 1; i < h; ++i)
            for (uint32_t j = 1; j < w; ++j)
            {
                // For w = 4 and the first cell a = 5, b = 1, c = 0, d = 4, giving triangles 5 1 0
                // and 0 4 5. A 4 by 3 grid has 6 cells, hence the default of 36 indices.
                const uint16_t a = uint16_t(i * w + j), b = uint16_t(a - w), c = uint16_t(b - 1), d = uint16_t(a - 1);
                for (uint16_t index : {a, b, c, c, d, a})
                    if (n < s_Indices.size())
                        s_Indices[n++] = index;
            }
        // Done after the cells are written, which would otherwise overwrite the planted index. A
        // position outside the list is ignored.
        if (s_State.badIndexAt >= 0 && size_t(s_State.badIndexAt) < s_Indices.size())
            s_Indices[size_t(s_State.badIndexAt)] = s_State.badIndex;
        // Both eyes share the same buffers, and the count is passed on as set, even when negative.
        for (VuforiaDistortionMesh* mesh : {eye0, eye1})
        {
            mesh->positions = s_Positions.data();
            mesh->uvs = s_UVs.data();
            mesh->indices = s_Indices.data();
            mesh->indexCount = s_State.indexCount;
        }
    }

    void GetEyePoses(float (*leftPosition)[3], float (*leftRotation)[4], float (*rightPosition)[3], float (*rightRotation)[4])
    {
        Record("getEyePoses");
        // The parameter points to an array, so sizeof gives all 12 bytes of the position, not the
        // size of a pointer.
        memcpy(*leftPosition, s_State.leftPosition, sizeof(*leftPosition));
        memcpy(*leftRotation, s_State.leftRotation, sizeof(*leftRotation));
        memcpy(*rightPosition, s_State.rightPosition, sizeof(*rightPosition));
        memcpy(*rightRotation, s_State.rightRotation, sizeof(*rightRotation));
    }

    int32_t GetEyeProjection(int32_t eye, float (*out)[16])
    {
        Record("getEyeProjection");
        Projection(eye, *out);
        return 1;
    }

    int32_t GetCullingMatrices(float (*projection)[16], float (*transform)[16])
    {
        Record("getCullingMatrices");
        CullingMatrices(*projection, *transform);
        return 1;
    }

    void OnDeviceInfoRefreshed(int32_t one) { Record(one == 1 ? "onDeviceInfoRefreshed 1" : "onDeviceInfoRefreshed"); }

    NSObject* LoadPluginWithName(NSObject* table, NSObject* name)
    {
        VuforiaPluginTable* plugin = static_cast<VuforiaPluginTable*>(static_cast<NSValue*>(table)->pointerValue());
        // The flag is read before the table is filled, so the record shows what the caller put
        // there.
        s_State.calls.push_back(std::string("load ") + static_cast<const char*>(static_cast<NSValue*>(name)->pointerValue()) +
                                (plugin->flag == 1 ? " flag 1" : ""));
        // A refused load leaves the caller's table untouched.
        if (s_State.loadAnswer)
        {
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
            // Left null on request, so a test can run the caller without this entry.
            plugin->getCullingMatrices = s_State.withCullingMatrices ? &GetCullingMatrices : nullptr;
            plugin->onDeviceInfoRefreshed = &OnDeviceInfoRefreshed;
        }
        return NSNumber::numberWithBool(s_State.loadAnswer)->autorelease();
    }

    const NSClassMethod kMethods[] = {{"loadPlugin:withName:", 2, &LoadPluginWithName}};
    // The 1 is the number of entries in kMethods and has to grow with it.
    const NSClassRecord kClass = {"TrelmVuforiaVRIntegration", kMethods, 1};
}

State& Get()
{
    return s_State;
}

void Register()
{
    // Reset before registering, so no calls or settings of an earlier test remain.
    s_State = State();
    NSRegisterClass(&kClass);
}

void Unregister()
{
    NSUnregisterClass(&kClass);
}

void Projection(int32_t eye, float (&out)[16])
{
    memset(out, 0, sizeof(out));
    // Steps of 5 walk the diagonal of a 4 by 4 matrix: 0, 5, 10, 15.
    for (int i = 0; i < 4; ++i)
        out[i * 5] = 1.0f;
    // Eye 0 gives 2 and eye 1 gives 3, so a test can tell which eye's matrix it received.
    out[0] = float(eye + 2);
}

void CullingMatrices(float (&projection)[16], float (&transform)[16])
{
    // Puts 7 at [0], a value neither eye's projection has.
    Projection(5, projection);
    memset(transform, 0, sizeof(transform));
    for (int i = 0; i < 4; ++i)
        transform[i * 5] = 1.0f;
    // A move of 2 along x.
    transform[12] = 2.0f;
}
}
