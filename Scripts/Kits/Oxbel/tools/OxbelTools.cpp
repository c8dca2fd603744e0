#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"

#include <new>

namespace Oxbel
{
namespace TE = TrelmEngine;

void OxbelTools::Cctor()
{
    FillKeys();
    auto* points = Tarnix::ArrayOf<TE::Vector3>::New(4);
    if (!points)
        throw std::bad_alloc();
    Tarnix::Collector::StoreReference(&sharedPoints, points);
}

void RegisterOxbelTools(Tarnix::Image* game)
{
    using Self = OxbelTools;
    using Points = Tarnix::ArrayOf<TE::Vector3>*;
    namespace RH = TE::RegistrationHelpers;
    Tarnix::ClassBuilder<Self>(game, "", "OxbelTools", RH::kStaticClass)
        .StaticField("keys", &Self::keys)
        .StaticField("sharedPoints", &Self::sharedPoints, RH::kPrivateStatic)
        .TypeInitializer<&Self::Cctor>()
        .Method("GetKeyCaption", &Self::GetKeyCaption)
        .Method("KeyCodeFromCaption", &Self::KeyCodeFromCaption)
        .Method("get_screenSize", &Self::GetScreenSize, RH::kAccessor)
        .Method("GetSides", RH::Static<Points(TE::Camera*)>(&Self::GetSides))
        .Method("GetSides", RH::Static<Points(TE::Camera*, float)>(&Self::GetSides))
        .Method("GetSides", RH::Static<Points(TE::Camera*, TE::Transform*)>(&Self::GetSides))
        .Method("GetSides", RH::Static<Points(TE::Camera*, float, TE::Transform*)>(&Self::GetSides))
        .Method("GetWorldCorners", RH::Static<Points(TE::Camera*)>(&Self::GetWorldCorners))
        .Method("GetWorldCorners", RH::Static<Points(TE::Camera*, float)>(&Self::GetWorldCorners))
        .Method("GetWorldCorners", RH::Static<Points(TE::Camera*, TE::Transform*)>(&Self::GetWorldCorners))
        .Method("GetWorldCorners", RH::Static<Points(TE::Camera*, float, TE::Transform*)>(&Self::GetWorldCorners))
        .Method("RoundVector", &Self::RoundVector);
}
} // namespace Oxbel
