/*
 * Converts hit effects between two forms: HitEffectSetting objects, which hold name, value and
 * duration, and HitEffect values, which add a start time. Read turns settings into a new list of
 * values, CopyWithStartTime stamps such a list with the current time, and GetTimeLeft counts down
 * from that stamp. Write goes the other way and drops the start time. The list functions raise a
 * NullReferenceException on a null list.
 */
#include "Scripts/Kits/Targeting/HitEffect.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Kits/Targeting/TargetingTexts.h"

#include <algorithm>

namespace Targeting
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
// Hands the pointer back, so the check can sit inside an expression, as in Read.
template<class L>
L* Required(L* list)
{
    if (list == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object.");
    return list;
}
} // namespace

// --- HitEffect ---------------------------------------------------------------------------------

float HitEffect::GetTimeLeft() const
{
    // With start 10 and duration 3 this gives 1 at time 12, and at time 14 the clamp turns -1 into
    // 0. An effect with start time 0 is measured from time 0, so the same duration has already run
    // out at time 12.
    return std::max(startTime + duration - TE::Time::GetTime(), 0.0f);
}

Tarnix::String* HitEffect::ToString() const
{
    return Text(Utf8(name) + ": value " + FloatText(value) + ", duration " + FloatText(duration) + ", start " + FloatText(startTime) +
                ", left " + FloatText(GetTimeLeft()));
}

// --- HitEffectSetting --------------------------------------------------------------------------

void HitEffectSetting::Ctor()
{
    Collector::StoreReference(&m_Name, Text(kDefaultHitEffectName));
}

// Sets all three fields, so the default name from Ctor is not needed on this path. The effect's
// startTime has no place in a setting and is left behind.
void HitEffectSetting::CtorFrom(HitEffect effect)
{
    Collector::StoreReference(&m_Name, effect.name);
    m_Value = effect.value;
    m_Duration = effect.duration;
}

HitEffectSetting* HitEffectSetting::New(HitEffect effect)
{
    auto* setting = static_cast<HitEffectSetting*>(StaticClass()->NewObject());
    setting->CtorFrom(effect);
    return setting;
}

HitEffect HitEffectSetting::ToHitEffect()
{
    // Start time 0 means not stamped yet; CopyWithStartTime fills it in.
    return HitEffect{m_Name, m_Value, m_Duration, 0.0f};
}

// --- HitEffectLists ----------------------------------------------------------------------------

HitEffectList* HitEffectLists::New()
{
    return HitEffectList::New();
}

// The entries are values, so changing a field in the copy does not reach the source list.
HitEffectList* HitEffectLists::Copy(HitEffectList* effects)
{
    Required(effects);
    HitEffectList* copy = HitEffectList::New(effects->Count());
    for (int32_t i = 0; i < effects->Count(); ++i)
        copy->Add((*effects)[i]);
    return copy;
}

HitEffectList* HitEffectLists::CopyWithStartTime(HitEffectList* effects)
{
    HitEffectList* copy = Copy(effects);
    // Read once, so all effects in the list start at the same moment. The stamps go into the copy
    // and the caller's list keeps its old start times.
    const float now = TE::Time::GetTime();
    for (int32_t i = 0; i < copy->Count(); ++i)
        (*copy)[i].startTime = now;
    return copy;
}

Tarnix::String* HitEffectLists::ToString(HitEffectList* effects)
{
    Required(effects);
    std::string joined;
    for (int32_t i = 0; i < effects->Count(); ++i)
        joined += (i == 0 ? "" : kListSeparator) + Utf8((*effects)[i].ToString());
    return Text(joined);
}

// Builds a new list on each call: editing the result does not change the settings, which takes a
// call to Write. A null entry raises, just as a null list does.
HitEffectList* HitEffectLists::Read(HitEffectSettings* settings)
{
    Required(settings);
    HitEffectList* effects = HitEffectList::New(settings->Count());
    for (int32_t i = 0; i < settings->Count(); ++i)
    {
        HitEffectSetting* setting = (*settings)[i];
        effects->Add(Required(setting)->ToHitEffect());
    }
    return effects;
}

void HitEffectLists::Write(HitEffectSettings* settings, HitEffectList* effects)
{
    // Both checks come before Clear, so a null effects list raises while the settings still hold
    // their old entries.
    Required(settings);
    Required(effects);
    // Read first: the list written may be the one being filled from.
    HitEffectList* source = Copy(effects);
    settings->Clear();
    // Creates a new setting for each effect instead of reusing the old objects. An effect with
    // value 3, duration 1 and start 7 written here comes back from Read with start 0.
    for (int32_t i = 0; i < source->Count(); ++i)
        settings->Add(HitEffectSetting::New((*source)[i]));
}

void RegisterHitEffect(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    ClassBuilder<HitEffect>(game, "", "HitEffect", RH::kValueType)
        .Field("name", &HitEffect::name)
        .Field("value", &HitEffect::value)
        .Field("duration", &HitEffect::duration)
        .Field("startTime", &HitEffect::startTime)
        .Method(".ctor", &HitEffect::Ctor, RH::kConstructor)
        .Method("get_TimeLeft", &HitEffect::GetTimeLeft, RH::kAccessor)
        .Method("ToString", &HitEffect::ToString, RH::kOverride);
    ClassBuilder<HitEffectSetting>(game, "", "HitEffectSetting", TypeAttributes::Public | TypeAttributes::Serializable)
        .Field("name", &HitEffectSetting::m_Name)
        .Field("value", &HitEffectSetting::m_Value)
        .Field("duration", &HitEffectSetting::m_Duration)
        .Constructor<&HitEffectSetting::Ctor>()
        .Method(".ctor", &HitEffectSetting::CtorFrom, RH::kConstructor)
        .Method("ToHitEffect", &HitEffectSetting::ToHitEffect);
    // The registered name is HitEffectList, without the final s of the C++ class.
    ClassBuilder<HitEffectLists>(game, "", "HitEffectList", RH::kStaticClass)
        .Method("New", &HitEffectLists::New)
        .Method("Copy", &HitEffectLists::Copy)
        .Method("CopyWithStartTime", &HitEffectLists::CopyWithStartTime)
        .Method("ToString", &HitEffectLists::ToString)
        .Method("Read", &HitEffectLists::Read)
        .Method("Write", &HitEffectLists::Write);
}
} // namespace Targeting
