/*
 * Forwards collider requests to an installable table of functions, so sprite code needs no direct
 * link to 3-D physics. SetSpriteColliderCalls stores the table in one global pointer, and each
 * SolidColliders function tests it on every call. Without a table, queries answer null or false
 * and setters do nothing.
 */
#include "Scripts/Kits/Pennaro/sprites/SpriteColliderCalls.h"

namespace Pennaro
{
namespace SpriteColliderParts
{
// Not owned, and unguarded against use from several threads.
const SpriteColliderCalls* g_Calls = nullptr;
}

// Keeps the pointer, not a copy, so a change of table takes effect at the next call.
void SetSpriteColliderCalls(const SpriteColliderCalls* calls)
{
    SpriteColliderParts::g_Calls = calls;
}

namespace SolidColliders
{
using SpriteColliderParts::g_Calls;

TrelmEngine::Component* GetBox(TrelmEngine::GameObject* object) { return g_Calls != nullptr ? g_Calls->getBox(object) : nullptr; }
// Null here means that nothing was added, so callers must test the result even after asking for a
// new box.
TrelmEngine::Component* AddBox(TrelmEngine::GameObject* object) { return g_Calls != nullptr ? g_Calls->addBox(object) : nullptr; }
TrelmEngine::Component* GetMesh(TrelmEngine::GameObject* object) { return g_Calls != nullptr ? g_Calls->getMesh(object) : nullptr; }
TrelmEngine::Component* AddMesh(TrelmEngine::GameObject* object) { return g_Calls != nullptr ? g_Calls->addMesh(object) : nullptr; }
bool HasAny(TrelmEngine::GameObject* object) { return g_Calls != nullptr && g_Calls->hasAnyCollider(object); }

void SetBox(TrelmEngine::Component* box, const TrelmEngine::Vector3& centre, const TrelmEngine::Vector3& size)
{
    if (g_Calls != nullptr)
        g_Calls->setBox(box, centre, size);
}

void SetMeshShape(TrelmEngine::Component* meshCollider, TrelmEngine::Mesh* mesh, bool convex)
{
    if (g_Calls != nullptr)
        g_Calls->setMeshShape(meshCollider, mesh, convex);
}

TrelmEngine::Component* GetRigidbody(TrelmEngine::GameObject* object) { return g_Calls != nullptr ? g_Calls->getRigidbody(object) : nullptr; }

void SetCentreOfMass(TrelmEngine::Component* body, const TrelmEngine::Vector3& centre)
{
    if (g_Calls != nullptr)
        g_Calls->setCentreOfMass(body, centre);
}

// The result tells only whether a table is installed; the box itself is not checked, so callers
// must pass a live one.
bool GetBoxShape(TrelmEngine::Component* box, TrelmEngine::Vector3& centre, TrelmEngine::Vector3& size)
{
    if (g_Calls == nullptr)
        return false;
    g_Calls->getBoxShape(box, centre, size);
    return true;
}

void SetMaterial(TrelmEngine::Component* collider, TrelmEngine::Object* material)
{
    // This entry may be null by itself, hence the second test. The other entries are called
    // without one, so a table must fill them.
    if (g_Calls != nullptr && g_Calls->setMaterial != nullptr)
        g_Calls->setMaterial(collider, material);
}

TrelmEngine::Component* FirstCollider(TrelmEngine::GameObject* object) { return g_Calls != nullptr ? g_Calls->firstCollider(object) : nullptr; }

void SetSharedMesh(TrelmEngine::Component* meshCollider, TrelmEngine::Mesh* mesh)
{
    if (g_Calls != nullptr)
        g_Calls->setSharedMesh(meshCollider, mesh);
}
} // namespace SolidColliders
} // namespace Pennaro
