#include "Runtime/Graphics/Renderer.h"

#include "Runtime/BaseClasses/ObjectFactory.h"

TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Renderer)

AABB GetRendererWorldBounds(Renderer* renderer)
{
    return renderer != nullptr ? renderer->GetWorldBoundsCopy() : AABB();
}
