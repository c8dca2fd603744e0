/*
 * Builds a flat quad into the mesh of the object's own filter and fits an optional box collider to
 * it. Build drives the work: it finds or makes the mesh, has FillMesh write vertices, UVs,
 * triangles and bounds from pin, extent and nearOffset, then reads those bounds back to place the
 * box. ResizeBy turns corner movements into a new extent and object position and ends in Build, so
 * a change to the fields shows once Build has run again. The UV and index arrays are shared by the
 * masks and made by the type initializer, which Build makes sure has run before FillMesh reads
 * them.
 */
#include "Scripts/Kits/Pennaro/ui/pnroUIMask.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/pnroUtil.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteColliderCalls.h"

namespace Pennaro
{
using Tarnix::Collector;

// The offset is minus half the size per column or row step. For pin 5 and a 2 x 4 rectangle,
// column 2 and row 1 give (-2 * 0.5 * 2, -4 * 0.5 * 1), which is (-2, -2, 0).
TE::Vector3 MaskPinOffset(int32_t pin, float width, float height)
{
    const int32_t column = PinColumn(pin);
    const int32_t row = PinRow(pin);
    // The column alone is tested; a pin outside 0 to 8, such as 9 or -1, ends here with a zero
    // offset.
    if (column < 0)
        return TE::Vector3{0.0f, 0.0f, 0.0f};
    // Column and row 0, 1, 2 put the point at the low edge, the middle, the high edge.
    return TE::Vector3{-width * 0.5f * static_cast<float>(column), -height * 0.5f * static_cast<float>(row), 0.0f};
}

void pnroUIMask::Ctor()
{
    pin = pnroPin::Centre;
    extent = TE::Vector2{1.0f, 1.0f};
    nearOffset = 1.0f;
    addsCollider = true;
}

// The corners run lower left, lower right, upper left, upper right. FillMesh writes its vertices
// in the same order, so a change to one needs the same change to the other and to the triangle
// indices, whose two triangles share the diagonal from 0 to 3.
void pnroUIMask::Cctor()
{
    auto* uvs = Tarnix::ArrayOf<TE::Vector2>::New(4);
    const TE::Vector2 corners[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    for (int32_t i = 0; i < 4; ++i)
        (*uvs)[i] = corners[i];
    Collector::StoreReference(&quadUvs, uvs);
    // The sprite quads' winding: both triangles face the kit's cameras, which look along +z.
    auto* indices = Tarnix::ArrayOf<int32_t>::New(6);
    const int32_t order[6] = {0, 3, 1, 2, 3, 0};
    for (int32_t i = 0; i < 6; ++i)
        (*indices)[i] = order[i];
    Collector::StoreReference(&quadIndices, indices);
}

TE::MeshFilter* pnroUIMask::get_MeshFilterRef()
{
    if (!IsLive(meshFilterCache))
        Collector::StoreReference(&meshFilterCache, GetComponent<TE::MeshFilter>());
    return meshFilterCache;
}

TE::Component* pnroUIMask::get_BoxColliderRef()
{
    if (!IsLive(boxColliderCache))
        Collector::StoreReference(&boxColliderCache, SolidColliders::GetBox(GetGameObject()));
    return boxColliderCache;
}

// Overwrites the given mesh in place and returns it. The vertices sit at z = -nearOffset while the
// bounds stay at z = 0, so whoever reads the bounds has to supply the depth itself, as Build does
// for the collider.
TE::Mesh* pnroUIMask::FillMesh(TE::Mesh* mesh)
{
    if (mesh == nullptr)
        RaiseNullReference();
    const float width = extent.x;
    const float height = extent.y;
    const TE::Vector3 o = MaskPinOffset(static_cast<int32_t>(pin), width, height);
    const float depth = -nearOffset;
    auto* vertices = Tarnix::ArrayOf<TE::Vector3>::New(4);
    (*vertices)[0] = TE::Vector3{o.x, o.y, depth};
    (*vertices)[1] = TE::Vector3{o.x + width, o.y, depth};
    (*vertices)[2] = TE::Vector3{o.x, o.y + height, depth};
    (*vertices)[3] = TE::Vector3{o.x + width, o.y + height, depth};
    mesh->SetVertices(vertices);
    mesh->SetUV(quadUvs);
    mesh->SetTriangles(quadIndices, 0);
    // The bounds lie in the object's plane, not at the quad's depth.
    TE::Bounds bounds{};
    bounds.SetMinMax(o, TE::Vector3{o.x + width, o.y + height, 0.0f});
    mesh->SetBounds(bounds);
    return mesh;
}

void pnroUIMask::Build()
{
    StaticClass()->EnsureInitialized();
    TE::MeshFilter* filter = get_MeshFilterRef();
    if (!IsLive(filter))
        RaiseNullReference();
    TE::Mesh* mesh = filter->GetSharedMesh();
    // A live mesh already on the filter is refilled, not replaced, and OnDestroy later destroys
    // it, so the filter's mesh has to belong to this mask alone.
    if (!IsLive(mesh))
    {
        mesh = pnroUtil::CreateMesh();
        mesh->SetHideFlags(TE::HideFlags::DontSave);
        FillMesh(mesh);
        filter->SetMesh(mesh);
    }
    else
    {
        FillMesh(mesh);
    }
    TE::Component* box = get_BoxColliderRef();
    if (!addsCollider)
    {
        // The cache is not cleared here; the getter's liveness test makes it look again once the
        // box is gone.
        if (IsLive(box))
            TE::Object::Destroy(box);
        return;
    }
    if (!IsLive(box))
    {
        box = SolidColliders::AddBox(GetGameObject());
        Collector::StoreReference(&boxColliderCache, box);
        // Without 3-D physics there is no box to fit.
        if (!IsLive(box))
            return;
    }
    // For the default unit mask the bounds are centred on (0, 0, 0) with size (1, 1, 0), so the
    // box goes to (0, 0, -1) with size (1, 1, 0.0002).
    const TE::Bounds bounds = mesh->GetBounds();
    const TE::Vector3 size = bounds.GetSize();
    SolidColliders::SetBox(box, TE::Vector3{bounds.center.x, bounds.center.y, -nearOffset}, TE::Vector3{size.x, size.y, kMaskColliderDepth});
}

// With a centred unit mask and deltaMax.x = 2, the width becomes 3, the corner offset goes from
// -0.5 to -1.5, and the object moves by -0.5 + 0 + 1.5 = 1. The left edge stays at 1 - 1.5 = -0.5.
// The z parts of the deltas are dropped.
void pnroUIMask::ResizeBy(TE::Vector3 deltaMin, TE::Vector3 deltaMax)
{
    const TE::Vector3 size{extent.x, extent.y, 0.0f};
    const TE::Vector3 oldOffset = MaskPinOffset(static_cast<int32_t>(pin), size.x, size.y);
    const TE::Vector3 newSize = size + deltaMax - deltaMin;
    // A zero extent has no pin ratio to keep.
    TE::Vector3 newOffset{0.0f, 0.0f, 0.0f};
    if (!TE::Mathf::Approximately(size.x, 0.0f))
        newOffset.x = newSize.x * oldOffset.x / size.x;
    if (!TE::Mathf::Approximately(size.y, 0.0f))
        newOffset.y = newSize.y * oldOffset.y / size.y;
    const TE::Vector3 k = oldOffset + deltaMin - newOffset;
    TE::Transform* transform = GetTransform();
    // k is in local units, so it goes through the transform: at a scale of 2 a local step of 1
    // moves the object by 2.
    transform->SetPosition(transform->TransformPoint(TE::Vector3{k.x, k.y, 0.0f}));
    extent = TE::Vector2{newSize.x, newSize.y};
    // Has to follow the new extent, which FillMesh reads.
    Build();
}

void pnroUIMask::OnDestroy()
{
    TE::MeshFilter* filter = get_MeshFilterRef();
    if (!IsLive(filter))
        return;
    TE::Mesh* mesh = filter->GetSharedMesh();
    if (IsLive(mesh))
        TE::Object::Destroy(mesh);
}

void RegisterUIMask(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroUIMask;
    // Awake and OnDestroy are public in C++ but are registered as private methods.
    constexpr uint16_t kMessage = MethodAttributes::Private;
    ClassBuilder<Self>(game, "", "pnroUIMask")
        .Field("pin", &Self::pin)
        .Field("extent", &Self::extent)
        .Field("nearOffset", &Self::nearOffset)
        .Field("addsCollider", &Self::addsCollider)
        .Field("meshFilterCache", &Self::meshFilterCache)
        .Field("boxColliderCache", &Self::boxColliderCache)
        .StaticField("quadUvs", &Self::quadUvs, RH::kPrivateStatic)
        .StaticField("quadIndices", &Self::quadIndices, RH::kPrivateStatic)
        .Constructor<&Self::Ctor>()
        .TypeInitializer<&Self::Cctor>()
        .Method("Build", &Self::Build)
        .Method("FillMesh", &Self::FillMesh)
        .Method("ResizeBy", &Self::ResizeBy)
        .Method("get_MeshFilterRef", &Self::get_MeshFilterRef, RH::kAccessor)
        .Method("get_BoxColliderRef", &Self::get_BoxColliderRef, RH::kAccessor)
        .Method("Awake", &Self::Awake, kMessage)
        .Method("OnDestroy", &Self::OnDestroy, kMessage);
}
} // namespace Pennaro
