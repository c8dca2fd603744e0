/*
 * Answers bounds queries for a renderer or a game object through the virtual getters of Renderer.
 */
#include "Runtime/Graphics/Renderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Transform/Transform.h"

TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Renderer)

AABB GetRendererWorldBounds(Renderer* renderer)
{
    return renderer != nullptr ? renderer->GetWorldBoundsCopy() : AABB();
}

bool GetRendererLocalBounds(GameObject& gameObject, AABB& out)
{
    // Cleared first, so that both early returns leave the zero box.
    out = AABB();
    Renderer* renderer = static_cast<Renderer*>(gameObject.FindComponentByTypeIndex(Renderer::GetTypeStatic()));
    if (renderer == nullptr)
        return false;
    const TransformInfo& info = renderer->GetWorldBounds();
    if (info.localAABB.GetExtent() == Vector3f::zero)
        return false;

    Matrix4x4f worldToLocal, rendererToLocal;
    renderer->GetStaticBatchOrRootTransform().GetWorldToLocalMatrix(worldToLocal);
    // The renderer's matrix applies first and the inverse second: the box goes from the renderer's
    // space to world space, then into that of the static-batch root or its own transform.
    MultiplyMatrices4x4(worldToLocal, info.worldMatrix, rendererToLocal);
    TransformBoxAbs(info.localAABB, rendererToLocal, out);
    return true;
}
