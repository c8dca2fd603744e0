/*
 * Passes a stored bit mask on to the camera of the same object once, in Awake, and does nothing
 * when there is no camera.
 */
#include "Scripts/Game/DepthTextureRequest.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Game/GameNames.h"

namespace Game
{
namespace TE = TrelmEngine;

void DepthTextureRequest::Awake()
{
    TE::Camera* camera = GetComponent<TE::Camera>();
    if (TE::Object::op_Equality(camera, nullptr))
        return;
    // The number is cast unchecked, and bits may be combined: mode 5 (1 + 4) asks for depth and
    // motion vectors.
    camera->SetDepthTextureMode(TE::DepthTextureMode(mode));
}

void RegisterDepthTextureRequest(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<DepthTextureRequest>(game, GameNames::kNamespace, GameNames::kDepthTextureRequestClass)
        .Field("mode", &DepthTextureRequest::mode)
        .Method("Awake", &DepthTextureRequest::Awake);
}
} // namespace Game
