// A dynamic font's glyph requests: the needed glyphs in cache-key order, rendered into the
// texture, and the texture grown or rebuilt when it is full; the notifications after a rebuild.
#include "Modules/TextRendering/Public/FontImpl.h"

#include "Modules/TextRendering/Public/DynamicFontFreeType.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/RichTextTags.h"
#include "Modules/TextRendering/Public/TextRenderingScriptingClasses.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

#include <algorithm>
#include <cmath>

namespace TextRendering
{
namespace
{
// Puts the glyphs a text needs into a dynamic font's texture. RequestCharacters first collects the
// distinct glyph keys, then walks them and adds the ones not yet in the texture. When one finds no
// room, the texture is enlarged as needed and cleared, and the walk starts again at the first key,
// because the clear drops the glyphs already placed. Pixels held back on the CPU side are uploaded
// after the walk, and the meshes and scripts hear of a rebuild last.
typedef std::set<GlyphCacheKey, std::less<GlyphCacheKey>, stl_allocator<GlyphCacheKey, kMemTempAllocId>> NeededSet;

struct NeededGlyphs
{
    NeededSet keys;
    double sumSq = 0;
    int32_t maxSize = 0;

    void Add(const GlyphCacheKey& key)
    {
        // A repeated key leaves before the sums, so sumSq stays an area estimate of distinct
        // glyphs: sizes 16, 16 and 32 give 256 + 1024 = 1280.
        if (!keys.insert(key).second)
            return;
        sumSq += double(key.size) * double(key.size);
        maxSize = std::max(maxSize, key.size);
    }
};
}

// Returns false only when ResetCachedTexture fails; a font that is not dynamic has nothing to add
// and succeeds at once.
bool FontImpl::RequestCharacters(const uint16_t* chars, int32_t count, int32_t size, int32_t style,
    const dynamic_array<RichTextTag>* tags, float scale)
{
    if (!IsDynamic())
        return true;
    if (Object::IDToPointer(m_Font.GetTexture()) == nullptr && !ResetCachedTexture())
        return false;

    NeededGlyphs needed;
    dynamic_array<TextFormat> formats(kMemTempAlloc);
    InitFormatStack(formats, style, ColorRGBA32(255, 255, 255, 255), size);
    size_t nextTag = 0;
    for (int64_t i = 0;;)
    {
        // Tags must be sorted by start. A tag's own characters request no glyphs: one at 3 with
        // length 3 moves i from 3 to 6. The loop takes adjacent tags together, and the end check
        // comes after it because a tag may close the text.
        while (tags != nullptr && nextTag < tags->size() && (*tags)[nextTag].start <= i)
        {
            ApplyTag(formats, (*tags)[nextTag]);
            i += (*tags)[nextTag].length;
            ++nextTag;
        }
        if (i >= count)
            break;
        const TextFormat& format = formats.back();
        GlyphCacheKey key;
        key.index = uint32_t(CharacterToIndex(chars[i]));
        key.size = std::min(format.size != 0 ? format.size : m_Font.GetFontSize(), kMaxFontSize);
        key.style = uint32_t(format.style);
        key.scale = scale;
        needed.Add(key);
        ++i;
    }

    bool rebuilt = false;
    for (NeededSet::iterator key = needed.keys.begin(); key != needed.keys.end();)
    {
        // Turns the key's index back into a 16-bit character code: index 62 with start offset 3
        // gives 65.
        const int32_t character = int32_t((key->index + uint32_t(m_AsciiStartOffset)) & 0xFFFFu);
        if (!IsDynamicCharacterAvailable(character)
            || HasCharacterInTexture(character, key->size, int32_t(key->style), nullptr, scale))
        {
            ++key;
            continue;
        }
        if (AddCharacterToTexture(character, key->size, int32_t(key->style), scale))
        {
            ++key;
            continue;
        }
        // The texture is full: grow when a rebuild did not help, else keep this frame's glyphs
        // and size the texture for them.
        const int32_t glyphPixels = int32_t(std::floor(float(needed.maxSize) * scale + 0.5f));
        if (rebuilt)
        {
            GrowTexture(glyphPixels);
        }
        else
        {
            // Glyphs used earlier in this frame join the needed set before the reset empties the
            // cache, so text already laid out in this frame gets them back.
            const int32_t frame = GetTimeSource().GetFrameCount();
            double occupied = 0;
            for (const CharacterInfo& entry : m_GlyphCache)
            {
                occupied += double(entry.size) * double(entry.size);
                if (entry.lastUsedFrame == frame)
                    needed.Add(GetGlyphCacheKey(entry));
            }
            const double area = double(m_TextureWidth) * double(m_TextureHeight);
            // Density is squared glyph size per texture pixel, measured on the present content.
            // With 32768 occupied in 256 x 256 it is 0.5, so a needed sum of 40000 asks for about
            // 88000 pixels with the tenth added, and one doubling is enough. An empty cache takes
            // 2.0.
            const double density = !m_GlyphCache.empty() && occupied >= 1 ? occupied / area : 2.0;
            const double requiredArea = std::floor(needed.sumSq / density * 1.1 + 0.5);
            // Past the size limit the reset below fails with its message.
            while (double(m_TextureWidth) * double(m_TextureHeight) < requiredArea
                && m_TextureWidth <= kMaxFontTextureSize && m_TextureHeight <= kMaxFontTextureSize)
                GrowTexture(glyphPixels);
        }
        if (!ResetCachedTexture())
            return false;
        rebuilt = true;
        key = needed.keys.begin();
    }

    // Glyphs written into the CPU-side image reach the device once per request.
    if (m_PendingApply)
    {
        Object* texture = Object::IDToPointer(m_Font.GetTexture());
        if (texture != nullptr && texture->IsDerivedFrom(Texture2D::GetTypeStatic()))
            static_cast<Texture2D*>(texture)->Apply(false, false);
        m_PendingApply = false;
    }
    if (rebuilt)
    {
        ++m_RebuildNesting;
        OnFontTextureRebuilt();
        --m_RebuildNesting;
        // If the mesh refresh rebuilds this font again through a nested request, that call still
        // sees a nonzero count, so scripts are told once, by the outermost request.
        if (m_RebuildNesting == 0)
            InvokeTextureRebuilt();
    }
    return true;
}

// Returns how many leading characters fit in width: advances 5, 6 and 7 with width 12 give 2. A
// sum equal to width still fits, and a zero advance ends the search with -1.
int32_t FontImpl::GetCharacterIndexAtWidth(const uint16_t* chars, int32_t count, int32_t size, int32_t style, float width)
{
    if (count <= 0)
        return 0;
    RequestCharacters(chars, count, size, style, nullptr, 1);
    float sum = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const float advance = GetCharacterAdvance(chars[i], size, style, nullptr, 1);
        if (advance == 0)
            return -1;
        sum += advance;
        if (sum > width)
            return i;
    }
    return count;
}

void FontImpl::InvokeTextureRebuilt()
{
    ScriptingMethodPtr method = TextRenderingScriptingClasses::GetMethod(TextRenderingScriptingClasses::kFontInvokeTextureRebuilt);
    if (method == nullptr)
        return;
    ScriptingObjectPtr wrapper = m_Font.GetScriptHandle().GetTarget();
    if (wrapper == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddObject(wrapper);
    invocation.Invoke();
}

void ResetAllFontTextures()
{
    dynamic_array<Object*> fonts(kMemTempAlloc);
    Object::FindObjectsOfType(Font::GetTypeStatic(), fonts);
    // Fonts are kept by instance ID and looked up again just before their reset, so one that is
    // gone by then is skipped instead of reached through a stale pointer.
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    for (Object* font : fonts)
        instanceIDs.push_back(font->GetInstanceID());
    for (int32_t id : instanceIDs)
        if (Font* font = static_cast<Font*>(Object::IDToPointer(id)))
            font->GetImpl().ResetCachedTexture();
    OnFontTextureRebuilt();
}
}
