#pragma once
// The fixture of the graphic and mask tests: the script kits' fixture with the engine's time
// manager on a test clock, rect-transform objects, canvases, graphics with their canvas
// renderers, canvas groups, raycast filters, and materials of the canvas shader "UI/Default" as
// the data builder writes it. Queues of the rebuild registry are emptied at the end.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "TestSupport/Input/TestPlatformCalls.h"

#include <memory>
#include "TestSupport/ScriptKits/ScriptKitFixture.h"

class Shader;
class TimeManager;

namespace TrelmEngine
{
class Canvas;
class CanvasGroup;
class Material;
} // namespace TrelmEngine

namespace CanvasUI
{
class Graphic;
}

namespace CanvasUITest
{
class HitFilter;
class TestGraphic;

class GraphicFixture : public ScriptKitTest::ScriptKitFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame of the time manager on the test clock, with the coroutines it resumes.
    void Frame(double seconds);
    // A game object with a rect transform (and the native component when named), under the parent.
    TrelmEngine::GameObject* RectObject(const char* name, TrelmEngine::GameObject* parent, const char* component = nullptr);
    TrelmEngine::Canvas* NewCanvas(const char* name = "Canvas", TrelmEngine::GameObject* parent = nullptr);
    // A graphic of the size, centred, on its own object under the parent.
    TestGraphic* NewGraphic(TrelmEngine::GameObject* parent, float width = 10.0f, float height = 20.0f);
    static TrelmEngine::CanvasGroup* Group(TrelmEngine::GameObject* on, bool blocks, bool ignoreParents);
    HitFilter* Filter(TrelmEngine::GameObject* on, const char* label, bool accept);
    // A new material of "UI/Default", destroyed at the end.
    TrelmEngine::Material* UIMaterial();
    // A new material of a shader without stencil properties ("Unlit/Texture").
    TrelmEngine::Material* PlainMaterial();
    static bool Queued(CanvasUI::Graphic* graphic);
    // A recording device with the RGBA8 formats and texture units, so textures can be made and
    // shaders sample them; put back at the end.
    void UseTextures();

    TestPlatformCalls platform;
    ::TimeManager* time = nullptr;

private:
    TrelmEngine::Material* MaterialOf(::Shader*& shader, bool canvasShader);

    ::Shader* m_UIShader = nullptr;
    ::Shader* m_PlainShader = nullptr;
    int32_t m_TextureUnits = 0;
    std::unique_ptr<RecordingGfxDevice> m_Device;
    GraphicsCaps m_SavedCaps;
};
} // namespace CanvasUITest
