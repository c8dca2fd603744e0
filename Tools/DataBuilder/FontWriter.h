#pragma once
// The data builder's fonts ("Font", class 128): a static font from a glyph table and the texture
// its glyphs sit in, or a dynamic font from a font file's bytes with its names, fallback fonts
// and rendering mode, which renders its glyphs at run time into a 256 x 256 one-byte texture of
// its own, with the face's ascent, descent and line spacing at its size. Each comes with a
// material over "Font.shader" that samples the font texture. The
// caller adds the objects to its file and destroys them (FontObjects::Destroy). Main thread.

#include "Modules/TextRendering/Public/CharacterInfo.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Material;
class Shader;
class Texture2D;
namespace TextRendering { class Font; }

struct FontObjects
{
    TextRendering::Font* font = nullptr;
    Material* material = nullptr;
    Texture2D* texture = nullptr;

    void Destroy();
};

struct StaticFontDef
{
    const char* name = "";
    int32_t fontSize = 16;
    float lineSpacing = 16;
    float ascent = 0;
    float descent = 0;
    int32_t asciiStartOffset = 0;
    int32_t convertCase = 0; // 0: none, 1: upper case, 2: lower case
    std::vector<CharacterInfo> glyphs;
    // ((first, second), offset)
    std::vector<std::pair<std::pair<uint16_t, uint16_t>, float>> kerning;
};

struct DynamicFontDef
{
    const char* name = "";
    int32_t fontSize = 16;
    std::vector<uint8_t> fontData;
    std::vector<std::string> fontNames;
    // Instance identifiers of the fonts searched for characters this one lacks.
    std::vector<int32_t> fallbackFonts;
    int32_t renderingMode = 0; // 0 smooth, 1 hinted smooth, 2 hinted raster, 3 OS default
};

// The font over texture (taken: destroyed with the objects on failure too) and a material
// over shader. False, with *error naming the font, on a refused definition.
bool MakeStaticFont(const StaticFontDef& def, Texture2D* texture, Shader* shader, FontObjects& out, std::string* error);
bool MakeDynamicFont(const DynamicFontDef& def, Shader* shader, FontObjects& out, std::string* error);

// The whole contents of a file; false when it cannot be read.
bool ReadFontFile(const char* path, std::vector<uint8_t>& bytes);

// A font file's first face at fontSize pixels: ascent, descent (below the baseline, negative)
// and line spacing, as a dynamic font stores them. False when FreeType cannot open the bytes.
struct FontFileMetrics
{
    float ascent = 0;
    float descent = 0;
    float lineSpacing = 0;
};
bool MeasureFontFile(const std::vector<uint8_t>& bytes, int32_t fontSize, FontFileMetrics& metrics);
