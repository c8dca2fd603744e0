/*
 * Forwards a font's glyph queries and texture requests to the engine, and passes the engine's
 * rebuilt notice back to script handlers. The queries hold no state here: they go straight through
 * call sites that name the engine function by its script signature. The notice runs the other way,
 * first to a static handler shared by all fonts, then to the handler stored in the one font that
 * was rebuilt.
 */
#include "Scripts/Engine/TextRendering/Font.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EventAccessors.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace FontScriptCalls
{
using Tarnix::InternalCallSite;
// The template argument and the signature string describe the same function twice, and the
// compiler cannot compare them, so a change to one needs the matching change to the other.
InternalCallSite<void(Font*, Tarnix::String*)> s_CreateFont("TrelmEngine.Font::Internal_CreateFont(TrelmEngine.Font,System.String)");
InternalCallSite<Material*(Font*)> s_GetMaterial("TrelmEngine.Font::get_material()");
InternalCallSite<Tarnix::ArrayOf<Tarnix::String*>*(Font*)> s_GetFontNames("TrelmEngine.Font::get_fontNames()");
InternalCallSite<bool(Font*)> s_GetDynamic("TrelmEngine.Font::get_dynamic()");
InternalCallSite<int32_t(Font*)> s_GetFontSize("TrelmEngine.Font::get_fontSize()");
// The character is an Int32 in this signature, while GetCharacterInfo below takes a System.Char.
InternalCallSite<bool(Font*, int32_t)> s_HasCharacter("TrelmEngine.Font::HasCharacter(System.Int32)");
InternalCallSite<bool(Font*, char16_t, CharacterInfo*, int32_t, FontStyle)> s_GetCharacterInfo(
    "TrelmEngine.Font::GetCharacterInfo(System.Char,TrelmEngine.CharacterInfo&,System.Int32,TrelmEngine.FontStyle)");
InternalCallSite<void(Font*, Tarnix::String*, int32_t, FontStyle)> s_RequestCharactersInTexture(
    "TrelmEngine.Font::RequestCharactersInTexture(System.String,System.Int32,TrelmEngine.FontStyle)");
} // namespace FontScriptCalls

void Font::Ctor()
{
    // This constructor takes no name, so the string argument is null.
    FontScriptCalls::s_CreateFont(this, nullptr);
}

Material* Font::GetMaterial() { return FontScriptCalls::s_GetMaterial(this); }
Tarnix::ArrayOf<Tarnix::String*>* Font::GetFontNames() { return FontScriptCalls::s_GetFontNames(this); }
bool Font::GetDynamic() { return FontScriptCalls::s_GetDynamic(this); }
int32_t Font::GetFontSize() { return FontScriptCalls::s_GetFontSize(this); }
// char16_t is unsigned, so the widened value lies in 0 to 65535 and is never negative. It is a
// single UTF-16 unit: a character stored as a surrogate pair cannot be asked for here.
bool Font::HasCharacter(char16_t c) { return FontScriptCalls::s_HasCharacter(this, static_cast<int32_t>(c)); }

bool Font::GetCharacterInfo(char16_t ch, CharacterInfo& info, int32_t size, FontStyle style)
{
    // The engine gets the address of the caller's own record, with no copy in between. The shorter
    // overloads also end here, with style Normal and, if no size was given, size 0.
    return FontScriptCalls::s_GetCharacterInfo(this, ch, &info, size, style);
}

void Font::RequestCharactersInTexture(Tarnix::String* characters, int32_t size, FontStyle style)
{
    FontScriptCalls::s_RequestCharactersInTexture(this, characters, size, style);
}

// The helpers get the static field itself, not its value, because adding or removing a handler
// replaces the delegate stored there.
void Font::AddFontTextureRebuilt(RebuiltEventHandler* handler) { AddEventHandler(s_FontTextureRebuilt, handler); }
void Font::RemoveFontTextureRebuilt(RebuiltEventHandler* handler) { RemoveEventHandler(s_FontTextureRebuilt, handler); }

void Font::InvokeTextureRebuilt_Internal(Font* font)
{
    // The field is read once into a local, so a handler that removes itself while running cannot
    // turn the tested pointer into null. This step comes before the null test on the font, so the
    // shared handlers are called even for a null font.
    if (RebuiltEventHandler* handler = ReadEventHandler(s_FontTextureRebuilt))
        handler->Invoke(font);
    // The test is needed because the next step reads a field of the font.
    if (font == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "");
    if (font->m_OnTextureRebuilt != nullptr)
        font->m_OnTextureRebuilt->Invoke(nullptr, nullptr);
}

void RegisterFont(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    ClassBuilder<FontTextureRebuiltHandler>(module, "TrelmEngine", "FontTextureRebuiltHandler", TypeAttributes::Public | TypeAttributes::Sealed);
    // Member picks one overload of GetCharacterInfo by its exact signature. The Out(1) after it
    // marks parameter 1, counted from 0, which is the info record.
    ClassBuilder<Font>(module, "TrelmEngine", "Font", TypeAttributes::Public | TypeAttributes::Sealed)
        .Field("m_OnTextureRebuilt", &Font::m_OnTextureRebuilt, FieldAttributes::Private)
        .StaticField("fontTextureRebuilt", &Font::s_FontTextureRebuilt, kPrivateStatic)
        .Constructor<&Font::Ctor>()
        .Method("get_material", &Font::GetMaterial, kAccessor)
        .Method("get_fontNames", &Font::GetFontNames, kAccessor)
        .Method("get_dynamic", &Font::GetDynamic, kAccessor)
        .Method("get_fontSize", &Font::GetFontSize, kAccessor)
        .Method("HasCharacter", &Font::HasCharacter)
        .Method("GetCharacterInfo", Member<Font, bool(char16_t, CharacterInfo&, int32_t, FontStyle)>(&Font::GetCharacterInfo))
        .Out(1)
        .Method("GetCharacterInfo", Member<Font, bool(char16_t, CharacterInfo&, int32_t)>(&Font::GetCharacterInfo))
        .Out(1)
        .Method("GetCharacterInfo", Member<Font, bool(char16_t, CharacterInfo&)>(&Font::GetCharacterInfo))
        .Out(1)
        .Method("RequestCharactersInTexture", &Font::RequestCharactersInTexture)
        .Method("add_fontTextureRebuilt", &Font::AddFontTextureRebuilt, kAccessor)
        .Method("remove_fontTextureRebuilt", &Font::RemoveFontTextureRebuilt, kAccessor)
        .Method("InvokeTextureRebuilt_Internal", &Font::InvokeTextureRebuilt_Internal, kInternal);
}
} // namespace TrelmEngine
