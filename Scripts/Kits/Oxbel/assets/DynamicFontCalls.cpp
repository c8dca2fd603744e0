/*
 * Guards each query to the dynamic fonts: a wrapper tests that its call is installed and that the
 * object is a live dynamic font, and otherwise gives null, false or does nothing.
 */
#include "Scripts/Kits/Oxbel/assets/DynamicFontCalls.h"

#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

namespace Oxbel
{
DynamicFontCalls& GetDynamicFontCalls()
{
    // Starts with null calls; callers get a reference, so an assignment through it installs the
    // calls for everyone.
    static DynamicFontCalls calls;
    return calls;
}

bool IsDynamicFont(TrelmEngine::Object* object)
{
    const DynamicFontCalls& calls = GetDynamicFontCalls();
    // The live test comes before the call. The other wrappers rely on this answer, because the
    // installed calls use the cast font without a null test.
    return calls.isDynamicFont != nullptr && IsLive(object) && calls.isDynamicFont(object);
}

TrelmEngine::Material* DynamicFontMaterial(TrelmEngine::Object* font)
{
    const DynamicFontCalls& calls = GetDynamicFontCalls();
    return calls.material != nullptr && IsDynamicFont(font) ? calls.material(font) : nullptr;
}

Tarnix::String* DynamicFontFirstName(TrelmEngine::Object* font)
{
    const DynamicFontCalls& calls = GetDynamicFontCalls();
    return calls.firstFontName != nullptr && IsDynamicFont(font) ? calls.firstFontName(font) : nullptr;
}

void RequestDynamicCharacters(TrelmEngine::Object* font, Tarnix::String* characters, int32_t size, int32_t style)
{
    const DynamicFontCalls& calls = GetDynamicFontCalls();
    if (calls.requestCharacters != nullptr && IsDynamicFont(font))
        calls.requestCharacters(font, characters, size, style);
}

bool GetDynamicCharacter(TrelmEngine::Object* font, char16_t character, int32_t size, int32_t style, DynamicCharacter& out)
{
    const DynamicFontCalls& calls = GetDynamicFontCalls();
    // On false, out may not have been written.
    return calls.characterInfo != nullptr && IsDynamicFont(font) && calls.characterInfo(font, character, size, style, out);
}
} // namespace Oxbel
