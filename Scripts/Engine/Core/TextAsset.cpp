/*
 * Gives script code the content of a text asset by handing the asset to one of two engine calls,
 * one for text and one for bytes.
 */
#include "Scripts/Engine/Core/TextAsset.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
namespace
{
// The asset is passed as the first argument, although the text signature does not list it.
Tarnix::InternalCallSite<Tarnix::String*(TextAsset*)> s_GetText("TrelmEngine.TextAsset::get_text()");
Tarnix::InternalCallSite<Tarnix::ArrayOf<uint8_t>*(TextAsset*)> s_GetBytes("TrelmEngine.TextAsset::get_bytes()");
} // namespace

Tarnix::String* TextAsset::GetText()
{
    return s_GetText(this);
}

Tarnix::ArrayOf<uint8_t>* TextAsset::GetBytes()
{
    return s_GetBytes(this);
}

void RegisterTextAsset(Tarnix::Image* core)
{
    using namespace Tarnix;
    // ToString is registered as an override and returns the same text as get_text.
    ClassBuilder<TextAsset>(core, "TrelmEngine", "TextAsset")
        .Method("get_text", &TextAsset::GetText, RegistrationHelpers::kAccessor)
        .Method("get_bytes", &TextAsset::GetBytes, RegistrationHelpers::kAccessor)
        .Method("ToString", &TextAsset::ToString, RegistrationHelpers::kOverride);
}
} // namespace TrelmEngine
