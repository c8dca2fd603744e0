#pragma once
// GUILayer (class 92): on a camera's game object, draws the registered GUI elements after the
// camera's image effects, in order of their local z, and answers which element lies under a
// screen position. The class's initialisation creates the element registry and its clean-up
// frees it. Main thread; an element's draw may destroy elements.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>

class GUIElement;
struct ShaderPassContext;

class GUILayer final : public Behaviour
{
    TRELM_DECLARE_OBJECT_CLASS(GUILayer, Behaviour)
public:
    static constexpr int32_t kClassID = 92;

    explicit GUILayer(MemLabelId label) : Behaviour(label) {}

    static void RegisterClass(const char* module);

    // Every registered element on a layer of cullingMask, lowest local z first.
    static void RenderGUILayer(uint32_t cullingMask, ShaderPassContext& context, const Rectf& viewport);
    // The element under the screen position (pixels) for the camera beside the layer: of the
    // elements on a layer the camera renders (layer 2 never), the one of greatest local z, the
    // lowest instance ID among equals; null outside the camera's viewport or without a camera.
    GUIElement* HitTest(const Vector2f& screenPosition);

    void AddToManager() override {}
    void RemoveFromManager() override {}

protected:
    ~GUILayer() override {}
};
