#pragma once
// What sprites and tile maps ask of 3-D physics: the object's box and mesh colliders, their
// shapes and materials, and the rigid body's centre of mass. The kit's registration installs
// them over the engine's colliders; tests install doubles. Not installed: no 3-D collider or
// body is found or made, so sprites fit only their 2-D colliders. Main thread.

namespace TrelmEngine
{
class Component;
class GameObject;
class Mesh;
class Object;
struct Vector3;
} // namespace TrelmEngine

namespace Pennaro
{
struct SpriteColliderCalls
{
    // The object's BoxCollider / MeshCollider, or null; a new one on the object.
    TrelmEngine::Component* (*getBox)(TrelmEngine::GameObject* object);
    TrelmEngine::Component* (*addBox)(TrelmEngine::GameObject* object);
    TrelmEngine::Component* (*getMesh)(TrelmEngine::GameObject* object);
    TrelmEngine::Component* (*addMesh)(TrelmEngine::GameObject* object);
    // Whether the object has any 3-D collider.
    bool (*hasAnyCollider)(TrelmEngine::GameObject* object);
    // The box in the object's local space (full size).
    void (*setBox)(TrelmEngine::Component* box, const TrelmEngine::Vector3& centre, const TrelmEngine::Vector3& size);
    void (*setMeshShape)(TrelmEngine::Component* meshCollider, TrelmEngine::Mesh* mesh, bool convex);
    // The object's live rigid body, or null.
    TrelmEngine::Component* (*getRigidbody)(TrelmEngine::GameObject* object);
    void (*setCentreOfMass)(TrelmEngine::Component* body, const TrelmEngine::Vector3& centre);
    // The box's centre and full size in the object's local space.
    void (*getBoxShape)(TrelmEngine::Component* box, TrelmEngine::Vector3& centre, TrelmEngine::Vector3& size);
    // The collider's shared physic material (null for none); may be left null.
    void (*setMaterial)(TrelmEngine::Component* collider, TrelmEngine::Object* material);
    // The object's first 3-D collider of any kind, or null.
    TrelmEngine::Component* (*firstCollider)(TrelmEngine::GameObject* object);
    // The mesh collider's shared mesh (its convex flag kept).
    void (*setSharedMesh)(TrelmEngine::Component* meshCollider, TrelmEngine::Mesh* mesh);
};

// The caller keeps the calls alive while set; null uninstalls them.
void SetSpriteColliderCalls(const SpriteColliderCalls* calls);

// The seam's calls with the not-installed answers.
namespace SolidColliders
{
TrelmEngine::Component* GetBox(TrelmEngine::GameObject* object);
TrelmEngine::Component* AddBox(TrelmEngine::GameObject* object);
TrelmEngine::Component* GetMesh(TrelmEngine::GameObject* object);
TrelmEngine::Component* AddMesh(TrelmEngine::GameObject* object);
bool HasAny(TrelmEngine::GameObject* object);
void SetBox(TrelmEngine::Component* box, const TrelmEngine::Vector3& centre, const TrelmEngine::Vector3& size);
void SetMeshShape(TrelmEngine::Component* meshCollider, TrelmEngine::Mesh* mesh, bool convex);
TrelmEngine::Component* GetRigidbody(TrelmEngine::GameObject* object);
void SetCentreOfMass(TrelmEngine::Component* body, const TrelmEngine::Vector3& centre);
// False, the outputs untouched, when the calls are not installed.
bool GetBoxShape(TrelmEngine::Component* box, TrelmEngine::Vector3& centre, TrelmEngine::Vector3& size);
void SetMaterial(TrelmEngine::Component* collider, TrelmEngine::Object* material);
TrelmEngine::Component* FirstCollider(TrelmEngine::GameObject* object);
void SetSharedMesh(TrelmEngine::Component* meshCollider, TrelmEngine::Mesh* mesh);
} // namespace SolidColliders
} // namespace Pennaro
