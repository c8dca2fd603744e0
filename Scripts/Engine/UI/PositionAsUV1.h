#pragma once
// PositionAsUV1: a mesh effect that writes each vertex's position (x, y) into its second UV set,
// whether or not it is enabled. Main thread.
#include "Scripts/Engine/UI/BaseMeshEffect.h"

namespace Tarnix
{
class Image;
}

namespace CanvasUI
{
class PositionAsUV1 : public BaseMeshEffect
{
    TARNIX_CLASS(PositionAsUV1, BaseMeshEffect)
public:
    using BaseMeshEffect::ModifyMesh;
    void ModifyMesh(VertexHelper* vertices) override;
};

void RegisterPositionAsUV1(Tarnix::Image* image);
} // namespace CanvasUI
