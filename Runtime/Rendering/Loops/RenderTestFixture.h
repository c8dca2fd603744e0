#pragma once
// The render tests' world: cameras over the 1136 x 640 test screen, a recording device whose
// GPU programs are always supported (renderer 4, a settable number of parallel recording jobs),
// the global pass context, and shaders built from a list of pass light modes with the
// materials of them. Hand-made render node queues draw through a recording draw function.

#include "Runtime/Rendering/Cameras/CameraTestFixture.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Loops/RenderLoop.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/GfxDevice/StereoMatrixKind.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/GpuPrograms/ProgramDeviceTestSupport.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <array>
#include <map>
#include <string>
#include <vector>

class Material;
class Shader;
class SharedMaterialData;

class RenderTestDevice : public ProgramTestDevice
{
public:
    RenderTestDevice() : ProgramTestDevice(GfxDeviceRenderer::kNull) {}
    // Paths that differ by renderer see this one.
    void UseRenderer(GfxDeviceRenderer renderer) { SetRenderer(renderer); }
    int GetRenderJobCount() override { return jobCount; }
    int GetMinRenderJobSize() override { return minJobSize; }
    // Each clear with the scissor rectangle it was confined to and its depth.
    struct ClearCall
    {
        uint32_t flags;
        ColorRGBAf color;
        bool scissored;
        RectInt scissor;
        float depth;
    };
    void Clear(uint32_t flags, const ColorRGBAf& color, float depth, int stencil) override
    {
        clears.push_back(ClearCall{ flags, color, IsScissorEnabled(), GetScissorRect(), depth });
        ProgramTestDevice::Clear(flags, color, depth, stencil);
    }

    // The shadow bracket: calls of each side, and how deep inside it the device is.
    void BeginShadowRendering() override
    {
        ++shadowBegins;
        ++shadowDepth;
    }
    void EndShadowRendering() override
    {
        ++shadowEnds;
        --shadowDepth;
    }

    // Every viewport and scissor rectangle set, in order.
    void SetViewport(const RectInt& rect) override
    {
        viewports.push_back(rect);
        ProgramTestDevice::SetViewport(rect);
    }
    void SetScissorRect(const RectInt& rect) override
    {
        scissors.push_back(rect);
        ProgramTestDevice::SetScissorRect(rect);
    }

    // The eyes' views at each depth state set: the light passes set one just before each
    // light's draw.
    void SetDepthState(const DeviceDepthState* state) override
    {
        eyeViewsAtDepthStates.push_back({ GetStereoMatrix(0, kStereoMatrixView), GetStereoMatrix(1, kStereoMatrixView) });
        ProgramTestDevice::SetDepthState(state);
    }
    std::vector<std::array<Matrix4x4f, 2>> eyeViewsAtDepthStates;

    void SetUserBackfaceMode(bool enable) override
    {
        userBackface.push_back(enable);
        ProgramTestDevice::SetUserBackfaceMode(enable);
    }

    // Each draw's world position (of the matrix set last) and how many viewports were set
    // before it.
    void SetWorldMatrixAndType(const Matrix4x4f& matrix, int type) override
    {
        ProgramTestDevice::SetWorldMatrixAndType(matrix, type);
        world = matrix;
    }
    void DrawBuffers(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* declaration) override
    {
        ProgramTestDevice::DrawBuffers(indices, indexSize, streams, streamCount, ranges, rangeCount, declaration);
        Draw draw{ world.GetPosition(), viewports.size(), GetWorldMatrix(), GetProjectionMatrix(), {}, {}, GetBuiltinState().invertProjection };
        for (int eye = 0; eye < 2; ++eye)
        {
            draw.stereoProjections[eye] = GetStereoMatrix(eye, kStereoMatrixProjection);
            draw.stereoViews[eye] = GetStereoMatrix(eye, kStereoMatrixView);
        }
        draws.push_back(draw);
    }
    // The device's matrices at the draw.
    struct Draw
    {
        Vector3f position;
        size_t viewportCount;
        Matrix4x4f worldMatrix, projection;
        Matrix4x4f stereoProjections[2], stereoViews[2];
        bool invertProjection;
    };
    Matrix4x4f world = Matrix4x4f::identity;
    std::vector<Draw> draws;

    // With recordSheets, the vector values (by property id) of every property sheet set, in order.
    void SetShaderProperties(const ShaderPropertySheet& sheet) override
    {
        if (recordSheets)
            RecordSheet(sheet);
        ProgramTestDevice::SetShaderProperties(sheet);
    }
    void RecordSheet(const ShaderPropertySheet& sheet)
    {
        std::map<int32_t, Vector4f> values;
        const int32_t first = sheet.GetKindStart(kShaderPropVector);
        for (int32_t entry = first; entry < first + sheet.GetKindCount(kShaderPropVector); ++entry)
            values[sheet.GetName(entry)] = sheet.GetVector(entry);
        sheetVectors.push_back(std::move(values));
    }
    bool recordSheets = false;
    std::vector<std::map<int32_t, Vector4f>> sheetVectors;

    // The eye matrices saved and restored.
    void PushStereoMatrices() override { ++stereoPushes; }
    void PopStereoMatrices() override { ++stereoPops; }
    // Every stereo target eye mask set, in order.
    void SetStereoTargetEye(int eyeMask) override
    {
        stereoTargets.push_back(eyeMask);
        ProgramTestDevice::SetStereoTargetEye(eyeMask);
    }

    // Every immediate-mode texture coordinate, and the eye mask of each immediate primitive.
    void ImmediateTexCoord(int unit, float x, float y, float z) override
    {
        immediateTexCoords.push_back(Vector3f(x, y, z));
        ProgramTestDevice::ImmediateTexCoord(unit, x, y, z);
    }
    void ImmediateEnd() override
    {
        immediateEyeMasks.push_back(GetStereoState());
        ProgramTestDevice::ImmediateEnd();
    }
    std::vector<Vector3f> immediateTexCoords;
    std::vector<int> immediateEyeMasks;

    int jobCount = 1;
    int minJobSize = 128;
    int stereoPushes = 0;
    int stereoPops = 0;
    std::vector<int> stereoTargets;
    std::vector<RectInt> viewports;
    std::vector<RectInt> scissors;
    std::vector<bool> userBackface;
    std::vector<ClearCall> clears;
    int shadowBegins = 0;
    int shadowEnds = 0;
    int shadowDepth = 0;
};

class RenderTestFixture : public CameraTestFixture
{
protected:
    RenderTestFixture();
    ~RenderTestFixture() override;

    // A shader of one sub-shader with a pass per light mode ("" for none), queue tag optional,
    // each pass's "PASSFLAGS" tag where passFlags names one, and with shadowSupport its
    // "FORWARDADD" passes tagged "SHADOWSUPPORT".
    Shader& MakeShader(const std::vector<const char*>& lightModes, const char* queue = nullptr, const std::vector<const char*>& passFlags = {},
                       bool shadowSupport = false);
    Material& MakeMaterial(Shader& shader);

    // Nodes drawn by RecordDraw, which notes (node index, drawn tag) in s_Draws.
    static void RecordDraw(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int32_t subsetIndex);
    static std::vector<uint32_t> s_Draws;
    // A node of one material slot at position; its layer word is its custom queue for kind 2.
    RenderNode& AddNode(Material* material, const Vector3f& position, uint32_t sortKey = 0x80008000u);
    // A custom node (kind 2) at queue, after every node AddNode made.
    RenderNode& AddCustomNode(int32_t queue);
    // A context over m_Queue for camera (lighting requested, as a camera's cull does).
    void InitContext(RenderLoopContext& context, Camera& camera);
    // From now on AddNode fills the render queue of m_Results' snapshot (the passes that read
    // the cull results' nodes draw them).
    void UseSnapshotQueue();
    // Empties the snapshot's queue, releases the snapshot and goes back to m_Queue (before a job
    // queue the snapshot was made with goes).
    void ReleaseSnapshotQueue();

    RenderTestDevice m_Device;
    RenderNodeQueue m_Queue;
    // Where AddNode puts nodes: m_Queue unless UseSnapshotQueue.
    RenderNodeQueue* m_NodeQueue = &m_Queue;
    CullResults m_Results;
    std::vector<SharedMaterialData*> m_Acquired;
    std::vector<RenderNodeMaterial*> m_NodeMaterials;
    std::vector<int> m_ObjectIDs;
    bool m_OwnsPassContext = false;
};
