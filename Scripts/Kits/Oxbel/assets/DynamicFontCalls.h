#pragma once
// The seam to the engine's dynamic fonts (glyphs rendered on demand at any size and style), which
// InstallDynamicFontBinding fills over the script Font where the kit registers. The kit holds
// such fonts as plain engine object references and reaches them only here. Not installed: no
// object is a dynamic font, so a kit font wrapping one is not dynamic and draws nothing. Main
// thread.
#include <cstdint>

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine
{
class Material;
class Object;
} // namespace TrelmEngine

namespace Oxbel
{
// One character as the font rendered it: the record's integer edges, its advance, and the four
// texture corners (bottom-left, top-left, top-right, bottom-right), turned when the texture holds
// it flipped.
struct DynamicCharacter
{
    int32_t minX, maxX, minY, maxY;
    int32_t advance;
    float uvs[4][2];
};

struct DynamicFontCalls
{
    bool (*isDynamicFont)(TrelmEngine::Object* object) = nullptr;
    TrelmEngine::Material* (*material)(TrelmEngine::Object* font) = nullptr;
    // The first of the font's names; none without one.
    Tarnix::String* (*firstFontName)(TrelmEngine::Object* font) = nullptr;
    void (*requestCharacters)(TrelmEngine::Object* font, Tarnix::String* characters, int32_t size, int32_t style) = nullptr;
    bool (*characterInfo)(TrelmEngine::Object* font, char16_t character, int32_t size, int32_t style, DynamicCharacter& out) = nullptr;
    // Calls back whenever a font's glyph texture is rebuilt; the same callback given again is
    // subscribed once; remove takes it off.
    void (*addTextureRebuilt)(void (*callback)(TrelmEngine::Object* font)) = nullptr;
    void (*removeTextureRebuilt)(void (*callback)(TrelmEngine::Object* font)) = nullptr;
};

// The installed calls (the binding or a test double fills them).
DynamicFontCalls& GetDynamicFontCalls();
// The calls over the script Font; its relay class for the rebuilt event joins the game image.
void InstallDynamicFontBinding(Tarnix::Image* game);
// Through the calls, with their answers while not installed.
bool IsDynamicFont(TrelmEngine::Object* object);
TrelmEngine::Material* DynamicFontMaterial(TrelmEngine::Object* font);
Tarnix::String* DynamicFontFirstName(TrelmEngine::Object* font);
void RequestDynamicCharacters(TrelmEngine::Object* font, Tarnix::String* characters, int32_t size, int32_t style);
bool GetDynamicCharacter(TrelmEngine::Object* font, char16_t character, int32_t size, int32_t style, DynamicCharacter& out);
} // namespace Oxbel
