#pragma once
// The interfaces a graphic asks of the components on its object: mesh modifiers edit its
// generated geometry, render-material modifiers swap the material it draws with (masks do), and
// raycast location filters may reject a hit on it. Each is called on any implementing object by
// its operation's name. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Camera;
class Material;
class Mesh;
} // namespace TrelmEngine

namespace CanvasUI
{
class VertexHelper;

// Operations in slot order: ModifyMesh(Mesh) (obsolete), ModifyMesh(VertexHelper).
struct IMeshModifier
{
    TARNIX_INTERFACE(IMeshModifier)
};
// One operation: ModifyRenderMaterial(Material) -> Material.
struct IRenderMaterialModifier
{
    TARNIX_INTERFACE(IRenderMaterialModifier)
};
// One operation: AcceptsRaycastAt(Vector2 screenPoint, Camera eventCamera) -> bool.
struct IRaycastLocationFilter
{
    TARNIX_INTERFACE(IRaycastLocationFilter)
};

namespace GraphicCalls
{
void ModifyMesh(Tarnix::Object* modifier, TrelmEngine::Mesh* mesh);
void ModifyMesh(Tarnix::Object* modifier, VertexHelper* vertices);
TrelmEngine::Material* ModifyRenderMaterial(Tarnix::Object* modifier, TrelmEngine::Material* baseMaterial);
bool AcceptsRaycastAt(Tarnix::Object* filter, TrelmEngine::Vector2 screenPoint, TrelmEngine::Camera* eventCamera);
} // namespace GraphicCalls

void RegisterGraphicInterfaces(Tarnix::Image* image);
} // namespace CanvasUI
