#pragma once
// The FreeType side of dynamic fonts: the library's life with the font class, a font's faces
// (from its embedded bytes; by name from its fallback fonts and the installed fonts,
// GetFonts/SystemFontTable.h), the face that renders a character, and one glyph rendered to
// 8-bit coverage. Main thread only.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/String.h"

#include <map>
#include <string>

struct FT_FaceRec_;
struct FT_LibraryRec_;
template<typename T> class dynamic_array;
template<class T> class PPtr;
struct Rectf;

namespace TextRendering
{
class Font;

// A family name and a style (bit 0 bold, bit 1 italic), ordered by name bytes, then style.
struct FontFaceKey
{
    std::string name;
    int32_t style;

    bool operator<(const FontFaceKey& other) const { return name != other.name ? name < other.name : style < other.style; }
};

// A font's open faces; a key may hold null (the face failed to open). Closes them all.
class FontFaceMap
{
public:
    FontFaceMap() = default;
    ~FontFaceMap();
    FontFaceMap(const FontFaceMap&) = delete;
    FontFaceMap& operator=(const FontFaceMap&) = delete;

    // Found: true and the face (may be null).
    bool Find(const FontFaceKey& key, FT_FaceRec_*& face) const;
    // Stores face under key; a face already there is closed first.
    void Set(const FontFaceKey& key, FT_FaceRec_* face);
    bool IsEmpty() const { return m_Faces.empty(); }
    size_t Size() const { return m_Faces.size(); }

private:
    uint32_t m_Generation = 0;
    std::map<FontFaceKey, FT_FaceRec_*, std::less<FontFaceKey>, stl_allocator<std::pair<const FontFaceKey, FT_FaceRec_*>, kMemFontId>> m_Faces;
};

// One glyph rendered by RenderGlyphBitmap: pixels (rows of pitch bytes) valid until the next
// glyph is rendered; vert and advance in layout units.
struct GlyphBitmap
{
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t rows = 0;
    int32_t pitch = 0;
    float vertX = 0, vertY = 0, vertWidth = 0, vertHeight = 0;
    float advance = 0;
    // No installed font has the character: the pixels are the replacement box.
    bool replacement = false;
};

// Opens the faces of the font's bytes (once) and puts the face's family first in its names;
// then fills a missing ascent and line spacing from its faces, the fallback names' or the
// default font's.
void SetupFontFacesFromMemory(Font& font);
// Ascent and line spacing at fontSize pixels from the first of names that has a face.
bool ComputeMetricsFromFaces(FontFaceMap& faces, const dynamic_array<core::string>& names, int32_t fontSize,
    const dynamic_array<PPtr<Font>>& fallbackFonts, float& ascent, float& lineSpacing);
// The glyph of character at size (0: the font's) x scale in style; true with null pixels for
// an empty glyph; the replacement box when no face has it (installed fonts included); false and
// empty metrics when a face has it but its glyph fails to load or render.
bool RenderGlyphBitmap(Font& font, int32_t character, int32_t size, int32_t style, float scale, GlyphBitmap& out);

// "Arial" ... "Nirmala UI", the platform's names for its language, then "LastResort": the names
// asked when a font's own lack a glyph. Filled on first use.
const dynamic_array<core::string>& GetFallbackFontNames();
}

// The font class's hooks: start FreeType through the engine's memory (logs "Could not
// initialize FreeType" on failure) and let "advance" of "CharacterInfo" read data stored as
// "width"; and stop it again.
void InitializeDynamicFonts();
void CleanupDynamicFonts();

// Null while FreeType is not running.
FT_LibraryRec_* GetFreeTypeLibrary();

// A face's style flags as the engine's style: FreeType has italic in bit 0 and bold in bit 1,
// the engine bold in bit 0 and italic in bit 1.
int32_t EngineFontStyle(long styleFlags);

// Dynamic fonts render every code from 32 up.
inline bool IsDynamicCharacterAvailable(int character) { return character >= 32; }
