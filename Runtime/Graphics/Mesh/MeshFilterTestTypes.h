#pragma once
// The mesh renderer's stand-in for the mesh tests: registered as "MeshRenderer" (23), it keeps
// the mesh the filter hands it through the renderer hooks and counts "OnMeshFilterChanged".

#include "Runtime/BaseClasses/Component.h"

#include <cstdint>

class TestMeshRenderer : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(TestMeshRenderer, Component)
public:
    explicit TestMeshRenderer(MemLabelId label) : Component(label) {}

    int32_t mesh = 0;
    uint32_t staticBatchRange = 0;
    int filterChanges = 0;
    // Run on every "OnMeshFilterChanged"; cleared by the tests that set it.
    static void (*s_OnFilterChanged)(TestMeshRenderer& renderer);

protected:
    ~TestMeshRenderer() override {}
};

// Registers the stand-in, the mesh classes and the renderer hooks.
void RegisterMeshTestTypes();
