/*
 * Forwards the script random API to the engine through three internal call sites, each bound by
 * its script signature. No bounds are checked and no number is computed on this side.
 */
#include "Scripts/Engine/Core/Random.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
namespace
{
Tarnix::InternalCallSite<float(float, float)> s_Range("TrelmEngine.Random::Range(System.Single,System.Single)");
Tarnix::InternalCallSite<int32_t(int32_t, int32_t)> s_RandomRangeInt("TrelmEngine.Random::RandomRangeInt(System.Int32,System.Int32)");
Tarnix::InternalCallSite<float()> s_GetValue("TrelmEngine.Random::get_value()");
} // namespace

float Random::Range(float min, float max) { return s_Range(min, max); }
// Goes through RandomRangeInt instead of having a call site of its own, so both integer entries
// give the same results for the same bounds.
int32_t Random::Range(int32_t min, int32_t max) { return RandomRangeInt(min, max); }
int32_t Random::RandomRangeInt(int32_t min, int32_t max) { return s_RandomRangeInt(min, max); }
float Random::GetValue() { return s_GetValue(); }

void RegisterRandom(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // Range is registered twice, and the function type given to Static picks the overload; a bare
    // &Random::Range would be ambiguous.
    ClassBuilder<Random>(coreModule, "TrelmEngine", "Random", kStaticClass)
        .Method("Range", Static<float(float, float)>(&Random::Range))
        .Method("Range", Static<int32_t(int32_t, int32_t)>(&Random::Range))
        .Method("RandomRangeInt", &Random::RandomRangeInt, kInternal)
        .Method("get_value", &Random::GetValue);
}
} // namespace TrelmEngine
