/*
 * Turns a font, character, size and style into glyph pixels and metrics through FreeType.
 * SetupFontFacesFromMemory opens the font's own data and settles its ascent and line spacing;
 * RenderGlyphBitmap then searches the font's names, the fallback names and the default font for a
 * face with the character, and renders it. Open faces are owned by each font's FontFaceMap, while
 * the library, the conversion bitmap and the fallback name list are shared by the whole file.
 * InitializeDynamicFonts must run before faces are opened, and CleanupDynamicFonts ends the life
 * of all of them.
 */
#include "Modules/TextRendering/Public/DynamicFontFreeType.h"

#include "Modules/TextRendering/GetFonts/SystemFontTable.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/Public/FreeTypeMemory.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <algorithm>
#include <cmath>

#define TRELM_LOG_SOURCE "Modules/TextRendering/Public/DynamicFontFreeType"

namespace
{
FT_Library s_Library = nullptr;
// Faces die with their library: a map opened under an earlier library closes nothing.
uint32_t s_LibraryGeneration = 0;
// Reused by each glyph that needs conversion to 8-bit grey, so its pixels last until the next such
// glyph.
FT_Bitmap s_Converted;
bool s_ConvertedInitialized = false;
dynamic_array<core::string>* s_FallbackNames = nullptr;
const char* const kUnreadableFontName = "Unreadeable font name.";

// The returned flags also carry the render mode in bits 16-19, which RenderGlyphBitmap takes out
// again.
FT_Int32 LoadFlags(int32_t renderingMode)
{
    switch (renderingMode)
    {
    case 0: case 3: return FT_LOAD_NO_HINTING;
    case 1: return FT_LOAD_DEFAULT;
    case 2: return FT_LOAD_TARGET_MONO;
    default:
        TRELM_ERROR("Unknown font rendering mode.");
        return FT_LOAD_NO_HINTING;
    }
}
}

namespace TextRendering
{
namespace
{
// FreeType reads from the caller's bytes without copying them, so the array must stay unchanged
// and alive as long as the face is open.
FT_Face OpenMemoryFace(const dynamic_array<uint8_t>& bytes)
{
    FT_Face face = nullptr;
    if (s_Library == nullptr || FT_New_Memory_Face(s_Library, bytes.data(), FT_Long(bytes.size()), 0, &face) != 0)
        return nullptr;
    return face;
}

// Looks in the font's own map, then in its fallback fonts' maps, then among installed fonts. A
// stored null counts as found and ends the search. A face from a fallback font is not added to
// this map, so it keeps a single owner.
FT_Face GetFontFace(FontFaceMap& faces, const FontFaceKey& key, const dynamic_array<PPtr<Font>>& fallbackFonts)
{
    FT_Face face = nullptr;
    if (faces.Find(key, face))
        return face;
    for (const PPtr<Font>& reference : fallbackFonts)
    {
        Font* fallback = reference.Get();
        if (fallback != nullptr && fallback->GetImpl().GetFaces().Find(key, face))
            return face;
    }
    return LoadSystemFontFace(faces, key);
}

FT_Face GetFaceWithCharacter(FontFaceMap& faces, const FontFaceKey& key, const dynamic_array<PPtr<Font>>& fallbackFonts,
    int32_t character)
{
    FT_Face face = GetFontFace(faces, key, fallbackFonts);
    if (face != nullptr && FT_Get_Char_Index(face, FT_ULong(character)) != 0)
        return face;
    // When the styled face lacks the character, the regular one is tried; RenderGlyphBitmap then
    // imitates the bold or italic that is missing.
    if (key.style == 0)
        return nullptr;
    face = GetFontFace(faces, FontFaceKey{key.name, 0}, fallbackFonts);
    return face != nullptr && FT_Get_Char_Index(face, FT_ULong(character)) != 0 ? face : nullptr;
}

// Removes the first " Bold" and " Italic" of name, adding their style bits; false when neither.
bool StripStyleSuffixes(std::string& name, int32_t& style)
{
    bool stripped = false;
    const std::pair<const char*, int32_t> suffixes[] = {{" Bold", 1}, {" Italic", 2}};
    for (const auto& suffix : suffixes)
    {
        // For "Arial Bold Italic" with style 0, the two passes leave "Arial" with style 3.
        const size_t at = name.find(suffix.first);
        if (at == std::string::npos)
            continue;
        name.erase(at, strlen(suffix.first));
        style |= suffix.second;
        stripped = true;
    }
    return stripped;
}

// Tries the font's names in order, each as written and then with style words moved into the style
// bits, before the shared fallback names. The first face whose character map has the character
// wins.
FT_Face FindFaceForCharacter(FontFaceMap& faces, const dynamic_array<core::string>& names,
    const dynamic_array<PPtr<Font>>& fallbackFonts, int32_t style, int32_t character)
{
    for (const core::string& name : names)
    {
        FontFaceKey key{std::string(name.c_str(), name.size()), style};
        if (FT_Face face = GetFaceWithCharacter(faces, key, fallbackFonts, character))
            return face;
        if (StripStyleSuffixes(key.name, key.style))
            if (FT_Face face = GetFaceWithCharacter(faces, key, fallbackFonts, character))
                return face;
    }
    const dynamic_array<core::string>& fallbackNames = GetFallbackFontNames();
    for (const core::string& name : fallbackNames)
        if (FT_Face face = GetFaceWithCharacter(faces, FontFaceKey{std::string(name.c_str(), name.size()), style}, fallbackFonts, character))
            return face;
    // None of those families is installed with the character: each name as the platform resolves
    // it, then the platform's own fallback order for the character, as a device's font cascade.
    for (const core::string& name : fallbackNames)
    {
        FT_Face face = LoadSystemFontFaceForCharacter(faces, FontFaceKey{std::string(name.c_str(), name.size()), style}, character);
        if (face != nullptr && FT_Get_Char_Index(face, FT_ULong(character)) != 0)
            return face;
    }
    return nullptr;
}

// A character no installed font has is drawn as a hollow box, so it is seen missing, not lost:
// half an em wide, the ascent high, its outline a line of about a twelfth of an em.
bool ReplacementBox(int32_t size, float scale, GlyphBitmap& out)
{
    // Static because the caller gets a pointer into it; the next replacement box overwrites the
    // pixels.
    static dynamic_array<uint8_t> s_Box(kMemFont);
    // Size 20 at scale 1 gives a box 10 wide and 14 high with a line of 2, a bearing of 2 and an
    // advance of 14. The lower limits keep tiny sizes visible.
    const float pixels = std::max(float(size) * scale, 1.0f);
    const int width = std::max(int(std::lround(pixels * 0.5f)), 3);
    const int rows = std::max(int(std::lround(pixels * 0.7f)), 3);
    const int line = std::max(int(std::lround(pixels / 12.0f)), 1);
    s_Box.resize_uninitialized(size_t(width) * size_t(rows));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x)
            s_Box[size_t(y) * size_t(width) + size_t(x)] = (x < line || y < line || x >= width - line || y >= rows - line) ? 255 : 0;
    const float s = 1.0f / scale;
    const int bearing = std::max(int(std::lround(pixels * 0.08f)), 1);
    out.width = width;
    out.rows = rows;
    out.pitch = width;
    out.vertX = float(bearing) * s;
    out.vertY = float(rows) * s;
    out.vertWidth = float(width) * s;
    out.vertHeight = -float(rows) * s;
    out.advance = float(width + 2 * bearing) * s;
    out.pixels = s_Box.data();
    out.replacement = true;
    return true;
}
}

FontFaceMap::~FontFaceMap()
{
    // A face is closed only while the library it came from is alive. After clean-up, or once a
    // newer library has been made, the pointers here are already dead.
    if (m_Generation != s_LibraryGeneration || s_Library == nullptr)
        return;
    for (auto& entry : m_Faces)
        if (entry.second != nullptr)
            FT_Done_Face(entry.second);
}

bool FontFaceMap::Find(const FontFaceKey& key, FT_FaceRec_*& face) const
{
    // True with a null face means that opening was tried and failed, which spares callers another
    // attempt.
    auto found = m_Faces.find(key);
    if (found == m_Faces.end())
        return false;
    face = found->second;
    return true;
}

void FontFaceMap::Set(const FontFaceKey& key, FT_FaceRec_* face)
{
    // The first entry ties the map to the current library; the destructor compares this number
    // before closing anything.
    if (m_Faces.empty())
        m_Generation = s_LibraryGeneration;
    auto found = m_Faces.find(key);
    if (found == m_Faces.end())
    {
        m_Faces.emplace(key, face);
        return;
    }
    // The map owns its faces, so a replaced one is closed, except when the same face is stored
    // again.
    if (found->second != nullptr && found->second != face)
        FT_Done_Face(found->second);
    found->second = face;
}

const dynamic_array<core::string>& GetFallbackFontNames()
{
    if (s_FallbackNames == nullptr)
        s_FallbackNames = TRELM_NEW(dynamic_array<core::string>, kMemFont)(kMemFont);
    // Filled on first use. Order is priority: the common families, then the platform's language
    // fonts, then "LastResort".
    if (s_FallbackNames->empty())
    {
        for (const char* name : {"Arial", "Arial Unicode MS", "Helvetica Neue", "Microsoft Sans Serif", "Microsoft YaHei",
                 "Malgun Gothic", "Gulim", "MS Gothic", "Nirmala UI"})
            s_FallbackNames->push_back(core::string(name, kMemFont));
        // The platform's table may be absent; otherwise a null pointer ends it.
        if (const char* const* language = PlatformFontLanguageTable())
            for (; *language != nullptr; ++language)
                s_FallbackNames->push_back(core::string(*language, kMemFont));
        s_FallbackNames->push_back(core::string("LastResort", kMemFont));
    }
    return *s_FallbackNames;
}

bool ComputeMetricsFromFaces(FontFaceMap& faces, const dynamic_array<core::string>& names, int32_t fontSize,
    const dynamic_array<PPtr<Font>>& fallbackFonts, float& ascent, float& lineSpacing)
{
    for (const core::string& name : names)
    {
        FT_Face face = GetFontFace(faces, FontFaceKey{std::string(name.c_str(), name.size()), 0}, fallbackFonts);
        // A face with no em size, such as a bitmap-only one, would divide by zero below, so the
        // next name is tried.
        if (face == nullptr || face->units_per_EM == 0)
            continue;
        FT_Set_Pixel_Sizes(face, FT_UInt(std::max(fontSize, 0)), 0);
        const float yPixelsPerEm = float(face->size->metrics.y_ppem);
        // Converts design units to pixels: an ascender of 1536 in a 2048-unit em at 16 pixels per
        // em gives 12.
        ascent = float(face->ascender) * yPixelsPerEm / float(face->units_per_EM);
        lineSpacing = float(face->height) * yPixelsPerEm / float(face->units_per_EM);
        return true;
    }
    return false;
}

void SetupFontFacesFromMemory(Font& font)
{
    FontImpl& impl = font.GetImpl();
    FontFaceMap& faces = impl.GetFaces();
    // A map that already has entries is left alone, so calling this again does not reopen the
    // data.
    if (!impl.m_FontData.empty() && faces.IsEmpty())
    {
        FT_Face face = OpenMemoryFace(impl.m_FontData);
        if (face == nullptr)
        {
            TRELM_ERROR_OBJECT(font.GetInstanceID(), "Failed to load font from memory");
        }
        else
        {
            // A nameless face is named here only: its record's strings belong to FreeType.
            const char* family = face->family_name != nullptr ? face->family_name : kUnreadableFontName;
            const std::string familyName(family);
            // The file's own family goes first so that lookups by name meet this face before an
            // installed font. A name already in front is not added twice.
            if (impl.m_FontNames.empty() || strcmp(impl.m_FontNames[0].c_str(), family) != 0)
                impl.m_FontNames.insert(impl.m_FontNames.begin(), core::string(family, impl.m_FontNames.get_memory_label()));
            const int32_t style = EngineFontStyle(face->style_flags);
            // The two keys get separately opened faces, because the map closes each entry on its
            // own and a shared face would be closed twice.
            faces.Set(FontFaceKey{familyName, style}, face);
            // A bold or italic file also serves the regular style.
            if (style != 0)
                faces.Set(FontFaceKey{familyName, 0}, OpenMemoryFace(impl.m_FontData));
        }
    }
    // A non-zero ascent means the metrics are already known; they and the line spacing are then
    // kept.
    if (impl.m_Ascent != 0)
        return;
    float ascent = 0;
    float lineSpacing = font.GetLineSpacing();
    if (ComputeMetricsFromFaces(faces, impl.m_FontNames, font.GetFontSize(), impl.m_FallbackFonts, ascent, lineSpacing)
        || ComputeMetricsFromFaces(faces, GetFallbackFontNames(), font.GetFontSize(), impl.m_FallbackFonts, ascent, lineSpacing))
    {
        impl.m_Ascent = ascent;
        font.SetLineSpacing(lineSpacing);
        return;
    }
    // With no usable face at all, the metrics are borrowed from the default font, unless this font
    // is the default one.
    Font* defaultFont = Font::GetDefault();
    if (defaultFont != nullptr && defaultFont != &font)
    {
        impl.m_Ascent = defaultFont->GetAscent();
        font.SetLineSpacing(defaultFont->GetLineSpacing());
    }
}

// Finds a face, renders the glyph, adds imitated styles and converts to 8-bit grey. The result's
// pixels point into the face's glyph slot or a shared buffer, so the caller must use them before
// rendering another glyph. False means a glyph lookup, load, render or conversion failed; a
// character without a face gives a box and true.
bool RenderGlyphBitmap(Font& font, int32_t character, int32_t size, int32_t style, float scale, GlyphBitmap& out)
{
    out = GlyphBitmap();
    FontImpl& impl = font.GetImpl();
    if (size == 0)
        size = font.GetFontSize();
    FT_Face face = FindFaceForCharacter(impl.GetFaces(), impl.m_FontNames, impl.m_FallbackFonts, style, character);
    if (face == nullptr)
    {
        // The built-in font serves what no face of this one has.
        Font* defaultFont = Font::GetDefault();
        if (defaultFont != nullptr && defaultFont != &font)
        {
            FontImpl& fallback = defaultFont->GetImpl();
            face = FindFaceForCharacter(fallback.GetFaces(), fallback.m_FontNames, fallback.m_FallbackFonts, style, character);
        }
    }
    if (face == nullptr)
        return ReplacementBox(size, scale, out);

    // Matrix entries are 16.16 fixed point, so 0x10000 is 1 and the 0x4000 shear is a quarter: a
    // point 8 pixels above the baseline moves 2 to the right. A face that is already italic is not
    // slanted again.
    FT_Matrix shear = {0x10000, 0, 0, 0x10000};
    if ((style & 2) != 0 && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0)
        shear.xy = 0x4000;
    // The transform stays on the cached face, so it is set for upright glyphs too; otherwise they
    // would inherit an earlier slant.
    FT_Set_Transform(face, &shear, nullptr);
    // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: size 16 at scale 2 passes 2048,
    // which is 32 pixels.
    FT_Set_Char_Size(face, 0, FT_F26Dot6(float(size) * scale * 64.0f), 72, 72);
    const FT_UInt glyph = FT_Get_Char_Index(face, FT_ULong(character));
    if (glyph == 0)
        return false;
    const FT_Int32 loadFlags = LoadFlags(impl.m_FontRenderingMode);
    if (FT_Load_Glyph(face, glyph, loadFlags) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    // Glyphs loaded as bitmaps need no rendering. For outlines, bits 16-19 of the load flags give
    // the mode: monochrome for rendering mode 2, normal grey for the others.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_Render_Mode((loadFlags >> 16) & 15)) != 0)
        return false;

    float strength = 0;
    if ((style & 1) != 0 && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0)
    {
        // Thickens by one pixel up to a rendered size of 55, and in proportion above it: 110 gives
        // 2. FreeType takes the amount in 1/64 pixel.
        strength = std::max(float(size) * scale / 55.0f, 1.0f);
        FT_Bitmap_Embolden(s_Library, &slot->bitmap, FT_Pos(strength * 64), FT_Pos(strength * 64));
    }
    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (!s_ConvertedInitialized)
        {
            FT_Bitmap_Init(&s_Converted);
            s_ConvertedInitialized = true;
        }
        // Rows are padded to a multiple of 4 bytes, so a 10-pixel row takes 12; readers must step
        // by pitch, not width.
        if (FT_Bitmap_Convert(s_Library, bitmap, &s_Converted, 4) != 0)
            return false;
        const int levels = s_Converted.num_grays;
        // Converted pixels run from 0 to levels - 1 and are stretched to 0-255: with 2 levels 1
        // becomes 255, with 16 levels 5 becomes 85. The check for more than one level avoids
        // dividing by zero.
        if (levels != 256 && levels > 1)
        {
            const size_t bytes = size_t(s_Converted.rows) * size_t(std::abs(s_Converted.pitch));
            for (size_t i = 0; i < bytes; ++i)
                s_Converted.buffer[i] = uint8_t(s_Converted.buffer[i] * 255 / (levels - 1));
        }
        bitmap = &s_Converted;
    }

    // The image is rendered at size times scale, but the metrics are given at the unscaled size: a
    // 20-pixel-wide bitmap at scale 2 reports a width of 10.
    const float s = 1.0f / scale;
    out.width = int32_t(bitmap->width);
    out.rows = int32_t(bitmap->rows);
    out.pitch = bitmap->pitch;
    out.vertX = float(slot->bitmap_left) * s;
    // Thickening makes the bitmap taller, so the top edge moves up by the same strength.
    out.vertY = (float(slot->bitmap_top) + strength) * s;
    out.vertWidth = float(bitmap->width) * s;
    out.vertHeight = -float(bitmap->rows) * s;
    // FreeType gives the advance in 1/64 pixel: 1280 is 20 pixels, or 10 at scale 2.
    out.advance = float(slot->metrics.horiAdvance) / 64.0f * s;
    // A glyph without ink, such as a space, succeeds with null pixels and a valid advance.
    out.pixels = out.width * out.rows != 0 ? bitmap->buffer : nullptr;
    return true;
}
}

void InitializeDynamicFonts()
{
    FT_MemoryRec_ hooks;
    hooks.user = nullptr;
    hooks.alloc = &FreeTypeAllocate;
    hooks.free = &FreeTypeFree;
    hooks.realloc = &FreeTypeReallocate;
    // Raised before the library is made, so maps filled under an earlier one no longer match and
    // leave their faces alone.
    ++s_LibraryGeneration;
    if (InitFreeTypeWithEngineMemory(&s_Library, hooks) != 0)
    {
        s_Library = nullptr;
        TRELM_ERROR("Could not initialize FreeType");
    }
    RegisterAllowNameConversion("CharacterInfo", "width", "advance");
}

void CleanupDynamicFonts()
{
    // The conversion buffer was allocated through the library, so it must be released while the
    // library still exists.
    if (s_ConvertedInitialized)
    {
        FT_Bitmap_Done(s_Library, &s_Converted);
        s_ConvertedInitialized = false;
    }
    TextRendering::FreeSystemFontTable();
    DoneFreeTypeWithEngineMemory(s_Library);
    // A null library tells FontFaceMap destructors that run later that their faces are already
    // gone.
    s_Library = nullptr;
    if (s_FallbackNames != nullptr)
    {
        TRELM_DELETE(s_FallbackNames, kMemFont);
        s_FallbackNames = nullptr;
    }
}

FT_LibraryRec_* GetFreeTypeLibrary() { return s_Library; }

// FreeType has italic in bit 0 and bold in bit 1, the engine the reverse, so the two bits swap: 2
// (bold) becomes 1, and 3 stays 3.
int32_t EngineFontStyle(long styleFlags) { return int32_t(((styleFlags & 1) << 1) | ((styleFlags & 2) >> 1)); }
