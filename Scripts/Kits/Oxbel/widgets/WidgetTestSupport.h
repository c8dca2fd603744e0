#pragma once
// What the widget tests need: two shaders as the data builder makes them for the player's data
// ("Unlit/Texture" and "Sprites/Default"), found by name through a script mapper, a device of
// no renderer that takes any program, and the engine's time manager on a clock the test moves; materials over them; panels and quad widgets whose
// Start the test runs, and frames of the panels' pass.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "TestSupport/Input/TestPlatformCalls.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestSupport.h"

class ScriptMapper;
class Shader;
class TimeManager;
class PhysicsManager;

namespace TrelmEngine
{
class Camera;
class Material;
} // namespace TrelmEngine

namespace Oxbel
{
class UICamera;
class UIPanel;
} // namespace Oxbel

namespace OxbelTest
{
class QuadTestWidget;

class WidgetFixture : public OxbelFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A material over shader 0 or 1.
    TE::Material* NewMaterial(const char* name, int32_t shader = 0);
    // A started panel on a new root object.
    Oxbel::UIPanel* NewPanel(const char* name, int32_t depth = 0);
    // A started quad widget under the parent, at depth with the material.
    QuadTestWidget* NewQuad(const char* name, TE::GameObject* parent, int32_t depth, TE::Material* material);
    // Such a widget of w x h at the local position that records what the event camera tells it
    // (EventRecorder), with the box AddWidgetCollider gives it, after a frame of the panels' pass
    // (which decides what is visible).
    QuadTestWidget* NewRecordingQuad(const char* name, TE::GameObject* parent, int32_t depth, TE::Material* material, TE::Vector3 position,
                                     int32_t w, int32_t h);
    // The next frame's pass over every panel.
    void Frame();
    // A new camera object, orthographic at a half height of 80: a world unit a pixel over the
    // event tests' screens, 160 pixels high.
    TE::Camera* NewPixelCamera(const char* name);
    // An event camera of that raycast mode, started, on such a camera seeing -10 to 10 deep.
    Oxbel::UICamera* AddEventCamera(TE::Camera* camera, int32_t raycastMode);

    ::Shader* shaders[2] = {};
    ::ScriptMapper* mapper = nullptr;
    TestPlatformCalls platform;
    ::TimeManager* time = nullptr;
    // The 3-D physics the player always has: widgets' boxes are real colliders.
    ::PhysicsManager* physics = nullptr;

private:
    void DisableListedPanels();

    RecordingGfxDevice m_Device{GfxDeviceRenderer::kNull};
    GraphicsCaps m_SavedCaps;
};
} // namespace OxbelTest
