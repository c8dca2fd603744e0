/*
 * Decides which connections watch a networked object by how near their players are, and shows or
 * hides the object on a host. While the server is active, Update asks the object's identity to
 * refresh its watchers once the interval has passed. CollectWatchers answers for the whole object
 * by gathering connections from a physics overlap, while AcceptsWatcher answers for a single
 * connection by measuring a distance. Both test hideFromAll first, so that flag overrides the
 * range. OnHostVisibility switches renderers and leaves the watcher lists alone.
 */
#include "Scripts/Engine/Networking/Components/NetworkProximityChecker.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics/Physics.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"
#include "Scripts/Engine/Physics2D/Physics2D.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Transport/NetClock.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <cmath>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
// Every layer.
constexpr int32_t kAllLayers = -1;

// The connection to the client that owns the object: its player's, or its authority owner.
PeerConnection* OwnerOf(NetworkIdentity* identity)
{
    // Callers pass the result of GetComponent unchecked, so an object without an identity ends
    // here as a null connection, which AddOnce then ignores.
    if (!Object::op_Implicit(identity))
        return nullptr;
    return identity->playerLink != nullptr ? identity->playerLink : identity->authorityOwner;
}

void AddOnce(Tarnix::List<PeerConnection*>* watchers, PeerConnection* connection)
{
    // A player with several colliders appears several times in one overlap, so the list is
    // searched before adding.
    if (connection != nullptr && !watchers->Contains(connection))
        watchers->Add(connection);
}

float Distance(Vector3 a, Vector3 b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}
} // namespace

void NetworkProximityChecker::Ctor()
{
    visibilityRange = 10;
    visibilityUpdateInterval = 1.0f;
    proximityMethod = ProximityMethod::Physics3D;
}

void NetworkProximityChecker::Update()
{
    if (!ServerHub::IsActive())
        return;
    const float now = NetClock::GameTime();
    // The comparison is strict and the stamp is the current time, so a late frame does not cause
    // catch-up rebuilds. With an interval of 1 and a last update at 2.0, 2.6 gives 0.6 and waits,
    // while 3.2 gives 1.2 and refreshes.
    if (visibilityUpdateInterval < now - lastVisibilityUpdate)
    {
        if (NetworkIdentity* identity = GetIdentity())
            identity->RefreshWatchers(false);
        lastVisibilityUpdate = now;
    }
}

bool NetworkProximityChecker::AcceptsWatcher(PeerConnection* connection)
{
    if (hideFromAll)
        return false;
    for (const PlayerSlot& slot : *connection->playerSlots)
    {
        // A slot whose player object is destroyed is passed over. The first live one decides the
        // answer, so later slots are not looked at even when it is out of range.
        if (!Object::op_Implicit(slot.gameObject))
            continue;
        return Distance(slot.gameObject->GetTransform()->GetPosition(), GetTransform()->GetPosition()) < static_cast<float>(visibilityRange);
    }
    return false;
}

bool NetworkProximityChecker::CollectWatchers(Tarnix::List<PeerConnection*>* watchers, bool /*initial*/)
{
    if (hideFromAll)
    {
        // The owner goes in even though AcceptsWatcher refuses it under the same flag. An object
        // without an owner leaves the list as it was, and the result is still true.
        AddOnce(watchers, OwnerOf(GetIdentity()));
        return true;
    }
    const Vector3 position = GetTransform()->GetPosition();
    const float range = static_cast<float>(visibilityRange);
    if (proximityMethod == ProximityMethod::Physics3D)
    {
        // The overlap counts colliders that reach into the sphere, not centres as AcceptsWatcher
        // does. With a range of 10, a collider of radius 1 centred 10.5 away is found here, though
        // its player's position is too far for AcceptsWatcher.
        Tarnix::ArrayOf<Collider*>* hits = Physics::OverlapSphere(position, range, kAllLayers, QueryTriggerInteraction::UseGlobal);
        if (hits != nullptr)
            for (Collider* hit : *hits)
                AddOnce(watchers, OwnerOf(hit->GetGameObject()->GetComponent<NetworkIdentity>()));
        return true;
    }
    if (proximityMethod == ProximityMethod::Physics2D)
    {
        // The circle lies in the x-y plane, so the object's z has no influence on who is found.
        Tarnix::ArrayOf<Collider2D*>* hits = Physics2D::OverlapCircleAll(Vector2{position.x, position.y}, range);
        if (hits != nullptr)
            for (Collider2D* hit : *hits)
                AddOnce(watchers, OwnerOf(hit->GetGameObject()->GetComponent<NetworkIdentity>()));
        return true;
    }
    // A method value outside the two known ones adds nobody and returns false, which tells the
    // caller that no answer was given.
    return false;
}

void NetworkProximityChecker::OnHostVisibility(bool visible)
{
    SetRenderersVisible(GetGameObject(), visible);
}

void NetworkProximityChecker::SetRenderersVisible(GameObject* object, bool visible)
{
    // GetComponents covers this object's own renderers, and the recursion below reaches the
    // descendants. The enabled flag is overwritten without remembering its earlier value.
    if (Tarnix::ArrayOf<Renderer*>* renderers = object->GetComponents<Renderer>())
        for (Renderer* renderer : *renderers)
            renderer->SetEnabled(visible);
    Transform* transform = object->GetTransform();
    const int32_t children = transform->GetChildCount();
    for (int32_t i = 0; i < children; ++i)
        SetRenderersVisible(transform->GetChild(i)->GetGameObject(), visible);
}

void RegisterNetworkProximityChecker(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef NetworkProximityChecker S;
    // The enum is registered before the class because the proximityMethod field is of that type.
    ClassBuilder<ProximityMethod>(image, WireObjects::kNamespace, "ProximityMethod").ClassAttribute(WireObjects::Deprecated{});
    ClassBuilder<S>(image, WireObjects::kNamespace, "NetworkProximityChecker")
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("visibilityRange", &S::visibilityRange)
        .Field("visibilityUpdateInterval", &S::visibilityUpdateInterval)
        .Field("proximityMethod", &S::proximityMethod)
        .Field("hideFromAll", &S::hideFromAll)
        .Field("lastVisibilityUpdate", &S::lastVisibilityUpdate, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Constructor<&S::Ctor>()
        .Method("Update", &S::Update, MethodAttributes::Private)
        .Method("AcceptsWatcher", &S::AcceptsWatcher, kOverride)
        .Method("CollectWatchers", &S::CollectWatchers, kOverride)
        .Method("OnHostVisibility", &S::OnHostVisibility, kOverride)
        .Method("SetRenderersVisible", &S::SetRenderersVisible);
}
} // namespace Networking
} // namespace TrelmEngine
