#pragma once
// Renderer: the base of the components that draw (mesh, sprite, particle and line renderers).
// This is the face the object model uses: the bounds getters. The rendering code implements
// them. Main thread only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

class GameObject;
class Transform;

// A renderer's placement: its world matrix and its box in local space, refreshed through the
// transform-change system.
struct TransformInfo
{
    Matrix4x4f worldMatrix;
    AABB localAABB;
};

class Renderer : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(Renderer, Component)
public:
    explicit Renderer(MemLabelId label) : Component(label) {}

    virtual const TransformInfo& GetWorldBounds() = 0;
    // The static-batch root when the renderer is statically batched, else its own transform.
    virtual Transform& GetStaticBatchOrRootTransform() = 0;
    // World-space box.
    virtual AABB GetWorldBoundsCopy() = 0;

protected:
    ~Renderer() override {}
};

// The renderer's world box; the zero box for null.
AABB GetRendererWorldBounds(Renderer* renderer);

// The bounds of the game object's renderer (its first component in the Renderer range) in the
// local space of the transform the renderer draws with; true. The zero box and false when the
// game object has no renderer or the renderer's local box has zero extent.
bool GetRendererLocalBounds(GameObject& gameObject, AABB& out);
