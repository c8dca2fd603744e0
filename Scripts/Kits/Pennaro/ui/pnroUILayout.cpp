/*
 * Moves a rectangle's edges and takes the registered children along. PlaceCorners, Relayout and
 * AdoptColliderBounds all turn their request into two local deltas and hand them to the virtual
 * MoveEdges, which derived layouts replace. The base version records where each target stands,
 * shifts corners and object together, fits the collider if asked, carries the slots one by one and
 * then raises EdgesMoved. Carrying can run outside code and reach nested layouts, so liveness is
 * checked again after each such step.
 */
#include "Scripts/Kits/Pennaro/ui/pnroUILayout.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteColliderCalls.h"
#include "Scripts/Kits/Pennaro/sprites/pnroBaseSprite.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIMask.h"

namespace Pennaro
{
using Tarnix::Collector;

namespace LayoutParts
{
// The world box around a local box seen through the matrix.
TE::Bounds WorldBoxBounds(const TE::Matrix4x4& localToWorld, TE::Vector3 centre, TE::Vector3 size)
{
    // Rotation can make any of the eight corners the outermost, so all are tried. Bits 0, 1 and 2
    // of the counter pick the sign of x, y and z: corner 5 (binary 101) is +x, -y, +z. A square of
    // side 2 turned by 45 degrees gives a box about 2.83 wide.
    const TE::Vector3 half = size * 0.5f;
    // Starts as a point at the box's own centre; starting from zeroed bounds would wrongly pull
    // the world origin into the result.
    TE::Bounds bounds = TE::Bounds::FromCenterAndSize(localToWorld.MultiplyPoint(centre), TE::Vector3{0.0f, 0.0f, 0.0f});
    for (int corner = 0; corner < 8; ++corner)
    {
        const TE::Vector3 offset{(corner & 1) != 0 ? half.x : -half.x, (corner & 2) != 0 ? half.y : -half.y,
                                 (corner & 4) != 0 ? half.z : -half.z};
        bounds.GrowToInclude(localToWorld.MultiplyPoint(centre + offset));
    }
    return bounds;
}

TE::GameObject& RequiredTarget(pnroUILayoutSlot& slot)
{
    // A slot without a live target can't be carried, so this raises instead of skipping it.
    if (!IsLive(slot.target))
        RaiseNullReference();
    return *slot.target;
}
} // namespace LayoutParts

void pnroUILayoutSlot::Ctor()
{
    // The sizer uses a percentage only when it is above zero, so -1 means none is set and the slot
    // falls back to its weight. Equal weights of 1 share the length evenly.
    sharePercent = -1.0f;
    growWeight = 1.0f;
}

pnroUILayoutSlot* pnroUILayoutSlot::FixedExtentSlot()
{
    auto* slot = static_cast<pnroUILayoutSlot*>(StaticClass()->NewObject());
    slot->Ctor();
    slot->keepsExtent = true;
    return slot;
}

void pnroUILayout::Ctor()
{
    // A unit square whose top-left corner lies on the origin, the form that ShiftCorners restores
    // after each move.
    lowCorner = TE::Vector3{0.0f, -1.0f, 0.0f};
    highCorner = TE::Vector3{1.0f, 0.0f, 0.0f};
    // The list has to exist from the start: MoveEdges and get_SlotCount read it without a null
    // check.
    Collector::StoreReference(&slots, Tarnix::List<pnroUILayoutSlot*>::New());
}

TE::Vector3 pnroUILayout::ShiftCorners(TE::Vector3 deltaMin, TE::Vector3 deltaMax)
{
    lowCorner = lowCorner + deltaMin;
    highCorner = highCorner + deltaMax;
    // The new top-left corner, still in the old local space. With corners (0, -1) and (1, 0) and
    // deltaMax.y = 0.5 it is (0, 0.5): the object rises by 0.5 local units and the corners become
    // (0, -1.5) and (1, 0). Its z is 0, so depth never shifts the object.
    const TE::Vector3 corner{lowCorner.x, highCorner.y, 0.0f};
    TE::Transform* transform = GetTransform();
    // The matrix turns the corner into a world offset, so rotation and scale are respected. The
    // corners then lose the same amount, which keeps the rectangle in place.
    transform->SetPosition(transform->GetPosition() + transform->GetLocalToWorldMatrix().MultiplyVector(corner));
    lowCorner = lowCorner - corner;
    highCorner = highCorner - corner;
    return corner;
}

void pnroUILayout::FitCollider(TE::Vector3 deltaMin, TE::Vector3 deltaMax, TE::Vector3 corner)
{
    TE::Component* box = SolidColliders::GetBox(GetGameObject());
    if (!IsLive(box))
        return;
    TE::Vector3 centre{};
    TE::Vector3 size{};
    if (!SolidColliders::GetBoxShape(box, centre, size))
        return;
    // The centre follows the mean of both edge moves and then loses the corner, because the origin
    // has moved. A unit box centred at y = -0.5 with deltaMax.y = 0.5 gets height 1.5 and centre
    // -0.5 + 0.25 - 0.5 = -0.75.
    SolidColliders::SetBox(box, centre + (deltaMin + deltaMax) * 0.5f - corner, size + deltaMax - deltaMin);
}

void pnroUILayout::CarrySlot(pnroUILayoutSlot& slot, TE::Vector3 deltaMin, TE::Vector3 deltaMax, bool carryChildren)
{
    TE::Transform* target = LayoutParts::RequiredTarget(slot).GetTransform();
    // How far the target has been dragged since MoveEdges recorded it, in layout space. Starting
    // both child deltas at its negative puts the target back before any pin is applied; a target
    // that didn't move gives zero.
    const TE::Vector3 back = GetTransform()->GetWorldToLocalMatrix().MultiplyVector(target->GetPosition() - slot.lastWorldPos);
    TE::Vector3 childMin = -back;
    TE::Vector3 childMax = -back;
    if (carryChildren)
    {
        // One pin gives both edges the same delta, so the child moves without changing size; two
        // pins let each edge follow its own side, so it stretches. With deltaMin.x = 0 and
        // deltaMax.x = 2, a right pin moves the child by 2, while both pins widen it by 2. No pin
        // on the axis leaves it where it was.
        childMin.x += slot.pinLeft ? deltaMin.x : slot.pinRight ? deltaMax.x : 0.0f;
        childMax.x += slot.pinRight ? deltaMax.x : slot.pinLeft ? deltaMin.x : 0.0f;
        childMin.y += slot.pinBottom ? deltaMin.y : slot.pinTop ? deltaMax.y : 0.0f;
        childMax.y += slot.pinTop ? deltaMax.y : slot.pinBottom ? deltaMin.y : 0.0f;
    }
    const TE::Matrix4x4 layoutToWorld = GetTransform()->GetLocalToWorldMatrix();
    const bool sized = IsLive(slot.sprite) || IsLive(slot.mask) || IsLive(slot.layout);
    if (sized)
    {
        // The deltas pass through world space into the target's own space, since the target may be
        // rotated or scaled differently from the layout. If several parts are set, the sprite wins
        // over the mask and the mask over the layout.
        const TE::Matrix4x4 worldToTarget = target->GetWorldToLocalMatrix();
        const TE::Vector3 targetMin = worldToTarget.MultiplyVector(layoutToWorld.MultiplyVector(childMin));
        const TE::Vector3 targetMax = worldToTarget.MultiplyVector(layoutToWorld.MultiplyVector(childMax));
        if (IsLive(slot.sprite))
            slot.sprite->ResizeBy(targetMin, targetMax);
        else if (IsLive(slot.mask))
            slot.mask->ResizeBy(targetMin, targetMax);
        else
            slot.layout->MoveEdges(targetMin, targetMax, true);
        return;
    }
    // A plain object pinned to both edges of an axis stays centred between them.
    if (slot.pinLeft && slot.pinRight)
        childMin.x = (childMin.x + childMax.x) * 0.5f;
    // Only childMin moves a plain object, so it takes the mean: edge moves of 0 and 2 shift the
    // object by 1.
    if (slot.pinTop && slot.pinBottom)
        childMin.y = (childMin.y + childMax.y) * 0.5f;
    target->SetPosition(target->GetPosition() + layoutToWorld.MultiplyVector(childMin));
}

void pnroUILayout::MoveEdges(TE::Vector3 deltaMin, TE::Vector3 deltaMax, bool carryChildren)
{
    // Every slot checked before anything moves.
    for (int32_t i = 0; i < slots->Count(); ++i)
    {
        pnroUILayoutSlot* slot = (*slots)[i];
        // Raising in this first loop leaves the rectangle and the children untouched. The
        // positions must be read here too, because ShiftCorners may drag the targets along.
        if (slot == nullptr)
            RaiseNullReference();
        slot->lastWorldPos = LayoutParts::RequiredTarget(*slot).GetTransform()->GetPosition();
    }
    const TE::Vector3 corner = ShiftCorners(deltaMin, deltaMax);
    if (fitsCollider)
        FitCollider(deltaMin, deltaMax, corner);
    // Resizes and nested moves call out (geometry events, edge events): the layout may go, and
    // its slots may change, with them.
    Tarnix::List<pnroUILayoutSlot*>* carried = slots;
    // Count is read again on each turn and null entries are skipped, since a callback may have
    // edited the list. The local pointer keeps the loop off this object's field once the layout
    // has gone.
    for (int32_t i = 0; i < carried->Count() && IsLive(this); ++i)
        if (pnroUILayoutSlot* slot = (*carried)[i])
            CarrySlot(*slot, deltaMin, deltaMax, carryChildren);
    if (!IsLive(this))
        return;
    void* arguments[] = {&deltaMin, &deltaMax};
    UIEvents::Raise(EdgesMoved, arguments);
}

void pnroUILayout::PlaceCorners(TE::Vector3 worldMin, TE::Vector3 worldMax)
{
    const TE::Matrix4x4 worldToLocal = GetTransform()->GetWorldToLocalMatrix();
    // Deltas are the wanted local corners minus the present ones: a low corner at x = 0 asked to
    // go to local x = -1 gives deltaMin.x = -1.
    MoveEdges(worldToLocal.MultiplyPoint(worldMin) - lowCorner, worldToLocal.MultiplyPoint(worldMax) - highCorner, true);
}

TE::Vector3 pnroUILayout::WorldLowCorner()
{
    return GetTransform()->GetLocalToWorldMatrix().MultiplyPoint(lowCorner);
}

TE::Vector3 pnroUILayout::WorldHighCorner()
{
    return GetTransform()->GetLocalToWorldMatrix().MultiplyPoint(highCorner);
}

void pnroUILayout::Relayout()
{
    // In a plain layout this also brings the origin back to the top-left corner if the corner
    // fields were changed directly.
    MoveEdges(TE::Vector3{0.0f, 0.0f, 0.0f}, TE::Vector3{0.0f, 0.0f, 0.0f}, true);
}

int32_t pnroUILayout::get_SlotCount()
{
    return slots->Count();
}

void pnroUILayout::AdoptColliderBounds()
{
    TE::Component* box = SolidColliders::GetBox(GetGameObject());
    if (!IsLive(box))
        return;
    TE::Transform* transform = GetTransform();
    TE::Vector3 centre{};
    TE::Vector3 size{};
    if (!SolidColliders::GetBoxShape(box, centre, size))
        return;
    const TE::Bounds bounds = LayoutParts::WorldBoxBounds(transform->GetLocalToWorldMatrix(), centre, size);
    const TE::Matrix4x4 worldToLocal = transform->GetWorldToLocalMatrix();
    // Kept so that the object's own shift can be measured after MoveEdges. The matrix from before
    // the move still converts that shift, as a direction ignores the object's position.
    const TE::Vector3 startPosition = transform->GetPosition();
    MoveEdges(worldToLocal.MultiplyPoint(bounds.GetMin()) - lowCorner, worldToLocal.MultiplyPoint(bounds.GetMax()) - highCorner, true);
    // EdgesMoved listeners have run by now and may have destroyed the layout.
    if (!IsLive(this))
        return;
    const TE::Vector3 shift = worldToLocal.MultiplyVector(transform->GetPosition() - startPosition);
    for (int32_t i = 0; i < transform->GetChildCount(); ++i)
    {
        TE::Transform* child = transform->GetChild(i);
        child->SetLocalPosition(child->GetLocalPosition() - shift);
    }
    // The box is looked at again because the callbacks could have removed or changed it.
    if (IsLive(box) && SolidColliders::GetBoxShape(box, centre, size))
        SolidColliders::SetBox(box, centre - shift, size);
    // From here on MoveEdges also runs FitCollider, so the box grows and shrinks with the
    // rectangle.
    fitsCollider = true;
}

void RegisterUILayout(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    // MoveEdges is registered as virtual because groups register their own version as an override.
    const uint16_t kSlot = MethodAttributes::Public | MethodAttributes::Virtual;
    ClassBuilder<pnroUILayoutSignal>(game, "", "pnroUILayoutSignal", TypeAttributes::Public | TypeAttributes::Sealed);
    using Slot = pnroUILayoutSlot;
    // The slot and the layout refer to each other: the slot's class first, its fields once the
    // layout's class exists.
    Class* slotClass = ClassBuilder<Slot>(game, "", "pnroUILayoutSlot", TypeAttributes::Public | TypeAttributes::Serializable);
    using Self = pnroUILayout;
    ClassBuilder<Self>(game, "", "pnroUILayout")
        .Field("lowCorner", &Self::lowCorner)
        .Field("highCorner", &Self::highCorner)
        .Field("slots", &Self::slots)
        .Field("fitsCollider", &Self::fitsCollider)
        .Field("EdgesMoved", &Self::EdgesMoved, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("MoveEdges", &Self::MoveEdges, kSlot)
        .Method("PlaceCorners", &Self::PlaceCorners)
        .Method("WorldLowCorner", &Self::WorldLowCorner)
        .Method("WorldHighCorner", &Self::WorldHighCorner)
        .Method("Relayout", &Self::Relayout)
        .Method("get_SlotCount", &Self::get_SlotCount, RH::kAccessor)
        .Method("AdoptColliderBounds", &Self::AdoptColliderBounds)
        .PNRO_UI_EVENT_METHODS(Self, EdgesMoved);
    ClassBuilder<Slot>::Extend(slotClass)
        .Field("sprite", &Slot::sprite)
        .Field("mask", &Slot::mask)
        .Field("layout", &Slot::layout)
        .Field("target", &Slot::target)
        .Field("pinLeft", &Slot::pinLeft)
        .Field("pinRight", &Slot::pinRight)
        .Field("pinTop", &Slot::pinTop)
        .Field("pinBottom", &Slot::pinBottom)
        .Field("keepsExtent", &Slot::keepsExtent)
        .Field("sharePercent", &Slot::sharePercent)
        .Field("growWeight", &Slot::growWeight)
        .Field("lastWorldPos", &Slot::lastWorldPos)
        .Constructor<&Slot::Ctor>()
        .Method("FixedExtentSlot", &Slot::FixedExtentSlot);
}
} // namespace Pennaro
