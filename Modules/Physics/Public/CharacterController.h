#pragma once
// CharacterController: a collider that moves a capsule by sweeping instead of by simulation,
// through a capsule controller of its physics scene. Move slides the capsule along what it hits,
// climbs steps up to the step offset, refuses slopes steeper than the slope limit, writes the
// new place into the transform and sends "OnControllerColliderHit" once per hit. It never is a
// trigger and never hangs on a body. Main thread only.

#include "Modules/Physics/Public/Collider.h"

namespace PhysicsKit
{
class CapsuleController;
}
struct RootMotionData;

class CharacterController : public Collider
{
    TRELM_DECLARE_OBJECT_CLASS(CharacterController, Collider)
    TRELM_DECLARE_SERIALIZE(CharacterController)
public:
    explicit CharacterController(MemLabelId label);

    // The "OnAnimatorMoveBuiltin" handler.
    static void InitializeClass();

    void AwakeFromLoad(int mode) override;
    void CreateIfNeeded() override;
    void Reset() override;
    void SetIsTrigger(bool trigger) override;
    void GetBounds(Vector3f& center, Vector3f& extents) override;
    void GetTransformedBounds(Transform& transform, Vector3f& center, Vector3f& extents) override;
    void Create(const Rigidbody* skipBody = nullptr) override;
    void ReleaseShape() override;
    void ScaleChanged() override;
    void PoseChanged(bool forceBodyUpdate) override;

    // The collision flags (1 sides, 2 above, 4 below); 0 without a controller.
    uint8_t Move(const Vector3f& motion);
    const Vector3f& GetVelocity() const { return m_Velocity; }
    void SetRadius(float radius);
    void SetHeight(float height);
    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    void SetSlopeLimit(float degrees) { m_SlopeLimit = degrees; }
    float GetSlopeLimit() const { return m_SlopeLimit; }
    void SetStepOffset(float offset) { m_StepOffset = offset; }
    void SetSkinWidth(float width) { m_SkinWidth = width; }
    void SetMinMoveDistance(float distance) { m_MinMoveDistance = distance; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    // The world radius and straight height: r = radius · max(|s.x|, |s.z|), h = |height · s.y| − 2
    // · radius · max(|s.x|, |s.z|), each at least 1e-5.
    void GetScaledRadiusAndHeight(float& radius, float& height);
    void ApplyRootMotion(RootMotionData& motion);
    float GetFallSpeed() const { return m_FallSpeed; }
    void SetFallSpeed(float speed) { m_FallSpeed = speed; }
    uint8_t GetLastCollisionFlags() const { return m_LastCollisionFlags; }
    PhysicsKit::CapsuleController* GetKitController() const { return m_KitController; }
    // Its scene's controllers went with the scene.
    void ForgetKitController();

protected:
    ~CharacterController() override;

private:
    // Logs what is wrong with the settings; false when something was.
    bool CheckSettings();
    void PushRadiusAndHeight();

    PhysicsKit::CapsuleController* m_KitController;
    float m_MinMoveDistance;
    float m_SkinWidth;
    float m_SlopeLimit;
    float m_StepOffset;
    float m_Height;
    float m_Radius;
    Vector3f m_Center;
    bool m_DetectCollisions;
    float m_FallSpeed;
    Vector3f m_Velocity;
    uint8_t m_LastCollisionFlags;
    double m_LastMoveTime;
    bool m_InAwake;
};
