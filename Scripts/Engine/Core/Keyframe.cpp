/*
 * Registers Keyframe with the script runtime as a value type: its private fields, two constructors
 * and the property accessors. The behaviour itself is inline in the header.
 */
#include "Scripts/Engine/Core/Keyframe.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
void RegisterKeyframe(Tarnix::Image* coreModule)
{
    using namespace RegistrationHelpers;
    using Tarnix::FieldAttributes::Private;
    // The fields follow the struct's order, whose size and offsets the header asserts. Ctor is
    // overloaded, so Member picks the two-float or four-float form by signature; both overwrite
    // the whole struct, weights included. The weights and the weighted mode are registered as
    // fields without accessors.
    Tarnix::ClassBuilder<Keyframe>(coreModule, "TrelmEngine", "Keyframe", kValueType)
        .Field("m_Time", &Keyframe::m_Time, Private)
        .Field("m_Value", &Keyframe::m_Value, Private)
        .Field("m_InTangent", &Keyframe::m_InTangent, Private)
        .Field("m_OutTangent", &Keyframe::m_OutTangent, Private)
        .Field("m_WeightedMode", &Keyframe::m_WeightedMode, Private)
        .Field("m_InWeight", &Keyframe::m_InWeight, Private)
        .Field("m_OutWeight", &Keyframe::m_OutWeight, Private)
        .Method(".ctor", Member<Keyframe, void(float, float)>(&Keyframe::Ctor), kConstructor)
        .Method(".ctor", Member<Keyframe, void(float, float, float, float)>(&Keyframe::Ctor), kConstructor)
        .Method("get_time", &Keyframe::GetTime)
        .Method("get_value", &Keyframe::GetValue)
        .Method("get_inTangent", &Keyframe::GetInTangent)
        .Method("set_inTangent", &Keyframe::SetInTangent)
        .Method("get_outTangent", &Keyframe::GetOutTangent)
        .Method("set_outTangent", &Keyframe::SetOutTangent)
        .Method("get_tangentMode", &Keyframe::GetTangentMode)
        .Method("set_tangentMode", &Keyframe::SetTangentMode);
}
} // namespace TrelmEngine
