/*
 * Ties a UI camera's place in the UI manager's list to its enabled state, after checking that the
 * engine camera beside it suits the chosen ray cast kind. Enabling either registers the component
 * or logs an error and switches it off again. The layers it offers for casts are computed on
 * request, so a change to the host's culling mask takes effect at once.
 */
#include "Scripts/Kits/Pennaro/ui/pnroUICamera.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIManager.h"

namespace Pennaro
{
void pnroUICamera::Ctor()
{
    // All 32 bits set: until SetRayCastLayers is called, the culling mask alone decides.
    rayCastLayers = -1;
}

int32_t pnroUICamera::FilteredLayers()
{
    TE::Camera* host = HostCamera();
    return IsLive(host) ? rayCastLayers & host->GetCullingMask() : 0;
}

TE::Camera* pnroUICamera::HostCamera()
{
    return GetComponent<TE::Camera>();
}

void pnroUICamera::OnEnable()
{
    TE::Camera* host = HostCamera();
    if (!IsLive(host))
    {
        LogError("pnroUICamera " + Utf8(GetName()) + ": the object has no camera component");
        SetEnabled(false);
        return;
    }
    // An orthographic camera passes with either kind, a perspective one only with rays;
    // perspective with PhysicsPoint2D is the one pair that falls through to the error.
    if (host->GetOrthographic() || rayCastKind != pnroRayCastKind::PhysicsPoint2D)
    {
        pnroUIManager::AddUICamera(this);
        return;
    }
    LogError("pnroUICamera " + Utf8(GetName()) + ": 2-D point tests need an orthographic camera");
    SetEnabled(false);
}

void pnroUICamera::OnDisable()
{
    pnroUIManager::RemoveUICamera(this);
}

void RegisterUICamera(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroUICamera;
    constexpr uint16_t kMessage = MethodAttributes::Private;
    ClassBuilder<pnroRayCastKind>(game, "", "pnroRayCastKind");
    ClassBuilder<Self>(game, "", "pnroUICamera")
        .Field("rayCastLayers", &Self::rayCastLayers)
        .Field("rayCastKind", &Self::rayCastKind)
        .Constructor<&Self::Ctor>()
        .Method("OnEnable", &Self::OnEnable, kMessage)
        .Method("OnDisable", &Self::OnDisable, kMessage)
        .Method("get_RayCastKind", &Self::RayCastKind, RH::kAccessor)
        .Method("SetRayCastLayers", &Self::SetRayCastLayers)
        .Method("get_FilteredLayers", &Self::FilteredLayers, RH::kAccessor)
        .Method("get_HostCamera", &Self::HostCamera, RH::kAccessor);
}
} // namespace Pennaro
