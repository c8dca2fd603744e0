#pragma once
// Collider: the abstract component that gives a game object one exclusive shape in its physics
// scene: on the actor of the nearest active Rigidbody of its game object or above, else on a
// static actor of the collider's own. A collider on an inactive game object, or disabled, has no
// shape and is invisible to the simulation and to every query. Main thread only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class MessageIdentifier;
class PhysicMaterial;
class PhysicsScene;
class Rigidbody;
class Transform;
namespace PhysicsKit
{
class Actor;
class Material;
class Shape;
struct FilterData;
struct Geometry;
}

class Collider : public Trelm::Component
{
    TRELM_DECLARE_OBJECT_CLASS(Collider, Trelm::Component)
    TRELM_DECLARE_SERIALIZE(Collider)
public:
    // Simulation filter word 2: the collider's state bits.
    static constexpr uint32_t kOwnStaticActor = 0x1;
    static constexpr uint32_t kBodyActor = 0x2;
    static constexpr uint32_t kNoDetection = 0x10;
    static constexpr uint32_t kMeshOrHeightField = 0x20;

    explicit Collider(MemLabelId label);

    // The "OnLayersChanged" and "ForceRecreateCollider" handlers.
    static void InitializeClass();

    void AwakeFromLoad(int mode) override;
    void Reset() override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    void Deactivate(int operation) override;
    bool GetEnabled() const override { return m_Enabled; }
    void SetEnabled(bool enabled) override;
    void CleanupOnUnregister() override;

    virtual bool SupportsMaterial() const { return true; }
    virtual bool SupportsIsTrigger() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    virtual bool GetIsTrigger() const { return m_IsTrigger; }
    // World bounds (centre, extents); the transform's position and zero extents without a shape.
    virtual void GetBounds(Vector3f& center, Vector3f& extents);
    virtual void GetTransformedBounds(Transform& transform, Vector3f& center, Vector3f& extents);
    // Builds the kind's geometry and its shape (any old shape released first), on the body found
    // above that is not skipBody.
    virtual void Create(const Rigidbody* skipBody = nullptr) = 0;
    virtual void ReleaseShape();
    virtual void Recreate();
    virtual void CreateIfNeeded();
    virtual void ScaleChanged() {}
    // The shape's pose again: on its body, else on its own static actor; nothing without a shape.
    virtual void PoseChanged(bool forceBodyUpdate);
    // From the transform sync: moved (position or rotation), scaled.
    virtual void TransformChanged(bool moved, bool scaled, bool forceBodyUpdate);
    // World position and rotation of the shape, without scale.
    virtual void GetShapeMatrix(Transform& transform, Matrix4x4f& matrix);
    virtual void UpdateStaticPose();

    void SetMaterial(int32_t materialID);
    int32_t GetMaterialID() const { return m_Material.GetInstanceID(); }
    void LayerChanged();
    void IgnoreCollision(Collider& other, bool ignore);
    bool IsIgnoring(const Collider& other) const;
    // Against this collider alone; false without a shape or from inside it (distance 0).
    // maxDistance +infinity is the largest finite float.
    bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, RaycastHit& hit);

    // The body whose actor holds the shape; null without a shape or on a static actor.
    Rigidbody* GetRigidbody() const;
    // The first active body of this game object or above that is not skip.
    Rigidbody* FindNewAttachedRigidbody(const Rigidbody* skip) const;
    // Word 2 of the simulation filter data: 0x10 while the body detects no collisions; bits 2-3
    // from the body's collision detection mode.
    void SetBodyDetectsCollisions(bool noDetection);
    void SetCollisionDetectionMode(int32_t mode);
    // The shape moved relative to its body: its local pose again (force: the body's mass too).
    void UpdateBodyPose(bool forceBodyUpdate);
    // The attached body's mass distribution again.
    void WakeAttachedRigidbody();

    PhysicsKit::Shape* GetShape() const { return m_Shape; }
    PhysicsScene* GetPhysicsScene() const { return m_Scene; }
    bool IsRegistered() const { return m_Registered; }
    float GetContactOffset() const { return m_ContactOffset; }
    // The collider whose address halves a shape's filter data carries (words 1 and 3).
    static Collider* FromFilterData(const PhysicsKit::FilterData& data);
    // The collider of a kit shape (its user data), or null.
    static Collider* FromShape(const PhysicsKit::Shape* shape);

protected:
    ~Collider() override;

    // The shape on the attached body's actor, or on a new static actor of this collider's own,
    // posed and added to the scene.
    void CreateShapeAndActor(const PhysicsKit::Geometry& geometry, const Rigidbody* skipBody);
    // The kit material of m_Material, or the kit's default one.
    PhysicsKit::Material* ResolveKitMaterial() const;
    void CompletePendingJobs() const;
    // The primitive kinds' centre setter over the m_Center each stores after its own dimensions.
    void SetShapeCenter(Vector3f& storedCenter, const Vector3f& center);
    // The primitive kinds' static pose and bounds: the shape at a point of the transform's
    // space, turned by the transform's rotation (then by `turn`, the capsule's direction, when
    // given) or by `rotation`. The pose is set only on a static actor of the collider's own.
    void UpdateStaticPoseAt(const Vector3f& localCenter, const Quaternionf* turn = nullptr);
    void GetShapeBounds(Transform& transform, const Quaternionf& rotation, const Vector3f& localCenter, Vector3f& center, Vector3f& extents) const;

    PPtr<PhysicMaterial> m_Material;
    PhysicsKit::Shape* m_Shape;
    PhysicsScene* m_Scene;
    dynamic_array<const Collider*> m_IgnoredColliders; // sorted by address
    float m_ContactOffset;
    bool m_IsTrigger;
    bool m_Enabled;
    bool m_Registered;

private:
    bool CreateShape(const PhysicsKit::Geometry& geometry, PhysicsKit::Actor& actor, int32_t mode, bool noDetection);
    // The shape's pose relative to the body's transform, without scale; false (an error) when
    // it is not finite.
    bool GetRelativeToBodyMatrix(Transform& bodyTransform, Matrix4x4f& matrix);
    void ApplyShapeFlags();
    void SetRegistered(bool registered);
};

// The message's bit in a game object's supported-message mask (0 when it takes no part).
uint32_t SupportedMessageBit(const MessageIdentifier& message);
// Contact-report request bits for a supported-message mask (kit pair flags << 8).
uint32_t ContactReportBits(uint32_t supportedMessages);
