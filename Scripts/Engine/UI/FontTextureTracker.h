#pragma once
// FontTextureTracker: which text elements use which font, so that a rebuild of a font's glyph
// texture reaches every text drawn with it. A text is any object with a "font" getter and an
// "OnFontTextureRebuilt" operation. The tracker listens to the fonts' texture-rebuilt event
// exactly while it tracks a text. Main thread.
#include "Platform/Tarnix/Dictionary.h"
#include "Scripts/Engine/UI/IndexedList.h"

namespace TrelmEngine
{
class Font;
}

namespace CanvasUI
{
class FontTextureTracker : public Tarnix::Object
{
    TARNIX_CLASS(FontTextureTracker, Tarnix::Object)
public:
    using TextSet = IndexedList<Tarnix::Object*>;

    // A text whose font is null or destroyed is neither tracked nor untracked.
    static void RegisterText(Tarnix::Object* text);
    static void UnregisterText(Tarnix::Object* text);
    // The texture-rebuilt handler: every text of the font, in the order they were tracked (as
    // changed by removals); a text a call untracks or adds does not disturb the walk.
    static void RebuildTextsOfFont(TrelmEngine::Font* font);
    static int32_t TrackedFontCount() { return Fonts()->Count(); }
    static TextSet* TextsOf(TrelmEngine::Font* font);

private:
    using FontMap = Tarnix::Dictionary<TrelmEngine::Font*, TextSet*>;
    static FontMap* Fonts();
    static TrelmEngine::Font* FontOf(Tarnix::Object* text);
    static void Listen(bool on);

    static inline FontMap* s_Fonts = nullptr;
    static inline Tarnix::Object* s_Handler = nullptr;
};

void RegisterFontTextureTracker(Tarnix::Image* image);
} // namespace CanvasUI
