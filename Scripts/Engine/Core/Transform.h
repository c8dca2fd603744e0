#pragma once
// TrelmEngine.Transform and TrelmEngine.RectTransform: an object's place in the transform
// hierarchy and its rectangle layout. The hierarchy, the matrices and the conversions between
// spaces are the engine's: members forward to internal calls (values by address, results
// zero-filled first), which raise NullReferenceException for a null or destroyed receiver. Built
// here from those calls: the Euler angles and axis directions, Rotate, re-parenting through the
// property (with a warning for rect transforms), the child enumerator, and the rect transform's
// offsets, corners and size along an axis. Angles in degrees. Main thread, except the
// driven-properties handler's add and remove (lock-free).
//
// Sections: Space - Transform - ChildEnumerator - RectTransform.
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/Rect.h"

namespace TrelmEngine
{
// --- Space -------------------------------------------------------------------------------------

// The axes a rotation turns about: Self the object's own, any other value the world's.
enum class Space : int32_t
{
    World = 0,
    Self = 1,
};
TARNIX_ENUM(Space)

// --- Transform ---------------------------------------------------------------------------------

class Transform : public Component
{
    TARNIX_CLASS(Transform, Component)
public:
    class ChildEnumerator;

    Vector3 GetPosition();
    void SetPosition(Vector3 value);
    Vector3 GetLocalPosition();
    void SetLocalPosition(Vector3 value);
    Quaternion GetRotation();
    void SetRotation(Quaternion value);
    Quaternion GetLocalRotation();
    void SetLocalRotation(Quaternion value);
    Vector3 GetLocalScale();
    void SetLocalScale(Vector3 value);
    // The world scale as far as a scale vector can say it (skew is lost).
    Vector3 GetLossyScale();
    Matrix4x4 GetWorldToLocalMatrix();
    Matrix4x4 GetLocalToWorldMatrix();

    // Quaternion.eulerAngles of the rotation, and back through Quaternion.Euler.
    Vector3 GetEulerAngles();
    void SetEulerAngles(Vector3 degrees);
    Vector3 GetLocalEulerAngles();
    void SetLocalEulerAngles(Vector3 degrees);
    // The world rotation applied to the unit x, y and z axes.
    Vector3 GetRight();
    Vector3 GetUp();
    Vector3 GetForward();

    // Null at a root.
    Transform* GetParent();
    // The parent property: keeps the world position, rotation and scale; on a rect transform it
    // first logs a warning that SetParent(parent, false) keeps the layout instead.
    void SetParentProperty(Transform* parent);
    // Null makes the transform a root. The engine reports a parent it refuses (one inside this
    // transform's own subtree, an object being destroyed); the call still returns.
    void SetParent(Transform* parent, bool worldPositionStays);
    void SetParent(Transform* parent) { SetParent(parent, true); }

    // Turns by the Euler angles about the object's own axes (Self) or the world's.
    void Rotate(Vector3 eulers, Space relativeTo = Space::Self);
    void Rotate(float xAngle, float yAngle, float zAngle) { Rotate(Vector3{xAngle, yAngle, zAngle}, Space::Self); }
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::s_Up) { Internal_LookAt(worldPosition, worldUp); }
    void Internal_LookAt(Vector3 worldPosition, Vector3 worldUp);

    Vector3 TransformDirection(Vector3 direction);
    Vector3 InverseTransformDirection(Vector3 direction);
    Vector3 TransformPoint(Vector3 position);
    Vector3 TransformPoint(float x, float y, float z) { return TransformPoint(Vector3{x, y, z}); }
    Vector3 InverseTransformPoint(Vector3 position);

    int32_t GetChildCount();
    // An index outside [0, childCount) raises TrelmException "Transform child out of bounds".
    Transform* GetChild(int32_t index);
    void SetAsFirstSibling();
    int32_t GetSiblingIndex();
    // True for this transform itself too; a null or destroyed parent raises ArgumentNullException.
    bool IsChildOf(Transform* parent);
    bool GetHasChanged();
    void SetHasChanged(bool value);
    // A new enumerator over the direct children, before the first.
    ChildEnumerator* GetEnumerator();

    // The forwarders of the internal calls: arguments by reference, the result last.
    void get_position_Injected(Vector3& result);
    void set_position_Injected(Vector3& value);
    void get_localPosition_Injected(Vector3& result);
    void set_localPosition_Injected(Vector3& value);
    void get_rotation_Injected(Quaternion& result);
    void set_rotation_Injected(Quaternion& value);
    void get_localRotation_Injected(Quaternion& result);
    void set_localRotation_Injected(Quaternion& value);
    void get_localScale_Injected(Vector3& result);
    void set_localScale_Injected(Vector3& value);
    void get_lossyScale_Injected(Vector3& result);
    void get_worldToLocalMatrix_Injected(Matrix4x4& result);
    void get_localToWorldMatrix_Injected(Matrix4x4& result);
    void Internal_LookAt_Injected(Vector3& worldPosition, Vector3& worldUp);
    void TransformDirection_Injected(Vector3& direction, Vector3& result);
    void InverseTransformDirection_Injected(Vector3& direction, Vector3& result);
    void TransformPoint_Injected(Vector3& position, Vector3& result);
    void InverseTransformPoint_Injected(Vector3& position, Vector3& result);
};

// --- ChildEnumerator ---------------------------------------------------------------------------

// Reads the child count on every move, so children added or removed during a walk lengthen or
// shorten it.
class Transform::ChildEnumerator : public Tarnix::Object
{
    TARNIX_CLASS(ChildEnumerator, Tarnix::Object)
public:
    static ChildEnumerator* New(Transform* owner);
    // The child at the index; a null owner raises NullReferenceException.
    Tarnix::Object* GetCurrent();
    bool MoveNext();
    void Reset() { m_Index = -1; }

    Transform* m_Owner;
    int32_t m_Index;
};

// --- RectTransform -----------------------------------------------------------------------------

class RectTransform : public Transform
{
    TARNIX_CLASS(RectTransform, Transform)
public:
    // Component indices of a Vector2 size.
    enum class SizeAxis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };

    // The delegate type of the driven-properties handler: void(RectTransform driven).
    class ReapplyDrivenProperties : public Tarnix::MulticastDelegate
    {
        TARNIX_CLASS(ReapplyDrivenProperties, Tarnix::MulticastDelegate)
    };

    // In the rect transform's own space.
    Rect GetRect();
    Vector2 GetAnchorMin();
    void SetAnchorMin(Vector2 value);
    Vector2 GetAnchorMax();
    void SetAnchorMax(Vector2 value);
    Vector2 GetAnchoredPosition();
    void SetAnchoredPosition(Vector2 value);
    Vector2 GetSizeDelta();
    void SetSizeDelta(Vector2 value);
    Vector2 GetPivot();
    void SetPivot(Vector2 value);
    // (anchored x, anchored y, local z).
    Vector3 GetAnchoredPositionWithDepth();
    void SetAnchoredPositionWithDepth(Vector3 value);
    // Moves the lower-left (upper-right) corner to the offset from its anchors; the opposite
    // corner stays.
    void SetLowerLeftOffset(Vector2 value);
    void SetUpperRightOffset(Vector2 value);
    // Bottom-left, top-left, top-right, bottom-right into elements 0-3, local or world; a null
    // array or one shorter than 4 logs an error and nothing is written.
    void GetCornersLocal(Tarnix::ArrayOf<Vector3>* corners);
    void GetCornersWorld(Tarnix::ArrayOf<Vector3>* corners);
    // The size along the axis with the current anchors; an axis other than 0 or 1 raises
    // IndexOutOfRangeException and nothing is set.
    void SetSizeAlongAxis(SizeAxis axis, float size);
    // The parent's rect size when the parent is a live rect transform, else (0, 0).
    Vector2 GetParentRectSize();

    // A combination that is no ReapplyDrivenProperties raises InvalidCastException.
    static void AddDrivenPropertiesHandler(ReapplyDrivenProperties* handler);
    static void RemoveDrivenPropertiesHandler(ReapplyDrivenProperties* handler);
    // Called by the engine by name: the handler with the driven rect transform, when there is one.
    static void SendReapplyDrivenProperties(RectTransform* driven);

    void get_rect_Injected(Rect& result);
    void get_anchorMin_Injected(Vector2& result);
    void set_anchorMin_Injected(Vector2& value);
    void get_anchorMax_Injected(Vector2& result);
    void set_anchorMax_Injected(Vector2& value);
    void get_anchoredPosition_Injected(Vector2& result);
    void set_anchoredPosition_Injected(Vector2& value);
    void get_sizeDelta_Injected(Vector2& result);
    void set_sizeDelta_Injected(Vector2& value);
    void get_pivot_Injected(Vector2& result);
    void set_pivot_Injected(Vector2& value);

    // Static storage, a collector root scanned whole: the exchange needs no write barrier.
    static inline ReapplyDrivenProperties* s_DrivenPropertiesHandler = nullptr;
};
TARNIX_ENUM(RectTransform::SizeAxis)

// The members of Transform and RectTransform, with Space, the enumerator, the size axis and the
// handler's delegate type; after the value types they pass.
void RegisterTransformMembers(Tarnix::Image* coreModule);
} // namespace TrelmEngine
