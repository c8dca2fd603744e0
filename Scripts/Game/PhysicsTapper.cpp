/*
 * Turns new touches into ray casts from the camera on the same object, then tints and reports the
 * closest thing hit. Start sets the camera's event mask, and Update reads the mask back from the
 * camera for each cast, so a mask changed there later also applies here.
 */
#include "Scripts/Game/PhysicsTapper.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Engine/Physics/Physics.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSprite.h"

#include <cstdio>

namespace Game
{
namespace TE = TrelmEngine;

namespace
{
// Bounds the hits one ray can return; the nearest is chosen among those.
constexpr int32_t kMaxHits = 50;
}

void PhysicsTapper::Start()
{
    if (TE::Camera* camera = GetComponent<TE::Camera>(); TE::Object::op_Implicit(camera))
        camera->SetEventMask(eventMask);
}

void PhysicsTapper::Update()
{
    TE::Camera* camera = GetComponent<TE::Camera>();
    if (!TE::Object::op_Implicit(camera))
        return;
    // Shared by all touches of this update. Entries past a cast's count may be left from an
    // earlier touch, so the search stops at count.
    auto* hits = Tarnix::ArrayOf<TE::RaycastHit>::New(kMaxHits);
    const int32_t touches = TE::Input::GetTouchCount();
    for (int32_t i = 0; i < touches; ++i)
    {
        TE::Touch touch = TE::Input::GetTouch(i);
        // A finger that stays down or moves is passed over, so one press gives at most one tap.
        if (touch.GetStage() != TE::TouchPhase::Began)
            continue;
        const TE::Vector2 point = touch.GetPoint();
        const TE::Ray ray = camera->ScreenPointToRay(TE::Vector3{point.x, point.y, 0.0f});
        const int32_t count =
            TE::Physics::RaycastNonAlloc(ray, hits, TE::PhysicsScene::kInfinity, camera->GetEventMask(), TE::QueryTriggerInteraction::Collide);
        // The hits are not taken to be sorted, so all are compared. The strict test keeps the
        // first of equals: distances 7, 3, 3 pick the second entry. No hits leave this null.
        const TE::RaycastHit* nearest = nullptr;
        for (int32_t h = 0; h < count; ++h)
            if (nearest == nullptr || hits->Data()[h].m_Distance < nearest->m_Distance)
                nearest = &hits->Data()[h];
        TE::Collider* collider = nearest != nullptr ? nearest->GetCollider() : nullptr;
        if (!TE::Object::op_Implicit(collider))
            continue;
        // Fetched before the tint, so that it can be tested for life afterwards without going
        // through the collider.
        TE::GameObject* object = collider->GetGameObject();
        if (auto* sprite = object->GetComponent<Pennaro::pnroSprite>(); TE::Object::op_Implicit(sprite))
            sprite->set_color(tint);
        // The tint's setter calls out: the collider's object may be gone.
        if (!TE::Object::op_Implicit(object))
            continue;
        // nearest points into the shared buffer, so the point must be read before the next touch
        // casts its ray.
        const TE::Vector3 at = nearest->m_Point;
        std::printf("tap: %s at (%g, %g, %g)\n", Tarnix::Utf8Of(object->GetName()).c_str(), double(at.x), double(at.y), double(at.z));
        std::fflush(stdout);
    }
}

void RegisterPhysicsTapper(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<PhysicsTapper>(game, GameNames::kNamespace, GameNames::kPhysicsTapperClass)
        .Field("eventMask", &PhysicsTapper::eventMask)
        .Field("tint", &PhysicsTapper::tint)
        .Method("Start", &PhysicsTapper::Start, Tarnix::MethodAttributes::Private)
        .Method("Update", &PhysicsTapper::Update, Tarnix::MethodAttributes::Private);
}
} // namespace Game
