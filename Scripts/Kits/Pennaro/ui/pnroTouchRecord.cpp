/*
 * Builds touch records from engine touches and formats them as text for diagnostics. Registration
 * exposes the record to scripts as a value type, with ToString as an override.
 */
#include "Scripts/Kits/Pennaro/ui/pnroTouchRecord.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"

#include <cstdio>
#include <string>

namespace Pennaro
{
namespace TouchRecordText
{
const char* PhaseName(TE::TouchPhase phase)
{
    switch (phase)
    {
        case TE::TouchPhase::Began: return "Began";
        case TE::TouchPhase::Moved: return "Moved";
        case TE::TouchPhase::Stationary: return "Stationary";
        case TE::TouchPhase::Ended: return "Ended";
        case TE::TouchPhase::Canceled: return "Canceled";
    }
    // A value outside the enum gives null, which ToString turns into the plain number.
    return nullptr;
}
} // namespace TouchRecordText

pnroTouchRecord pnroTouchRecord::FromTouch(TE::Touch touch)
{
    // Value initialization zeroes the offset and frame seconds, which an engine touch does not
    // fill.
    pnroTouchRecord record{};
    record.stage = touch.m_Phase;
    record.pointerId = touch.m_FingerId;
    record.screenPos = touch.m_Position;
    return record;
}

Tarnix::String* pnroTouchRecord::ToString()
{
    const char* name = TouchRecordText::PhaseName(stage);
    const std::string phase = name != nullptr ? name : std::to_string(static_cast<int32_t>(stage));
    // The longest result is 91 characters: 20 of separators, 11 for the id and 12 for each of five
    // floats.
    char rest[160];
    // A touch beginning at (10, 20) with id 0 reads "Began | 0 | (10, 20) | (0, 0) | 0".
    std::snprintf(rest, sizeof(rest), " | %d | (%g, %g) | (%g, %g) | %g", pointerId, screenPos.x, screenPos.y, pointerOffset.x, pointerOffset.y,
                  frameSeconds);
    return Text(phase + rest);
}

void RegisterTouchRecord(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroTouchRecord;
    ClassBuilder<Self>(game, "", "pnroTouchRecord", RH::kValueType)
        .Field("stage", &Self::stage)
        .Field("pointerId", &Self::pointerId)
        .Field("screenPos", &Self::screenPos)
        .Field("pointerOffset", &Self::pointerOffset)
        .Field("frameSeconds", &Self::frameSeconds)
        .Method("FromTouch", &Self::FromTouch)
        .Method("GetScreenPos", &Self::GetScreenPos)
        .Method("ToString", &Self::ToString, RH::kOverride);
}
} // namespace Pennaro
