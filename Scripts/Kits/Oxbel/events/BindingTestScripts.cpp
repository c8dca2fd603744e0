#include "Scripts/Kits/Oxbel/events/BindingTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

namespace OxbelTest
{
Tarnix::String* BindingProbe::GetDoomed()
{
    Tarnix::String* value = words;
    if (Oxbel::IsLive(victim))
        TrelmEngine::Object::DestroyImmediate(victim);
    return value;
}

void BindingProbe::SetDoomed(Tarnix::String* value)
{
    Tarnix::Collector::StoreReference(&words, value);
}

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
        .Field("victim", &Self::victim)
        .Method("get_count", &Self::GetCount, RH::kAccessor)
        .Method("set_count", &Self::SetCount, RH::kAccessor)
        .Method("get_doomed", &Self::GetDoomed, RH::kAccessor)
        .Method("set_doomed", &Self::SetDoomed, RH::kAccessor);
}
} // namespace OxbelTest
