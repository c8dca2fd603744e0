/*
 * Calls mesh, material and raycast-filter interfaces on script objects and registers those
 * interfaces with the class system. Each wrapper packs its arguments into a pointer array and
 * hands it to a constant that identifies the operation. The names, argument counts and overload
 * positions in those constants have to agree with what the registration at the end declares.
 */
#include "Scripts/Engine/UI/GraphicInterfaces.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/InterfaceOperation.h"
#include "Scripts/Engine/UI/VertexHelper.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;

namespace
{
// Both overloads share a name and take one argument, so the last number tells them apart by
// declaration order: 0 is the Mesh form, 1 the VertexHelper form.
const InterfaceOperation kModifyMeshObsolete{&IMeshModifier::StaticClass, "ModifyMesh", 1, 0};
const InterfaceOperation kModifyMesh{&IMeshModifier::StaticClass, "ModifyMesh", 1, 1};
const InterfaceOperation kModifyRenderMaterial{&IRenderMaterialModifier::StaticClass, "ModifyRenderMaterial", 1};
const InterfaceOperation kAcceptsRaycastAt{&IRaycastLocationFilter::StaticClass, "AcceptsRaycastAt", 2};
} // namespace

namespace GraphicCalls
{
void ModifyMesh(Tarnix::Object* modifier, TE::Mesh* mesh)
{
    void* arguments[] = {mesh};
    kModifyMeshObsolete.Call(modifier, arguments);
}

void ModifyMesh(Tarnix::Object* modifier, VertexHelper* vertices)
{
    void* arguments[] = {vertices};
    kModifyMesh.Call(modifier, arguments);
}

TE::Material* ModifyRenderMaterial(Tarnix::Object* modifier, TE::Material* baseMaterial)
{
    void* arguments[] = {baseMaterial};
    return static_cast<TE::Material*>(kModifyRenderMaterial.Call(modifier, arguments));
}

bool AcceptsRaycastAt(Tarnix::Object* filter, TE::Vector2 screenPoint, TE::Camera* eventCamera)
{
    // The point is a value, so its address goes in; the camera is already an object pointer.
    void* arguments[] = {&screenPoint, eventCamera};
    return kAcceptsRaycastAt.CallForValue<bool>(filter, arguments);
}
} // namespace GraphicCalls

void RegisterGraphicInterfaces(Tarnix::Image* image)
{
    using namespace Tarnix;
    // Swapping the two ModifyMesh declarations would break the match with the overload numbers 0
    // and 1 above.
    ClassBuilder<IMeshModifier>(image, kNamespace, "IMeshModifier")
        .AbstractMethod<void(TE::Mesh*)>("ModifyMesh")
        .MemberAttribute([] { return ObsoleteAttribute::New(kMeshModifierObsolete); })
        .AbstractMethod<void(VertexHelper*)>("ModifyMesh");
    ClassBuilder<IRenderMaterialModifier>(image, kNamespace, "IRenderMaterialModifier")
        .AbstractMethod<TE::Material*(TE::Material*)>("ModifyRenderMaterial");
    ClassBuilder<IRaycastLocationFilter>(image, kNamespace, "IRaycastLocationFilter")
        .AbstractMethod<bool(TE::Vector2, TE::Camera*)>("AcceptsRaycastAt");
}
} // namespace CanvasUI
