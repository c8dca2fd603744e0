/*
 * Changes one light in one chosen frame and prints the value read back from it, so the line shows
 * what the light holds afterwards rather than what was asked of it.
 */
#include "Scripts/Game/LightDimmer.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Light.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Game/GameNames.h"

#include <cstdio>
#include <string>

namespace Game
{
namespace TE = TrelmEngine;

void LightDimmer::Update()
{
    // An exact match: if this behaviour gets no Update in that frame, the light is never changed
    // and nothing is printed.
    if (TE::Time::GetFrameCount() != frame)
        return;
    // Held in a local, so the setter, the second check and the read-back concern the same light
    // even if a listener assigns another target.
    TE::Light* light = target;
    if (TE::Object::op_Equality(light, nullptr))
    {
        std::printf("lit: frame %d no light\n", int(frame));
        std::fflush(stdout);
        return;
    }
    if (switchOff)
        light->SetEnabled(false);
    else
        light->SetIntensity(0.0f);
    // The light's listeners ran: it may be gone.
    if (TE::Object::op_Equality(light, nullptr))
    {
        std::printf("lit: frame %d no light\n", int(frame));
        std::fflush(stdout);
        return;
    }
    const std::string name = Tarnix::Utf8Of(light->GetName());
    if (switchOff)
        std::printf("lit: frame %d %s enabled %d\n", int(frame), name.c_str(), light->GetEnabled() ? 1 : 0);
    else
        std::printf("lit: frame %d %s intensity %.9g\n", int(frame), name.c_str(), double(light->GetIntensity()));
    std::fflush(stdout);
}

void RegisterLightDimmer(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<LightDimmer>(game, GameNames::kNamespace, GameNames::kLightDimmerClass)
        .Field("target", &LightDimmer::target)
        .Field("frame", &LightDimmer::frame)
        .Field("switchOff", &LightDimmer::switchOff)
        .Method("Update", &LightDimmer::Update);
}
} // namespace Game
