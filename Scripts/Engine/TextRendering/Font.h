#pragma once
// TrelmEngine.Font, in "TrelmEngine.TextRenderingModule.dll": a font asset's glyph queries, its
// requests for characters in the font texture, and the relay of the font system's notice that a
// font texture was rebuilt (the static fontTextureRebuilt first, then the font's own handler).
// A null or destroyed font raises NullReferenceException. Main thread.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"
#include "Scripts/Engine/TextRendering/CharacterInfo.h"

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine
{
class Material;

// void(): the font's own rebuilt handler.
class FontTextureRebuiltHandler : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(FontTextureRebuiltHandler, Tarnix::MulticastDelegate)
};

class Font : public Object
{
    TARNIX_CLASS(Font, Object)
public:
    using RebuiltEventHandler = Events::TrelmAction<Font*>;

    // A new native font for this wrapper.
    void Ctor();
    Material* GetMaterial();
    Tarnix::ArrayOf<Tarnix::String*>* GetFontNames();
    // True for a font that renders glyphs on demand.
    bool GetDynamic();
    int32_t GetFontSize();
    bool HasCharacter(char16_t c);
    // False when the font has no such glyph in its texture; info is then left as the engine left it.
    bool GetCharacterInfo(char16_t ch, CharacterInfo& info, int32_t size, FontStyle style);
    bool GetCharacterInfo(char16_t ch, CharacterInfo& info, int32_t size) { return GetCharacterInfo(ch, info, size, FontStyle::Normal); }
    bool GetCharacterInfo(char16_t ch, CharacterInfo& info) { return GetCharacterInfo(ch, info, 0, FontStyle::Normal); }
    void RequestCharactersInTexture(Tarnix::String* characters, int32_t size, FontStyle style);

    // A combination that is no RebuiltEventHandler raises InvalidCastException.
    static void AddFontTextureRebuilt(RebuiltEventHandler* handler);
    static void RemoveFontTextureRebuilt(RebuiltEventHandler* handler);
    // Called by the font system by name after it rebuilt the font's texture.
    static void InvokeTextureRebuilt_Internal(Font* font);

    FontTextureRebuiltHandler* m_OnTextureRebuilt;

    // Static storage, a collector root scanned whole: the exchange needs no write barrier.
    static inline RebuiltEventHandler* s_FontTextureRebuilt = nullptr;
};

void RegisterFont(Tarnix::Image* module);
} // namespace TrelmEngine
