#pragma once
// Collider2D (class 53, abstract): the base of the 2-D colliders. It owns the collider's Box2D
// fixtures and decides when they are made, rebuilt and destroyed, on which body they hang (its
// own game object's Rigidbody2D, the nearest one above, or the scene's static ground body), in
// which frame their shapes are expressed (m_ShapeMatrix), and which friction, bounciness,
// density, trigger flag and filter they carry. Subclasses only generate shapes on request.
//
// Fixtures exist exactly while the game object is active, the collider enabled and registered
// and its last shape generation succeeded. Main thread only.
//
//   Life cycle ... AwakeFromLoad, SetEnabled, Deactivate, Add/RemoveFromManager
//   Fixtures ..... CreateShapes, DestroyShapes, RecreateShapes, NeedsRebuild
//   Properties ... SetOffset, SetIsTrigger, SetMaterial, SetDensity, UpdateMaterial
//   Questions .... GetAttachedRigidbody, GetBody, GetBounds, OverlapPoint

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Modules/Physics2D/Public/Collider2DShapes.h"

#include <cstdint>

class b2Body;
class b2Fixture;
class PhysicsMaterial2D;
class PhysicsScene2D;
class Polygon2D;
class Rigidbody2D;

class Collider2D : public Behaviour
{
    TRELM_DECLARE_OBJECT_CLASS(Collider2D, Behaviour)
    TRELM_DECLARE_SERIALIZE(Collider2D)
public:
    enum DestroyMode
    {
        kRebuild = 0,         // made again at once: contact pairs stay
        kDestroying = 1,
        kDisabling = 2,
        kRebuildNewPairing = 3
    };
    static constexpr float kMovementTolerance = 1e-5f;

    explicit Collider2D(MemLabelId label);

    // Message handlers: "OnLayersChanged", "OnSetPolygon2D".
    static void InitializeClass();

    void Reset() override;
    // Density into [0, 1000000]; a non-finite offset becomes (0, 0); the composite flag goes
    // when the shape has no composite kind.
    void CheckConsistency() override;
    void AwakeFromLoad(int mode) override;
    void SetEnabled(bool enabled) override;
    void Deactivate(int operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // --- Fixtures ------------------------------------------------------------------------------
    // Makes the fixtures on the chosen body (ignoring ignoredBody as an owner); true when made.
    bool CreateShapes(const Rigidbody2D* ignoredBody);
    virtual void DestroyShapes(int mode, bool sendMessages);
    // Wakes the touching bodies, destroys and creates again, wakes the attached body.
    virtual void RecreateShapes(const Rigidbody2D* ignoredBody);
    // The body and body-relative matrix the shapes would be made with now; null body when the
    // collider has no scene or no world.
    b2Body* FindBodyAndShapeMatrix(const Rigidbody2D* ignoredBody, Matrix4x4f& matrix) const;
    // The manager's movement test: the body scale or the matrix differ beyond 1e-5.
    bool NeedsRebuild() const;
    // The body that should own the collider changed (hierarchy change): rebuilt when it did.
    void RefreshAttachedBody();
    void ReattachToRigidbody();
    // The scene's world is going with the fixtures in it.
    void ForgetFixtures();

    // --- Properties ----------------------------------------------------------------------------
    const Vector2f& GetOffset() const { return m_Offset; }
    virtual void SetOffset(const Vector2f& offset);
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    float GetDensity() const { return m_Density; }
    void SetDensity(float density);
    int32_t GetMaterialID() const { return m_Material.GetInstanceID(); }
    void SetMaterial(int32_t materialID);
    bool GetUsedByEffector() const { return m_UsedByEffector; }
    bool GetUsedByComposite() const { return m_UsedByComposite; }
    // Friction and bounciness written into every fixture, then the contacts refreshed.
    void UpdateMaterial();
    // Re-filters the fixtures, wakes their body and mixes the body's contacts again.
    void RefreshContacts();
    void WakeTouchingBodies();
    // The first material of: the collider's, its rigid body's (search), the settings' default;
    // else 0.4 and 0.
    void GetFrictionAndBounciness(float& friction, float& bounciness) const;

    // --- Questions -----------------------------------------------------------------------------
    // The first fixture's body's Rigidbody2D; with search and no fixture, the one on the game
    // object or the nearest above, active or not.
    Rigidbody2D* GetAttachedRigidbody(bool search) const;
    b2Body* GetBody() const;
    const dynamic_array<b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    const Matrix4x4f& GetShapeMatrix() const { return m_ShapeMatrix; }
    AABB GetBounds() const;
    bool OverlapPoint(const Vector2f& point) const;
    // The scene the collider registered in; null when none, or when it has gone since.
    PhysicsScene2D* GetPhysicsScene() const;

    // --- Subclass contract ---------------------------------------------------------------------
    // Box 1, polygon 2, edge 0.
    virtual int GetCompositeShapeKind() const = 0;
    // Appends shapes (NewCollider2D*Shape) mapped through matrix; true with valid geometry. Only
    // CreateShapes calls it, once the collider may have shapes (CanHaveShapes).
    virtual bool GenerateShapes(Collider2DShapeArray& shapes, const Matrix4x4f& matrix) = 0;
    virtual void OnSetPolygon2D(const Polygon2D& polygon) { (void)polygon; }

protected:
    ~Collider2D() override;

    // Logs a warning naming the collider when values are not finite; true when all are.
    bool CheckFinite(const char* what, const float* values, size_t count) const;
    void WarnNotFinite(const char* what) const;
    // False, with a warning, when a point in the body's frame lies kCollider2DReach or more away.
    bool CheckWithinReach(const Vector2f* points, size_t count) const;

    PPtr<PhysicsMaterial2D> m_Material;
    Vector2f m_Offset;
    float m_Density;
    bool m_IsTrigger;
    bool m_UsedByEffector;
    bool m_UsedByComposite;

private:
    bool CanHaveShapes() const;

    dynamic_array<b2Fixture*> m_Fixtures;
    Matrix4x4f m_ShapeMatrix;
    Vector3f m_BodyScale;
    // A handle, so a scene destroyed first is not read.
    int32_t m_PhysicsSceneHandle;
};
