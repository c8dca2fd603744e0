#pragma once
// Test renderers: a renderer of no kind on a game object with a transform, and the records of
// its became-visible and became-invisible events.

#include "Runtime/Graphics/Renderer/Renderer.h"

#include <functional>
#include <vector>

class TestRenderer : public Renderer
{
    TRELM_DECLARE_OBJECT_CLASS(TestRenderer, Renderer)
public:
    explicit TestRenderer(MemLabelId label) : Renderer(label) {}

    // Called from the event listener with the event kind (0 visible, 1 invisible).
    std::function<void(TestRenderer&, int)> onEvent;
    std::vector<int> events;

protected:
    ~TestRenderer() override {}
};

void RegisterRendererTestTypes();

// A game object with a transform and a TestRenderer (active unless said otherwise); the
// renderer listens to its own visibility events.
TestRenderer& MakeTestRenderer(bool active = true);
void DestroyTestRenderer(TestRenderer& renderer);
