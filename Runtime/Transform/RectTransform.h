#pragma once
// UI::RectTransform: the transform of user-interface objects. Besides the transform values it
// places a rectangle inside its parent's rect: two anchors (fractions of the parent rect), an
// anchored position (pivot relative to the anchor reference point), a size delta (size minus
// the anchor span) and a pivot (fraction of its own rect). From these it derives m_Rect (in its
// own local space) and the x and y of its local position.
//
//   Rect maths ........ GetParentAnchorPoints, GetRectInParent, GetLocalPositionFromAnchors
//   Updates ........... UpdateRectAndPosition, UpdateRect (children first, then the message
//                       "OnRectTransformDimensionsChange", so the deepest rects report first)
//   Pending moves ..... local-position writes raise the change system
//                       "gRectTransformGlobalTChangeSystem"; ApplyPendingTranslation and
//                       UpdateChangedRectTransforms turn them back into anchored positions
//   Properties ........ SetAnchorMin .. SetPivot: 10-ulp tolerance, then a notified update
//   Placement ......... CaptureWorldPlacement / RestoreWorldPlacement (re-parenting, cloning)
//
// Main thread only. One process-wide depth counter marks rect operations in progress: pending
// moves are not applied from inside another rect operation. Every notified update sends
// messages, whose receivers may destroy anything: callers re-check what they hold.

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Transform/Transform.h"

namespace UI
{
class RectTransform : public Transform
{
    TRELM_DECLARE_OBJECT_CLASS(RectTransform, Transform)
    TRELM_DECLARE_SERIALIZE(RectTransform)
public:
    explicit RectTransform(MemLabelId label);

    // The type's initialiser and clean-up: the two change systems and the message handler.
    static void InitializeClass();
    static void CleanupClass();

    // The bit of "gRectTransformGlobalTChangeSystem"; -1 before the class was initialised.
    static int32_t GetTranslationSystem();

    // The bridge to the script side: called with the rect transform whenever driven properties
    // must be re-applied, once the script runtime is up (the manager table holds its manager).
    typedef void ReapplyDrivenPropertiesHandler(RectTransform& rectTransform);
    static void SetReapplyDrivenPropertiesHandler(ReapplyDrivenPropertiesHandler* handler);
    void SendReapplyDrivenProperties();

    // --- Rect maths (no updates, no messages) ---------------------------------------------------
    // The parent rect's points at the two anchors; 0 without a rect parent. A dirty parent rect
    // is brought up to date (unnotified) first.
    void GetParentAnchorPoints(Vector2f& minPoint, Vector2f& maxPoint);
    Rectf GetRectInParent();
    Vector2f GetLocalPositionFromAnchors();
    Vector3f GetLocalPositionFromAnchorsWithZ();

    // --- Updates --------------------------------------------------------------------------------
    enum UpdateFlags
    {
        kLocalPositionChanged = 1,
        kRectChanged = 2
    };
    // Local x, y from the anchors and m_Rect from the parent rect; returns UpdateFlags.
    int UpdateRectAndPosition();
    // When the rect changed: the rect children, then (notify) the message to the game object.
    void UpdateRect(bool notify);
    // Pending translations of this transform (and of its raised ancestors) become anchored
    // positions. Nothing from inside another rect operation.
    static void ApplyPendingTranslation(RectTransform& rectTransform, bool notify);
    void UpdateAnchoredPositionFromLocalPosition(bool notify);
    // Every pending translation of every rect transform, notified.
    static void UpdateChangedRectTransforms();

    // Pending translations applied and the rect up to date.
    Rectf GetRect();

    // --- Properties -------------------------------------------------------------------------------
    Vector2f GetAnchorMin() const { return m_AnchorMin; }
    Vector2f GetAnchorMax() const { return m_AnchorMax; }
    Vector2f GetSizeDelta() const { return m_SizeDelta; }
    Vector2f GetPivot() const { return m_Pivot; }
    // The stored value, without applying pending translations.
    Vector2f GetAnchoredPositionRaw() const { return m_AnchoredPosition; }
    // Pending translations applied first.
    Vector2f GetAnchoredPositionGuarded();
    // False (nothing changes) when value is within 10 units in the last place of the stored one
    // per component; else stores it, updates the rect with notification and returns true.
    bool SetAnchorMin(const Vector2f& value);
    bool SetAnchorMax(const Vector2f& value);
    bool SetAnchoredPosition(const Vector2f& value);
    bool SetSizeDelta(const Vector2f& value);
    bool SetPivot(const Vector2f& value);
    // No update at all: a rect transform replacing a transform takes over its local x and y.
    void StoreAnchoredPosition(const Vector2f& value) { m_AnchoredPosition = value; }
    // Serialized values straight in; the rect is recomputed before it is read next.
    void SetSerializedRectValues(const Vector2f& anchorMin, const Vector2f& anchorMax, const Vector2f& anchoredPosition, const Vector2f& sizeDelta, const Vector2f& pivot);
    bool IsRectDirty() const { return m_RectDirty != 0; }

    // The driving-object protocol of the canvas layer is inert here.
    Object* GetDrivenByObject() const { return nullptr; }
    void SetDrivenByObject(Object* driver) { (void)driver; }
    void SetDrivenProperties(int mask) { (void)mask; }

    // For the animation binding: z is written with a notified update.
    float GetLocalPositionZ();
    void SetLocalPositionZ(float z);

    // --- Placement --------------------------------------------------------------------------------
    // World pivot position and rect size, pending translations applied first.
    void CaptureWorldPlacement(Vector3f& worldPosition, Vector2f& size);
    // Under a new parent: size delta and anchored position so that the rect keeps size and the
    // pivot keeps worldPosition.
    void RestoreWorldPlacement(const Vector3f& worldPosition, const Vector2f& size, bool notify);

    // --- Object life ------------------------------------------------------------------------------
    void AwakeFromLoad(int mode) override;
    void Reset() override;
    void ResetRectDefaults() override;
    // Operation 1 (the component is removed from an active game object) tells the subtree.
    void Deactivate(int operation) override;

protected:
    ~RectTransform() override {}

private:
    bool SetProperty(Vector2f& field, const Vector2f& value);

    Rectf m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    uint8_t m_PositionFromAnchors;
    uint8_t m_RectDirty;
};

// Equal within 10 units in the last place; of different signs only when equal as floats.
bool RectPropertyComponentsEqual(float a, float b);
}
