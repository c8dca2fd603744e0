#pragma once
// Canvases, canvas renderers and groups in a real hierarchy for the tests of the canvas frame
// and its drawing: active game objects with rect transforms, renderers drawing a 10 x 10 quad
// with a material of a one-pass shader, a null device recording its calls and a 640 x 480
// screen. Everything made is destroyed at the end.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/GpuPrograms/ProgramDeviceTestSupport.h"
#include "TestSupport/Input/TestPlatformCalls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

class GameObject;
class Material;
class Mesh;
class Shader;
struct CanvasSlotHandle;

namespace UI
{
    class Canvas;
    class CanvasRenderer;
}

// Makes a program of every pass, so the one-pass shader applies; runs a hook at each draw.
class CanvasTestDevice : public ProgramTestDevice
{
public:
    CanvasTestDevice() : ProgramTestDevice(GfxDeviceRenderer::kNull) {}
    void DrawBuffers(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* declaration) override
    {
        if (onDraw)
            onDraw();
        ProgramTestDevice::DrawBuffers(indices, indexSize, streams, streamCount, ranges, rangeCount, declaration);
    }
    std::function<void()> onDraw;
};

class CanvasSceneFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    GameObject& MakeObject(const char* name, GameObject* parent);
    UI::Canvas& MakeCanvas(GameObject* parent = nullptr, int32_t mode = 0);
    // Under parent, drawing the quad with material (the fixture's first one when null).
    UI::CanvasRenderer& MakeRenderer(GameObject& parent, Material* material = nullptr);
    // Another material of the one-pass shader.
    Material& MakeMaterial();
    Mesh& Quad();

    static int32_t SlotOf(const CanvasSlotHandle& handle);

    CanvasTestDevice m_Device;
    TestPlatformCalls m_Platform;
    std::vector<int32_t> m_Objects;

private:
    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    Mesh* m_Quad = nullptr;
};
