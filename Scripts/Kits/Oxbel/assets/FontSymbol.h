#pragma once
// FontSymbol: a character sequence a font draws as an atlas sprite (an emoticon, an icon), with
// the sprite's placement and texture rectangle cached once validated against an atlas. A stored
// record. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Rect.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
class Object;
}

namespace Oxbel
{
class UISpriteData;

class FontSymbol : public Tarnix::Object
{
    TARNIX_CLASS(FontSymbol, Tarnix::Object)
public:
    static FontSymbol* New(Tarnix::String* sequence);

    // The sequence's length, cached on first request.
    int32_t GetLength();
    void MarkAsChanged() { isValid = false; }
    // Looks the sprite up in the atlas when not yet valid; whether the symbol has a sprite.
    bool Validate(TrelmEngine::Object* atlas);

    Tarnix::String* sequence;
    Tarnix::String* spriteName;
    UISpriteData* sprite;
    bool isValid;
    int32_t length;
    int32_t offsetX;
    int32_t offsetY;
    int32_t width;
    int32_t height;
    int32_t advance;
    TrelmEngine::Rect uvRect;
};

void RegisterFontSymbol(Tarnix::Image* game);
} // namespace Oxbel
