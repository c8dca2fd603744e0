#include "Scripts/Kits/Oxbel/events/BindingTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace OxbelTest
{
void RegisterBindingTestScripts(Tarnix::Image* game)
{
    namespace RH = TrelmEngine::RegistrationHelpers;
    using Self = BindingProbe;
    Tarnix::ClassBuilder<Self>(game, "OxbelTests", "BindingProbe")
        .Field("number", &Self::number)
        .Field("single", &Self::single)
        .Field("wide", &Self::wide)
        .Field("words", &Self::words)
        .Field("flag", &Self::flag)
        .Field("count", &Self::count, Tarnix::FieldAttributes::Private)
        .Method("get_count", &Self::GetCount, RH::kAccessor)
        .Method("set_count", &Self::SetCount, RH::kAccessor);
}
} // namespace OxbelTest
