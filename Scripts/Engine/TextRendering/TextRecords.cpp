/*
 * Describes the text generator's two output records to the script runtime as value types, field by
 * field under their script names, so that scripts read the same 12-byte and 16-byte layouts that
 * the native side writes.
 */
#include "Scripts/Engine/TextRendering/TextRecords.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
void RegisterTextRecords(Tarnix::Image* module)
{
    using RegistrationHelpers::kValueType;
    Tarnix::ClassBuilder<UICharInfo>(module, "TrelmEngine", "UICharInfo", kValueType)
        .Field("cursorPosition", &UICharInfo::cursorPosition)
        .Field("advanceWidth", &UICharInfo::advanceWidth);
    Tarnix::ClassBuilder<UILineInfo>(module, "TrelmEngine", "UILineInfo", kValueType)
        .Field("firstCharIndex", &UILineInfo::firstCharIndex)
        .Field("height", &UILineInfo::height)
        .Field("top", &UILineInfo::top)
        .Field("leading", &UILineInfo::leading);
}
} // namespace TrelmEngine
