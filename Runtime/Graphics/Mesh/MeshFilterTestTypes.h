#pragma once
// The mesh renderer's stand-in for the mesh tests: registered as "MeshRenderer" (23), it keeps
// the mesh the filter hands it through the renderer hooks, counts "OnMeshFilterChanged" and,
// linked into a mesh's users, the mesh's change messages.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/DependentsList.h"

#include <cstdint>

class TestMeshRenderer : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(TestMeshRenderer, Component)
public:
    explicit TestMeshRenderer(MemLabelId label) : Component(label), meshLink(this) {}

    DependentLink meshLink;
    int meshChanges = 0;
    int meshDeletes = 0;
    // Run on every "OnDidModifyMesh"; cleared by the tests that set it.
    static void (*s_OnMeshChanged)(TestMeshRenderer& renderer, Object* mesh);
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
