/*
 * Gives scripts the placement, hierarchy and UI layout of scene objects. A method here passes its
 * arguments by address through a call site to the engine, which holds the actual values, and hands
 * back what the engine wrote; nothing is cached on this side. Some results are worked out here
 * from several such calls: Euler angles, axis vectors, world turns, offsets, corners and sizes
 * along an axis. The state kept here is small: a child enumerator's owner and index, and one
 * static delegate for driven layout properties, changed by atomic exchange. The registration at
 * the end publishes the members under their script names.
 */
#include "Scripts/Engine/Core/Transform.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <atomic>
#include <new>

namespace TrelmEngine
{
namespace
{
// Booleans come back from the engine as one byte.
typedef unsigned char NativeBool;

namespace TransformCalls
{
using Tarnix::InternalCallSite;
// A call site pairs a C++ signature with the engine's text name for the call. The compiler doesn't
// compare the two, so a change to one must be made to the other: a parameter written with & in the
// name is a pointer here, and System.Boolean is a NativeBool. Getters take a pointer to write
// through, setters a pointer to const.
InternalCallSite<void(Transform*, Vector3*)> s_GetPosition("TrelmEngine.Transform::get_position_Injected(TrelmEngine.Vector3&)");
InternalCallSite<void(Transform*, const Vector3*)> s_SetPosition("TrelmEngine.Transform::set_position_Injected(TrelmEngine.Vector3&)");
InternalCallSite<void(Transform*, Vector3*)> s_GetLocalPosition("TrelmEngine.Transform::get_localPosition_Injected(TrelmEngine.Vector3&)");
InternalCallSite<void(Transform*, const Vector3*)> s_SetLocalPosition("TrelmEngine.Transform::set_localPosition_Injected(TrelmEngine.Vector3&)");
InternalCallSite<void(Transform*, Quaternion*)> s_GetRotation("TrelmEngine.Transform::get_rotation_Injected(TrelmEngine.Quaternion&)");
InternalCallSite<void(Transform*, const Quaternion*)> s_SetRotation("TrelmEngine.Transform::set_rotation_Injected(TrelmEngine.Quaternion&)");
InternalCallSite<void(Transform*, Quaternion*)> s_GetLocalRotation("TrelmEngine.Transform::get_localRotation_Injected(TrelmEngine.Quaternion&)");
InternalCallSite<void(Transform*, const Quaternion*)> s_SetLocalRotation("TrelmEngine.Transform::set_localRotation_Injected(TrelmEngine.Quaternion&)");
InternalCallSite<void(Transform*, Vector3*)> s_GetLocalScale("TrelmEngine.Transform::get_localScale_Injected(TrelmEngine.Vector3&)");
InternalCallSite<void(Transform*, const Vector3*)> s_SetLocalScale("TrelmEngine.Transform::set_localScale_Injected(TrelmEngine.Vector3&)");
InternalCallSite<void(Transform*, Vector3*)> s_GetLossyScale("TrelmEngine.Transform::get_lossyScale_Injected(TrelmEngine.Vector3&)");
InternalCallSite<void(Transform*, Matrix4x4*)> s_GetWorldToLocalMatrix(
    "TrelmEngine.Transform::get_worldToLocalMatrix_Injected(TrelmEngine.Matrix4x4&)");
InternalCallSite<void(Transform*, Matrix4x4*)> s_GetLocalToWorldMatrix(
    "TrelmEngine.Transform::get_localToWorldMatrix_Injected(TrelmEngine.Matrix4x4&)");
// Object arguments and results, unlike the structs above, are passed as the object pointer itself,
// so this call has no _Injected form and needs no result slot.
InternalCallSite<Transform*(Transform*)> s_GetParent("TrelmEngine.Transform::GetParent()");
// The flag is passed as a byte of 1 or 0, which SetParent makes from its bool.
InternalCallSite<void(Transform*, Transform*, NativeBool)> s_SetParent("TrelmEngine.Transform::SetParent(TrelmEngine.Transform,System.Boolean)");
InternalCallSite<void(Transform*, const Vector3*, const Vector3*)> s_LookAt(
    "TrelmEngine.Transform::Internal_LookAt_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)");
InternalCallSite<void(Transform*, const Vector3*, Vector3*)> s_TransformDirection(
    "TrelmEngine.Transform::TransformDirection_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)");
InternalCallSite<void(Transform*, const Vector3*, Vector3*)> s_InverseTransformDirection(
    "TrelmEngine.Transform::InverseTransformDirection_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)");
InternalCallSite<void(Transform*, const Vector3*, Vector3*)> s_TransformPoint(
    "TrelmEngine.Transform::TransformPoint_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)");
InternalCallSite<void(Transform*, const Vector3*, Vector3*)> s_InverseTransformPoint(
    "TrelmEngine.Transform::InverseTransformPoint_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)");
InternalCallSite<int32_t(Transform*)> s_GetChildCount("TrelmEngine.Transform::get_childCount()");
InternalCallSite<Transform*(Transform*, int32_t)> s_GetChild("TrelmEngine.Transform::GetChild(System.Int32)");
InternalCallSite<void(Transform*)> s_SetAsFirstSibling("TrelmEngine.Transform::SetAsFirstSibling()");
InternalCallSite<int32_t(Transform*)> s_GetSiblingIndex("TrelmEngine.Transform::GetSiblingIndex()");
InternalCallSite<NativeBool(Transform*, Transform*)> s_IsChildOf("TrelmEngine.Transform::IsChildOf(TrelmEngine.Transform)");
InternalCallSite<NativeBool(Transform*)> s_GetHasChanged("TrelmEngine.Transform::get_hasChanged()");
InternalCallSite<void(Transform*, NativeBool)> s_SetHasChanged("TrelmEngine.Transform::set_hasChanged(System.Boolean)");
} // namespace TransformCalls

namespace RectTransformCalls
{
using Tarnix::InternalCallSite;
// From the RectTransform section on, this namespace and TransformCalls are both open, so a name
// declared in both would be ambiguous there. Keep the names distinct. The RectTransform members
// also use s_GetParent from the other group.
InternalCallSite<void(RectTransform*, Rect*)> s_GetRect("TrelmEngine.RectTransform::get_rect_Injected(TrelmEngine.Rect&)");
InternalCallSite<void(RectTransform*, Vector2*)> s_GetAnchorMin("TrelmEngine.RectTransform::get_anchorMin_Injected(TrelmEngine.Vector2&)");
InternalCallSite<void(RectTransform*, const Vector2*)> s_SetAnchorMin("TrelmEngine.RectTransform::set_anchorMin_Injected(TrelmEngine.Vector2&)");
InternalCallSite<void(RectTransform*, Vector2*)> s_GetAnchorMax("TrelmEngine.RectTransform::get_anchorMax_Injected(TrelmEngine.Vector2&)");
InternalCallSite<void(RectTransform*, const Vector2*)> s_SetAnchorMax("TrelmEngine.RectTransform::set_anchorMax_Injected(TrelmEngine.Vector2&)");
InternalCallSite<void(RectTransform*, Vector2*)> s_GetAnchoredPosition(
    "TrelmEngine.RectTransform::get_anchoredPosition_Injected(TrelmEngine.Vector2&)");
InternalCallSite<void(RectTransform*, const Vector2*)> s_SetAnchoredPosition(
    "TrelmEngine.RectTransform::set_anchoredPosition_Injected(TrelmEngine.Vector2&)");
InternalCallSite<void(RectTransform*, Vector2*)> s_GetSizeDelta("TrelmEngine.RectTransform::get_sizeDelta_Injected(TrelmEngine.Vector2&)");
InternalCallSite<void(RectTransform*, const Vector2*)> s_SetSizeDelta("TrelmEngine.RectTransform::set_sizeDelta_Injected(TrelmEngine.Vector2&)");
InternalCallSite<void(RectTransform*, Vector2*)> s_GetPivot("TrelmEngine.RectTransform::get_pivot_Injected(TrelmEngine.Vector2&)");
InternalCallSite<void(RectTransform*, const Vector2*)> s_SetPivot("TrelmEngine.RectTransform::set_pivot_Injected(TrelmEngine.Vector2&)");
} // namespace RectTransformCalls

const char kParentPropertyWarning[] =
    "The parent of a RectTransform was set through the parent property, which keeps its world position, rotation and scale; "
    "SetParent(parent, false) keeps its local layout instead";
const char kCornersLocalError[] = "GetCornersLocal needs an array of at least 4 elements";
const char kCornersWorldError[] = "GetCornersWorld needs an array of at least 4 elements";

// A getter's value through its by-reference call, zero-filled first.
template<class V, class Self>
V Read(Tarnix::InternalCallSite<void(Self*, V*)>& call, Self* self)
{
    // With the zero fill, a call that writes nothing yields zeros and not stack garbage. For a
    // Quaternion that means all four parts zero, which is not the identity rotation.
    V value{};
    call(self, &value);
    return value;
}

bool IsRectTransform(Tarnix::Object* object)
{
    // The class is compared exactly, so an object of a class derived from RectTransform would
    // answer false here, unlike with an IsAssignableFrom test. Null answers false before the class
    // is read, which lets GetParentRectSize pass a missing parent straight in.
    return object != nullptr && object->GetClass() == RectTransform::StaticClass();
}

bool HoldsCorners(Tarnix::ArrayOf<Vector3>* corners)
{
    // Null is tested before the length is read. A longer array passes too: the corner methods
    // write elements 0 to 3 and leave the rest as they were.
    return corners != nullptr && corners->GetLength() >= 4;
}
} // namespace

// --- Transform ---------------------------------------------------------------------------------

using namespace TransformCalls;

// Each getter from here to the matrices asks the engine again, so two reads in a row may differ if
// something moved the object between them. A setter passes the address of its own by-value
// parameter, which lives only until the setter returns.
Vector3 Transform::GetPosition() { return Read(s_GetPosition, this); }
void Transform::SetPosition(Vector3 value) { s_SetPosition(this, &value); }
Vector3 Transform::GetLocalPosition() { return Read(s_GetLocalPosition, this); }
void Transform::SetLocalPosition(Vector3 value) { s_SetLocalPosition(this, &value); }
Quaternion Transform::GetRotation() { return Read(s_GetRotation, this); }
void Transform::SetRotation(Quaternion value) { s_SetRotation(this, &value); }
Quaternion Transform::GetLocalRotation() { return Read(s_GetLocalRotation, this); }
void Transform::SetLocalRotation(Quaternion value) { s_SetLocalRotation(this, &value); }
Vector3 Transform::GetLocalScale() { return Read(s_GetLocalScale, this); }
void Transform::SetLocalScale(Vector3 value) { s_SetLocalScale(this, &value); }
Vector3 Transform::GetLossyScale() { return Read(s_GetLossyScale, this); }
Matrix4x4 Transform::GetWorldToLocalMatrix() { return Read(s_GetWorldToLocalMatrix, this); }
Matrix4x4 Transform::GetLocalToWorldMatrix() { return Read(s_GetLocalToWorldMatrix, this); }

// Euler angles are not stored: they are derived from the rotation on reading and turned into a
// quaternion on writing. The angles read back may therefore differ from those set while meaning
// the same rotation; a yaw of 370 degrees and one of 10 give the same orientation.
Vector3 Transform::GetEulerAngles() { return GetRotation().GetEulerAngles(); }
void Transform::SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
// The local pair does the same conversion on the rotation relative to the parent, so it matches
// the world pair only where the parent adds no rotation.
Vector3 Transform::GetLocalEulerAngles() { return GetLocalRotation().GetEulerAngles(); }
void Transform::SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }
// The three axis vectors are the unit axes turned by the world rotation, so the object's scale
// plays no part in them. With no rotation, right is (1, 0, 0), up is (0, 1, 0) and forward is (0,
// 0, 1). Each call costs one engine read, so a caller that needs all three can read the rotation
// once instead.
Vector3 Transform::GetRight() { return GetRotation() * Vector3{1.0f, 0.0f, 0.0f}; }
Vector3 Transform::GetUp() { return GetRotation() * Vector3{0.0f, 1.0f, 0.0f}; }
Vector3 Transform::GetForward() { return GetRotation() * Vector3{0.0f, 0.0f, 1.0f}; }

Transform* Transform::GetParent() { return s_GetParent(this); }

void Transform::SetParentProperty(Transform* parent)
{
    // The warning doesn't stop the change: the parent is still set below, with the world placement
    // kept. Passing this ties the message to the object concerned. Calls to SetParent don't come
    // through here and so give no warning.
    if (IsRectTransform(this))
        Debug::LogWarning(Tarnix::String::New(kParentPropertyWarning), this);
    SetParent(parent, true);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) { s_SetParent(this, parent, worldPositionStays ? 1 : 0); }

void Transform::Rotate(Vector3 eulers, Space relativeTo)
{
    // The angles become one quaternion that both branches share. For an object yawed by 90
    // degrees, a turn of 30 about x tilts it around its own right axis with Space::Self, but
    // around the world's x axis otherwise.
    const Quaternion turn = Quaternion::Euler(eulers);
    if (relativeTo == Space::Self)
    {
        // The order of the product matters: with the turn on the right it acts around the object's
        // own axes, while on the left it would act around the parent's.
        SetLocalRotation(GetLocalRotation() * turn);
        return;
    }
    // The world turn expressed in the object's frame: R * ((R^-1 * E) * R), one read per use.
    const Quaternion r1 = GetRotation();
    // While the rotation holds still between the reads, R and its inverse cancel and the product
    // comes down to turn * R, a turn around the world axes. A value of relativeTo other than Self
    // also lands on this path, which writes the world rotation and not the local one.
    const Quaternion r2 = GetRotation();
    const Quaternion r3 = GetRotation();
    SetRotation(r1 * ((Quaternion::Inverse(r2) * turn) * r3));
}

void Transform::Internal_LookAt(Vector3 worldPosition, Vector3 worldUp) { s_LookAt(this, &worldPosition, &worldUp); }

// This method and the next three share one pattern: the argument is a private copy passed by
// address, and the engine writes its answer into a zeroed local. The conversion itself is the
// engine's, so a loop over many points makes one engine call for each; GetCornersWorld reads the
// matrix once instead.
Vector3 Transform::TransformDirection(Vector3 direction)
{
    Vector3 result{};
    s_TransformDirection(this, &direction, &result);
    return result;
}

Vector3 Transform::InverseTransformDirection(Vector3 direction)
{
    Vector3 result{};
    s_InverseTransformDirection(this, &direction, &result);
    return result;
}

Vector3 Transform::TransformPoint(Vector3 position)
{
    Vector3 result{};
    s_TransformPoint(this, &position, &result);
    return result;
}

Vector3 Transform::InverseTransformPoint(Vector3 position)
{
    Vector3 result{};
    s_InverseTransformPoint(this, &position, &result);
    return result;
}

int32_t Transform::GetChildCount() { return s_GetChildCount(this); }
// The index goes to the engine unchecked, so what an index outside the children does is decided
// there. ChildEnumerator::GetCurrent relies on this method too.
Transform* Transform::GetChild(int32_t index) { return s_GetChild(this, index); }
void Transform::SetAsFirstSibling() { s_SetAsFirstSibling(this); }
int32_t Transform::GetSiblingIndex() { return s_GetSiblingIndex(this); }
// Comparing the byte with 0 turns each nonzero answer into true, so the result doesn't depend on
// the engine returning exactly 1.
bool Transform::IsChildOf(Transform* parent) { return s_IsChildOf(this, parent) != 0; }
bool Transform::GetHasChanged() { return s_GetHasChanged(this) != 0; }
void Transform::SetHasChanged(bool value) { s_SetHasChanged(this, value ? 1 : 0); }
// The enumerator keeps a reference to this transform and not a copy of its child list, so changes
// to the children during a loop show up in it.
Transform::ChildEnumerator* Transform::GetEnumerator() { return ChildEnumerator::New(this); }

// The _Injected members give scripts the by-reference calls directly. A result goes straight into
// the caller's storage, without the zero fill that Read does, so what the engine leaves unwritten
// keeps its earlier contents. The value arguments are non-const references, yet they are passed on
// as pointers to const.
void Transform::get_position_Injected(Vector3& result) { s_GetPosition(this, &result); }
void Transform::set_position_Injected(Vector3& value) { s_SetPosition(this, &value); }
void Transform::get_localPosition_Injected(Vector3& result) { s_GetLocalPosition(this, &result); }
void Transform::set_localPosition_Injected(Vector3& value) { s_SetLocalPosition(this, &value); }
void Transform::get_rotation_Injected(Quaternion& result) { s_GetRotation(this, &result); }
void Transform::set_rotation_Injected(Quaternion& value) { s_SetRotation(this, &value); }
void Transform::get_localRotation_Injected(Quaternion& result) { s_GetLocalRotation(this, &result); }
void Transform::set_localRotation_Injected(Quaternion& value) { s_SetLocalRotation(this, &value); }
void Transform::get_localScale_Injected(Vector3& result) { s_GetLocalScale(this, &result); }
void Transform::set_localScale_Injected(Vector3& value) { s_SetLocalScale(this, &value); }
void Transform::get_lossyScale_Injected(Vector3& result) { s_GetLossyScale(this, &result); }
void Transform::get_worldToLocalMatrix_Injected(Matrix4x4& result) { s_GetWorldToLocalMatrix(this, &result); }
void Transform::get_localToWorldMatrix_Injected(Matrix4x4& result) { s_GetLocalToWorldMatrix(this, &result); }
void Transform::Internal_LookAt_Injected(Vector3& worldPosition, Vector3& worldUp) { s_LookAt(this, &worldPosition, &worldUp); }
void Transform::TransformDirection_Injected(Vector3& direction, Vector3& result) { s_TransformDirection(this, &direction, &result); }
void Transform::InverseTransformDirection_Injected(Vector3& direction, Vector3& result) { s_InverseTransformDirection(this, &direction, &result); }
void Transform::TransformPoint_Injected(Vector3& position, Vector3& result) { s_TransformPoint(this, &position, &result); }
void Transform::InverseTransformPoint_Injected(Vector3& position, Vector3& result) { s_InverseTransformPoint(this, &position, &result); }

// --- ChildEnumerator ---------------------------------------------------------------------------

Transform::ChildEnumerator* Transform::ChildEnumerator::New(Transform* owner)
{
    auto* enumerator = static_cast<ChildEnumerator*>(StaticClass()->NewObject());
    // A failed allocation becomes a C++ bad_alloc here, before a field is touched, so callers
    // never receive a null enumerator.
    if (enumerator == nullptr)
        throw std::bad_alloc();
    // The owner is stored through the collector and not by plain assignment, because it is a
    // reference from one collected object to another.
    Tarnix::Collector::StoreReference(&enumerator->m_Owner, owner);
    // MoveNext advances before it tests, so the index has to start one before the first child;
    // starting at 0 would skip that child.
    enumerator->m_Index = -1;
    return enumerator;
}

Tarnix::Object* Transform::ChildEnumerator::GetCurrent()
{
    if (m_Owner == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    // The child is looked up afresh on each read. The index is not checked here: before the first
    // MoveNext it is -1, and after the last it is the child count or more, and GetChild receives
    // it as it stands.
    return m_Owner->GetChild(m_Index);
}

bool Transform::ChildEnumerator::MoveNext()
{
    if (m_Owner == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    // The count is read on every step, so children added or removed during the loop change where
    // it ends. With two children the index goes from -1 to 0 and 1, both true, then to 2, which is
    // false. It advances even when the answer is false, so a further call leaves it at 3.
    const int32_t count = m_Owner->GetChildCount();
    ++m_Index;
    return m_Index < count;
}

// --- RectTransform -----------------------------------------------------------------------------

using namespace RectTransformCalls;

Rect RectTransform::GetRect() { return Read(s_GetRect, this); }
Vector2 RectTransform::GetAnchorMin() { return Read(s_GetAnchorMin, this); }
void RectTransform::SetAnchorMin(Vector2 value) { s_SetAnchorMin(this, &value); }
Vector2 RectTransform::GetAnchorMax() { return Read(s_GetAnchorMax, this); }
void RectTransform::SetAnchorMax(Vector2 value) { s_SetAnchorMax(this, &value); }
Vector2 RectTransform::GetAnchoredPosition() { return Read(s_GetAnchoredPosition, this); }
void RectTransform::SetAnchoredPosition(Vector2 value) { s_SetAnchoredPosition(this, &value); }
Vector2 RectTransform::GetSizeDelta() { return Read(s_GetSizeDelta, this); }
void RectTransform::SetSizeDelta(Vector2 value) { s_SetSizeDelta(this, &value); }
Vector2 RectTransform::GetPivot() { return Read(s_GetPivot, this); }
void RectTransform::SetPivot(Vector2 value) { s_SetPivot(this, &value); }

Vector3 RectTransform::GetAnchoredPositionWithDepth()
{
    const Vector2 anchored = GetAnchoredPosition();
    // The x and y come from the anchored layout position, while z is taken from the local
    // position, since the anchored position has only two components. The result mixes two
    // coordinate systems and is not a point in either.
    return {anchored.x, anchored.y, GetLocalPosition().z};
}

void RectTransform::SetAnchoredPositionWithDepth(Vector3 value)
{
    // The anchored position is set first and the local position read afterwards, so the x and y
    // written back below are the ones in force after the move. A local position read earlier would
    // put the old x and y back along with the new z.
    SetAnchoredPosition({value.x, value.y});
    Vector3 local = GetLocalPosition();
    local.z = value.z;
    SetLocalPosition(local);
}

void RectTransform::SetLowerLeftOffset(Vector2 value)
{
    const Vector2 anchored = GetAnchoredPosition();
    const Vector2 size = GetSizeDelta();
    const Vector2 pivot = GetPivot();
    // The bracket is the present lower-left offset, and the difference is how far that corner must
    // move. On one axis, with anchored 10, size 100 and pivot 0.5, the corner is at 10 - 50 = -40;
    // a value of -30 gives an offset of 10.
    const Vector2 offset = value - (anchored - size * pivot);
    // The size shrinks by the offset and the position moves by the part of it beyond the pivot,
    // which keeps the opposite corner in place. In the example the size becomes 90 and the
    // position 10 + 10 * 0.5 = 15, so the lower corner is at 15 - 45 = -30 and the upper one stays
    // at 60. Size, position and pivot are read again here rather than taken from the locals above.
    SetSizeDelta(GetSizeDelta() - offset);
    SetAnchoredPosition(GetAnchoredPosition() + offset * (Vector2{1.0f, 1.0f} - GetPivot()));
}

void RectTransform::SetUpperRightOffset(Vector2 value)
{
    const Vector2 anchored = GetAnchoredPosition();
    const Vector2 size = GetSizeDelta();
    const Vector2 pivot = GetPivot();
    // The upper-right corner lies beyond the pivot by the rest of the size. On one axis, with
    // anchored 10, size 100 and pivot 0.25, it is at 10 + 75 = 85; a value of 105 gives an offset
    // of 20.
    const Vector2 offset = value - (anchored + size * (Vector2{1.0f, 1.0f} - pivot));
    // Here the size grows by the offset, so the signs and the pivot factor are the reverse of
    // SetLowerLeftOffset. The example gives size 120 and position 10 + 20 * 0.25 = 15: the upper
    // corner is at 15 + 90 = 105 and the lower one stays at -15.
    SetSizeDelta(GetSizeDelta() + offset);
    SetAnchoredPosition(GetAnchoredPosition() + offset * GetPivot());
}

void RectTransform::GetCornersLocal(Tarnix::ArrayOf<Vector3>* corners)
{
    // A missing or short array is logged and left untouched; no exception is raised, so the caller
    // can't tell from the call that nothing was filled in.
    if (!HoldsCorners(corners))
    {
        Debug::LogError(Tarnix::String::New(kCornersLocalError));
        return;
    }
    const Rect rect = GetRect();
    const float x0 = rect.x;
    const float y0 = rect.y;
    const float x1 = rect.x + rect.width;
    const float y1 = rect.y + rect.height;
    Vector3* corner = corners->Data();
    // The order is lower left, upper left, upper right, lower right, and callers index by it. A
    // rect at (-50, -25) with width 100 and height 50 gives (-50, -25), (-50, 25), (50, 25) and
    // (50, -25). The corners are relative to the rectangle's own origin and lie flat at z 0.
    corner[0] = {x0, y0, 0.0f};
    corner[1] = {x0, y1, 0.0f};
    corner[2] = {x1, y1, 0.0f};
    corner[3] = {x1, y0, 0.0f};
}

void RectTransform::GetCornersWorld(Tarnix::ArrayOf<Vector3>* corners)
{
    // GetCornersLocal makes the same test, but returning from it would not stop this method, which
    // would then go on to write through a bad array. Testing here also logs the message with this
    // method's name.
    if (!HoldsCorners(corners))
    {
        Debug::LogError(Tarnix::String::New(kCornersWorldError));
        return;
    }
    // The caller's array doubles as the work space: it holds the local corners first and is then
    // converted in place. If the null check below raises, the array is left with local corners in
    // it.
    GetCornersLocal(corners);
    Transform* own = GetTransform();
    if (own == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    // One matrix serves all four corners, so they agree with each other and the loop makes no
    // engine calls to fetch it again. The corner order stays that of GetCornersLocal.
    const Matrix4x4 toWorld = own->GetLocalToWorldMatrix();
    Vector3* corner = corners->Data();
    for (int i = 0; i < 4; ++i)
        corner[i] = toWorld.MultiplyPoint(corner[i]);
}

void RectTransform::SetSizeAlongAxis(SizeAxis axis, float size)
{
    const int32_t index = static_cast<int32_t>(axis);
    Vector2 sizeDelta = GetSizeDelta();
    // The final size on an axis is the size delta plus the parent's size times the anchor span, so
    // the delta is solved from that. For a size of 200 in a parent 800 wide with anchors 0.25 and
    // 0.75, it is 200 - 800 * 0.5 = -200. With both anchors equal, the span is 0 and the delta is
    // the size itself. The other axis keeps the delta read above.
    const Vector2 parent = GetParentRectSize();
    const Vector2 anchorMax = GetAnchorMax();
    const Vector2 anchorMin = GetAnchorMin();
    // The indexer raises for another axis before anything is set.
    sizeDelta.SetItem(index, size - parent.GetItem(index) * (anchorMax.GetItem(index) - anchorMin.GetItem(index)));
    SetSizeDelta(sizeDelta);
}

Vector2 RectTransform::GetParentRectSize()
{
    Transform* parent = s_GetParent(this);
    // No parent, a parent of another class, or one that op_Implicit turns into false counts as
    // size zero. SetSizeAlongAxis then has nothing to subtract and uses the wanted size as the
    // delta. The class test also makes the cast below valid.
    if (!IsRectTransform(parent) || !Object::op_Implicit(parent))
        return {0.0f, 0.0f};
    const Rect rect = static_cast<RectTransform*>(parent)->GetRect();
    return {rect.width, rect.height};
}

namespace
{
// One lock-free change of the handler: combine or remove, type-check, exchange; again when
// another thread changed it meanwhile.
template<class Change>
void ExchangeDrivenPropertiesHandler(Change change)
{
    using Handler = RectTransform::ReapplyDrivenProperties;
    // The static is a plain pointer, so atomic access has to be asked for at each use.
    // SendReapplyDrivenProperties reads it the same way; a plain read or write beside these would
    // be a data race.
    std::atomic_ref<Handler*> slot(RectTransform::s_DrivenPropertiesHandler);
    Handler* seen = slot.load();
    for (;;)
    {
        // The change may run several times before one exchange succeeds, so it must only compute a
        // new delegate from seen and have no other effect.
        Tarnix::MulticastDelegate* changed = change(seen);
        // Null is let through and empties the slot. Another delegate class raises before the
        // exchange, so the handler in place stays as it was, and the cast below is valid.
        if (changed != nullptr && changed->GetClass() != Handler::StaticClass())
            Tarnix::RaiseNew(Tarnix::InvalidCastException::StaticClass(), "the handler is no RectTransform.ReapplyDrivenProperties");
        // On failure the exchange loads the slot's present value into seen, so the next round
        // starts from it and doesn't lose the other thread's change. The weak form may also fail
        // with no change at all, which the loop absorbs.
        if (slot.compare_exchange_weak(seen, static_cast<Handler*>(changed)))
            return;
    }
}
} // namespace

void RectTransform::AddDrivenPropertiesHandler(ReapplyDrivenProperties* handler)
{
    ExchangeDrivenPropertiesHandler([handler](Tarnix::MulticastDelegate* current) { return Tarnix::MulticastDelegate::Combine(current, handler); });
}

void RectTransform::RemoveDrivenPropertiesHandler(ReapplyDrivenProperties* handler)
{
    ExchangeDrivenPropertiesHandler([handler](Tarnix::MulticastDelegate* current) { return Tarnix::MulticastDelegate::Remove(current, handler); });
}

void RectTransform::SendReapplyDrivenProperties(RectTransform* driven)
{
    // The handler is loaded once, so the null test and the call use the same delegate. A handler
    // removed by another thread after the load can still be called this one time.
    ReapplyDrivenProperties* handler = std::atomic_ref<ReapplyDrivenProperties*>(s_DrivenPropertiesHandler).load();
    if (handler == nullptr)
        return;
    // The array holds the arguments in the order of the delegate's parameters; an object argument
    // is its pointer, not the address of a variable that holds it.
    void* arguments[] = {driven};
    handler->Invoke(arguments, nullptr);
}

void RectTransform::get_rect_Injected(Rect& result) { s_GetRect(this, &result); }
void RectTransform::get_anchorMin_Injected(Vector2& result) { s_GetAnchorMin(this, &result); }
void RectTransform::set_anchorMin_Injected(Vector2& value) { s_SetAnchorMin(this, &value); }
void RectTransform::get_anchorMax_Injected(Vector2& result) { s_GetAnchorMax(this, &result); }
void RectTransform::set_anchorMax_Injected(Vector2& value) { s_SetAnchorMax(this, &value); }
void RectTransform::get_anchoredPosition_Injected(Vector2& result) { s_GetAnchoredPosition(this, &result); }
void RectTransform::set_anchoredPosition_Injected(Vector2& value) { s_SetAnchoredPosition(this, &value); }
void RectTransform::get_sizeDelta_Injected(Vector2& result) { s_GetSizeDelta(this, &result); }
void RectTransform::set_sizeDelta_Injected(Vector2& value) { s_SetSizeDelta(this, &value); }
void RectTransform::get_pivot_Injected(Vector2& result) { s_GetPivot(this, &result); }
void RectTransform::set_pivot_Injected(Vector2& value) { s_SetPivot(this, &value); }

// --- registration ------------------------------------------------------------------------------

void RegisterTransformMembers(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // Space and the nested enumerator are registered ahead of the Transform members whose
    // signatures use them, Rotate and GetEnumerator.
    ClassBuilder<Space>(coreModule, "TrelmEngine", "Space");
    // The type is nested and private, so scripts work with it through IEnumerator; the three
    // methods below supply that interface's members, and their names must match it.
    ClassBuilder<Transform::ChildEnumerator>(Transform::StaticClass(), "ChildEnumerator", TypeAttributes::NestedPrivate)
        .Field("owner", &Transform::ChildEnumerator::m_Owner, FieldAttributes::Private)
        .Field("index", &Transform::ChildEnumerator::m_Index, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("get_Current", &Transform::ChildEnumerator::GetCurrent)
        .Method("MoveNext", &Transform::ChildEnumerator::MoveNext)
        .Method("Reset", &Transform::ChildEnumerator::Reset);
    // Extend adds members to the class it is given. Names and methods don't map one to one:
    // GetParent serves three names, and set_parent takes the warning path through
    // SetParentProperty while set_parentTransform goes straight to SetParent. Member<...> picks
    // one overload by its signature, which a bare &Transform::SetParent, Rotate or TransformPoint
    // could not do.
    ClassBuilder<Transform>::Extend(Transform::StaticClass())
        .Method("get_position", &Transform::GetPosition)
        .Method("set_position", &Transform::SetPosition)
        .Method("get_localPosition", &Transform::GetLocalPosition)
        .Method("set_localPosition", &Transform::SetLocalPosition)
        .Method("get_rotation", &Transform::GetRotation)
        .Method("set_rotation", &Transform::SetRotation)
        .Method("get_localRotation", &Transform::GetLocalRotation)
        .Method("set_localRotation", &Transform::SetLocalRotation)
        .Method("get_localScale", &Transform::GetLocalScale)
        .Method("set_localScale", &Transform::SetLocalScale)
        .Method("get_lossyScale", &Transform::GetLossyScale)
        .Method("get_worldToLocalMatrix", &Transform::GetWorldToLocalMatrix)
        .Method("get_localToWorldMatrix", &Transform::GetLocalToWorldMatrix)
        .Method("get_eulerAngles", &Transform::GetEulerAngles)
        .Method("set_eulerAngles", &Transform::SetEulerAngles)
        .Method("get_localEulerAngles", &Transform::GetLocalEulerAngles)
        .Method("set_localEulerAngles", &Transform::SetLocalEulerAngles)
        .Method("get_right", &Transform::GetRight)
        .Method("get_up", &Transform::GetUp)
        .Method("get_forward", &Transform::GetForward)
        .Method("get_parent", &Transform::GetParent)
        .Method("set_parent", &Transform::SetParentProperty)
        .Method("get_parentTransform", &Transform::GetParent)
        .Method("set_parentTransform", Member<Transform, void(Transform*)>(&Transform::SetParent))
        .Method("GetParent", &Transform::GetParent)
        .Method("SetParent", Member<Transform, void(Transform*)>(&Transform::SetParent))
        .Method("SetParent", Member<Transform, void(Transform*, bool)>(&Transform::SetParent))
        .Method("Rotate", Member<Transform, void(Vector3, Space)>(&Transform::Rotate))
        .Method("Rotate", Member<Transform, void(float, float, float)>(&Transform::Rotate))
        .Method("LookAt", &Transform::LookAt)
        .Method("Internal_LookAt", &Transform::Internal_LookAt)
        .Method("TransformDirection", &Transform::TransformDirection)
        .Method("InverseTransformDirection", &Transform::InverseTransformDirection)
        .Method("TransformPoint", Member<Transform, Vector3(Vector3)>(&Transform::TransformPoint))
        .Method("TransformPoint", Member<Transform, Vector3(float, float, float)>(&Transform::TransformPoint))
        .Method("InverseTransformPoint", &Transform::InverseTransformPoint)
        .Method("get_childCount", &Transform::GetChildCount)
        .Method("GetChild", &Transform::GetChild)
        .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
        .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
        .Method("IsChildOf", &Transform::IsChildOf)
        .Method("get_hasChanged", &Transform::GetHasChanged)
        .Method("set_hasChanged", &Transform::SetHasChanged)
        .Method("GetEnumerator", &Transform::GetEnumerator)
        .Method("get_position_Injected", &Transform::get_position_Injected)
        .Method("set_position_Injected", &Transform::set_position_Injected)
        .Method("get_localPosition_Injected", &Transform::get_localPosition_Injected)
        .Method("set_localPosition_Injected", &Transform::set_localPosition_Injected)
        .Method("get_rotation_Injected", &Transform::get_rotation_Injected)
        .Method("set_rotation_Injected", &Transform::set_rotation_Injected)
        .Method("get_localRotation_Injected", &Transform::get_localRotation_Injected)
        .Method("set_localRotation_Injected", &Transform::set_localRotation_Injected)
        .Method("get_localScale_Injected", &Transform::get_localScale_Injected)
        .Method("set_localScale_Injected", &Transform::set_localScale_Injected)
        .Method("get_lossyScale_Injected", &Transform::get_lossyScale_Injected)
        .Method("get_worldToLocalMatrix_Injected", &Transform::get_worldToLocalMatrix_Injected)
        .Method("get_localToWorldMatrix_Injected", &Transform::get_localToWorldMatrix_Injected)
        .Method("Internal_LookAt_Injected", &Transform::Internal_LookAt_Injected)
        .Method("TransformDirection_Injected", &Transform::TransformDirection_Injected)
        .Method("InverseTransformDirection_Injected", &Transform::InverseTransformDirection_Injected)
        .Method("TransformPoint_Injected", &Transform::TransformPoint_Injected)
        .Method("InverseTransformPoint_Injected", &Transform::InverseTransformPoint_Injected);

    // As with Transform, the nested types come before the members that mention them: SizeAxis for
    // SetSizeAlongAxis, and the delegate for the handler field and its add and remove methods.
    ClassBuilder<RectTransform::SizeAxis>(RectTransform::StaticClass(), "SizeAxis");
    // Together with the private static field and the add_ and remove_ methods below, this delegate
    // type forms the static event that scripts subscribe to. Subscribers go through those two
    // methods, which keep the exchange atomic.
    ClassBuilder<RectTransform::ReapplyDrivenProperties>(RectTransform::StaticClass(), "ReapplyDrivenProperties",
                                                         TypeAttributes::NestedPublic | TypeAttributes::Sealed);
    // The kits' names of the offsets, corners and size (set_offsetMin, GetWorldCorners, ...)
    // are the same members.
    ClassBuilder<RectTransform>::Extend(RectTransform::StaticClass())
        .StaticField("drivenPropertiesHandler", &RectTransform::s_DrivenPropertiesHandler, FieldAttributes::Private | FieldAttributes::Static)
        .Method("get_rect", &RectTransform::GetRect)
        .Method("get_anchorMin", &RectTransform::GetAnchorMin)
        .Method("set_anchorMin", &RectTransform::SetAnchorMin)
        .Method("get_anchorMax", &RectTransform::GetAnchorMax)
        .Method("set_anchorMax", &RectTransform::SetAnchorMax)
        .Method("get_anchoredPosition", &RectTransform::GetAnchoredPosition)
        .Method("set_anchoredPosition", &RectTransform::SetAnchoredPosition)
        .Method("get_sizeDelta", &RectTransform::GetSizeDelta)
        .Method("set_sizeDelta", &RectTransform::SetSizeDelta)
        .Method("get_pivot", &RectTransform::GetPivot)
        .Method("set_pivot", &RectTransform::SetPivot)
        .Method("get_anchoredPositionWithDepth", &RectTransform::GetAnchoredPositionWithDepth)
        .Method("set_anchoredPositionWithDepth", &RectTransform::SetAnchoredPositionWithDepth)
        .Method("set_lowerLeftOffset", &RectTransform::SetLowerLeftOffset)
        .Method("set_offsetMin", &RectTransform::SetLowerLeftOffset)
        .Method("set_upperRightOffset", &RectTransform::SetUpperRightOffset)
        .Method("set_offsetMax", &RectTransform::SetUpperRightOffset)
        .Method("GetCornersLocal", &RectTransform::GetCornersLocal)
        .Method("GetLocalCorners", &RectTransform::GetCornersLocal)
        .Method("GetCornersWorld", &RectTransform::GetCornersWorld)
        .Method("GetWorldCorners", &RectTransform::GetCornersWorld)
        .Method("SetSizeAlongAxis", &RectTransform::SetSizeAlongAxis)
        .Method("SetSizeWithCurrentAnchors", &RectTransform::SetSizeAlongAxis)
        .Method("GetParentRectSize", &RectTransform::GetParentRectSize)
        .Method("add_drivenPropertiesHandler", &RectTransform::AddDrivenPropertiesHandler)
        .Method("remove_drivenPropertiesHandler", &RectTransform::RemoveDrivenPropertiesHandler)
        .Method("SendReapplyDrivenProperties", &RectTransform::SendReapplyDrivenProperties)
        .Method("get_rect_Injected", &RectTransform::get_rect_Injected)
        .Method("get_anchorMin_Injected", &RectTransform::get_anchorMin_Injected)
        .Method("set_anchorMin_Injected", &RectTransform::set_anchorMin_Injected)
        .Method("get_anchorMax_Injected", &RectTransform::get_anchorMax_Injected)
        .Method("set_anchorMax_Injected", &RectTransform::set_anchorMax_Injected)
        .Method("get_anchoredPosition_Injected", &RectTransform::get_anchoredPosition_Injected)
        .Method("set_anchoredPosition_Injected", &RectTransform::set_anchoredPosition_Injected)
        .Method("get_sizeDelta_Injected", &RectTransform::get_sizeDelta_Injected)
        .Method("set_sizeDelta_Injected", &RectTransform::set_sizeDelta_Injected)
        .Method("get_pivot_Injected", &RectTransform::get_pivot_Injected)
        .Method("set_pivot_Injected", &RectTransform::set_pivot_Injected);
}
} // namespace TrelmEngine
