/*
 * Orders two target records by distance to a reference transform, distance to their destination,
 * or priority. Compare picks the measure from the style, reads it from each record's targetable
 * and passes both values to CompareTotal. Descending styles swap the arguments instead of negating
 * the result. Measures are read anew in each call, so they should not change during a sort.
 */
#include "Scripts/Kits/Targeting/TargetComparer.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Targeting/Targetable.h"
#include "Scripts/Kits/Targeting/TargetingTexts.h"

#include <cmath>
#include <string>

namespace Targeting
{
namespace TE = TrelmEngine;

namespace
{
Targetable* TargetableOf(const Target& record)
{
    // A record can be valid and still lack a targetable, since IsValid looks only at the game
    // object.
    if (!IsLive(record.targetable))
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "the target record has no targetable");
    return record.targetable;
}
} // namespace

TargetComparer* TargetComparer::New(int32_t style, TE::Transform* reference)
{
    auto* comparer = static_cast<TargetComparer*>(StaticClass()->NewObject());
    comparer->Ctor(style, reference);
    return comparer;
}

void TargetComparer::Ctor(int32_t style, TE::Transform* reference)
{
    Tarnix::Collector::StoreReference(&m_Reference, reference);
    m_Style = style;
}

// Gives floats a total order, with NaN below every number and equal to itself, so a sort gets
// consistent answers.
int32_t TargetComparer::CompareTotal(float a, float b)
{
    if (a < b)
        return -1;
    if (a > b)
        return 1;
    if (a == b)
        return 0;
    // Reached only when at least one value is NaN: (NaN, 3) gives -1, and (3, NaN) falls through
    // to 1.
    if (std::isnan(a))
        return std::isnan(b) ? 0 : -1;
    return 1;
}

int32_t TargetComparer::Compare(Target a, Target b)
{
    switch (static_cast<SortingStyle>(m_Style))
    {
    case SortingStyle::None:
        // Raises instead of reporting equality, so callers must skip sorting for this style.
        Tarnix::RaiseNew(Tarnix::NotImplementedException::StaticClass(), kStyleNoneMessage);
    case SortingStyle::Nearest:
    case SortingStyle::Farthest:
    {
        // The reference is read afresh for each record.
        const float first = TargetableOf(a)->GetSqrDistToPos(m_Reference->GetPosition());
        const float second = TargetableOf(b)->GetSqrDistToPos(m_Reference->GetPosition());
        // For squared distances 4 and 9, Nearest gives -1 and Farthest 1.
        return m_Style == static_cast<int32_t>(SortingStyle::Nearest) ? CompareTotal(first, second) : CompareTotal(second, first);
    }
    case SortingStyle::NearestToDestination:
        return CompareTotal(TargetableOf(a)->GetSqrDistToDestination(), TargetableOf(b)->GetSqrDistToDestination());
    case SortingStyle::FarthestToDestination:
        return CompareTotal(TargetableOf(b)->GetSqrDistToDestination(), TargetableOf(a)->GetSqrDistToDestination());
    case SortingStyle::HighestPriority:
        return CompareTotal(TargetableOf(b)->GetPriority(), TargetableOf(a)->GetPriority());
    case SortingStyle::LowestPriority:
        return CompareTotal(TargetableOf(a)->GetPriority(), TargetableOf(b)->GetPriority());
    }
    // The constructor stores any integer as the style, so an unknown one surfaces only here, with
    // its number ending the message.
    Tarnix::RaiseNew(Tarnix::NotImplementedException::StaticClass(), (kUnknownStylePrefix + std::to_string(m_Style)).c_str());
}

void RegisterTargetComparer(Tarnix::Image* game)
{
    using namespace Tarnix;
    ClassBuilder<SortingStyle>(game, "", "SortingStyle");
    ClassBuilder<TargetComparer>(game, "", "TargetComparer")
        .Field("reference", &TargetComparer::m_Reference, FieldAttributes::Private)
        .Field("style", &TargetComparer::m_Style, FieldAttributes::Private)
        .Method(".ctor", &TargetComparer::Ctor, TE::RegistrationHelpers::kConstructor)
        .Method("Compare", &TargetComparer::Compare);
}
} // namespace Targeting
