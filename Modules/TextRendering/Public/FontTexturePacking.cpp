// A dynamic font's texture: glyph cells packed block by block from each block's top-left
// corner, the texture's growth, and its reset (cleared, re-created when needed).
#include "Modules/TextRendering/Public/FontImpl.h"

#include "Modules/TextRendering/Public/DynamicFontFreeType.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Logging/LogRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Packs glyph images into square blocks of the font texture, filling one block at a time.
// AddCharacterToTexture renders a glyph, asks FindFreePosition for a cell, writes the pixels and
// records the glyph's rectangles; it returns false when the last block has no room. The caller
// then changes the planned size with GrowTexture and must call ResetCachedTexture, which makes the
// real texture match and restarts the packing. Cell positions are relative to the current block
// until the pixels are written.
#define TRELM_LOG_SOURCE "Modules/TextRendering/Public/FontTexturePacking.cpp"

namespace TextRendering
{
namespace
{
// One byte of coverage per pixel: texture format 1, uploaded as graphics format 54.
constexpr int kAlpha8TextureFormat = 1;
constexpr int kR8GraphicsFormat = 54;
constexpr size_t kStackClearBytes = 2000;

// Rounds up to a power of two: 100 gives 128, 128 stays, 0 stays 0. The loop stops at 0x80000000
// because one more shift would give 0 and never end.
uint32_t NextPowerOfTwo(uint32_t n)
{
    if (n == 0)
        return 0;
    uint32_t power = 1;
    while (power < n && power < 0x80000000u)
        power <<= 1;
    return power;
}

// Without a device (a program laying text out to no screen) there is nothing to upload to: the
// glyphs go into the texture's CPU-side image.
bool PartialUpdatesSupported() { return IsGfxDeviceValid() && !GetGraphicsCaps().partialTextureUpdatesUnsupported; }

Texture2D* FontTexture2D(const Font& font)
{
    Object* texture = Object::IDToPointer(font.GetTexture());
    return texture != nullptr && texture->IsDerivedFrom(Texture2D::GetTypeStatic()) ? static_cast<Texture2D*>(texture) : nullptr;
}

// Copies rows of width bytes into the texture's CPU-side image at (x, y).
void BlitIntoImage(Texture2D& texture, const uint8_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height)
{
    ImageReference image;
    if (!texture.GetImageReference(image, 0, 0))
        return;
    // A rectangle that does not fit is dropped whole, not clipped.
    if (x < 0 || y < 0 || x + width > image.GetWidth() || y + height > image.GetHeight())
        return;
    for (int32_t row = 0; row < height; ++row)
        memcpy(image.GetRowPtr(y + row) + x, pixels + size_t(row) * size_t(width), size_t(width));
}
}

void FontImpl::ResetPackingState()
{
    m_FreePositions.clear();
    m_PlacedCells.clear();
    // Clearing the set invalidated the old iterator, so m_CurrentPosition must be set again here.
    // The block index is left to the callers.
    m_CurrentPosition = m_FreePositions.insert(Vector2Int(0, 0)).first;
}

bool FontImpl::IsCellFree(int32_t x, int32_t y, int32_t width, int32_t height) const
{
    const int64_t block = m_BlockSize;
    if (x < 0 || y < 0 || int64_t(x) + width > block || int64_t(y) + height > block)
        return false;
    // Cells that merely touch do not overlap: a cell covering 0 to 10 leaves x = 10 free.
    for (const RectInt& cell : m_PlacedCells)
        if (cell.x + cell.width > x && cell.y < y + height && cell.x < x + width && cell.y + cell.height > y)
            return false;
    return true;
}

// Doubles the shorter side, or the height when both are equal: 256 x 256 becomes 256 x 512, then
// 512 x 512. A block gets room for about four glyphs a side: 40 pixels ask for 160, rounded to
// 256, but never more than the width. Just the planned numbers change here.
void FontImpl::GrowTexture(int32_t glyphPixels)
{
    if (m_TextureWidth < m_TextureHeight)
        m_TextureWidth *= 2;
    else
        m_TextureHeight *= 2;
    m_BlockSize = std::min(m_TextureWidth, std::max(m_BlockSize, NextPowerOfTwo(uint32_t(std::max(glyphPixels, 0)) * 4)));
}

// Searches from the last position to the end, then once more from the start, then moves to the
// next block. Leaving a block discards its free positions, so it is not filled further until a
// reset. A cell larger than a block fails in all the remaining blocks and so ends as a full
// texture.
bool FontImpl::FindFreePosition(int32_t cw, int32_t ch, FreePositionSet::iterator& position)
{
    for (;;)
    {
        for (position = m_CurrentPosition; position != m_FreePositions.end(); ++position)
            if (IsCellFree(position->x, position->y, cw, ch))
                return true;
        if (m_CurrentPosition != m_FreePositions.begin())
        {
            m_CurrentPosition = m_FreePositions.begin();
            continue;
        }
        const uint32_t blocks = (m_TextureHeight / m_BlockSize) * (m_TextureWidth / m_BlockSize);
        if (m_BlockIndex + 1 >= blocks)
            return false;
        ++m_BlockIndex;
        ResetPackingState();
    }
}

void FontImpl::WriteGlyphPixels(const uint8_t* image, int32_t x, int32_t y, int32_t width, int32_t height)
{
    Texture2D* texture = FontTexture2D(m_Font);
    if (texture == nullptr)
        return;
    if (PartialUpdatesSupported())
    {
        GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), image, size_t(width) * size_t(height), 0, x, y, width,
            height, kR8GraphicsFormat, 0);
        return;
    }
    // Rows must be tightly packed, width bytes each. This path uploads nothing yet; the flag makes
    // RequestCharacters apply the image after its last glyph.
    BlitIntoImage(*texture, image, x, y, width, height);
    m_PendingApply = true;
}

bool FontImpl::AddCharacterToTexture(int32_t character, int32_t size, int32_t style, float scale)
{
    GlyphBitmap glyph;
    RenderGlyphBitmap(m_Font, character, size, style | int32_t(m_DefaultStyle), scale, glyph);
    float advance = glyph.advance;
    if (m_ShouldRoundAdvanceValue)
        advance = std::floor(advance + 0.5f);
    int32_t w = glyph.width;
    int32_t h = glyph.rows;
    // A glyph with a size but no pixels becomes empty with no advance, while one without a size,
    // such as a blank, keeps its advance.
    if (glyph.pixels == nullptr && w * h != 0)
    {
        w = 0;
        h = 0;
        advance = 0;
    }

    // Glyphs wider than tall are stored turned, so cells stay tall and blocks fill densely.
    dynamic_array<uint8_t> turned(kMemTempAlloc);
    const uint8_t* image = glyph.pixels;
    bool flipped = false;
    if (image != nullptr && w > h)
    {
        // Pixel (i, j) goes to row w - 1 - i, column h - 1 - j of an image whose rows are h long.
        // In a 3 x 2 glyph, (0, 0) lands at 2 * 2 + 1 = 5 and (2, 1) at 0. From the swap on, w and
        // h describe the turned image.
        turned.resize_uninitialized(size_t(w) * size_t(h));
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i)
                turned[size_t(w - 1 - i) * size_t(h) + size_t(h - 1 - j)] = image[size_t(j) * size_t(glyph.pitch) + size_t(i)];
        image = turned.data();
        flipped = true;
        std::swap(w, h);
    }
    else if (image != nullptr && glyph.pitch > w)
    {
        // Drops the bytes between rows, since the write below takes rows without gaps.
        turned.resize_uninitialized(size_t(w) * size_t(h));
        for (int32_t j = 0; j < h; ++j)
            memcpy(turned.data() + size_t(j) * size_t(w), image + size_t(j) * size_t(glyph.pitch), size_t(w));
        image = turned.data();
    }

    // The quad is in unscaled units, so padding in texture pixels is divided by scale: 1 pixel at
    // scale 2 widens each side by 0.5.
    const float pad = float(m_CharacterPadding) / scale;
    const Rectf vert(glyph.vertX - pad, glyph.vertY + pad, glyph.vertWidth + 2 * pad, glyph.vertHeight - 2 * pad);
    const int32_t cw = w + m_CharacterSpacing + 2 * m_CharacterPadding;
    const int32_t ch = h + m_CharacterSpacing + 2 * m_CharacterPadding;

    FreePositionSet::iterator position;
    if (!FindFreePosition(cw, ch, position))
        return false;
    int32_t x = position->x;
    int32_t y = position->y;
    // Slides the cell left, then up, until it meets another cell or the block's edge, which closes
    // gaps the candidate corners leave.
    while (IsCellFree(x - 1, y, cw, ch))
        --x;
    while (IsCellFree(x, y - 1, cw, ch))
        --y;
    m_PlacedCells.push_back(RectInt{x, y, cw, ch});
    FreePositionSet::iterator next = position;
    // The step forward must come before the erase, which invalidates position. If next is the end,
    // the following search wraps to the start.
    ++next;
    m_FreePositions.erase(position);
    m_CurrentPosition = next;
    if (uint32_t(x + cw) < m_BlockSize)
        m_FreePositions.insert(Vector2Int(x + cw, y));
    if (uint32_t(y + ch) < m_BlockSize)
        m_FreePositions.insert(Vector2Int(x, y + ch));

    // Blocks are numbered row by row. With block size 128 and width 256, block 3 has origin 384,
    // so x moves by 384 % 256 = 128 and y by 384 / 256 * 128 = 128.
    const uint64_t origin = uint64_t(m_BlockSize) * m_BlockIndex;
    x += int32_t(origin % m_TextureWidth);
    y += int32_t(origin / m_TextureWidth * m_BlockSize);
    if (image != nullptr)
        WriteGlyphPixels(image, x + m_CharacterPadding, y + m_CharacterPadding, w, h);

    const float W = float(m_TextureWidth);
    const float H = float(m_TextureHeight);
    const int32_t p = m_CharacterPadding;
    // The rectangle includes the padding but not the spacing, and starts at the lower edge with a
    // negative height: h = 12 and padding 1 at y = 0 in a 256 texture give y = 14/256 and height
    // -14/256.
    const Rectf uv(float(x) / W, float(y + h + 2 * p) / H, float(w + 2 * p) / W, -float(h + 2 * p) / H);
    AddCharacterInfo(uv, vert, character, flipped, size, style, advance, scale);
    return true;
}

bool FontImpl::ResetCachedTexture()
{
    if (!IsDynamic())
        return true;
    const uint32_t limit = std::min(uint32_t(std::max(GetGraphicsCaps().maxTextureSize, 1)), kMaxFontTextureSize);
    if (m_TextureWidth > limit || m_TextureHeight > limit)
    {
        TRELM_ERROR_OBJECT(m_Font.GetInstanceID(),
            "Failed to update dynamic font (%s) texture; all the needed characters do not fit onto a single texture (max size %i). Try using less text or a smaller font size.",
            m_Font.GetName(), int(limit));
        // Back to an allowed size, so a later request with less text can succeed. The glyph cache
        // is still intact on this path.
        m_TextureWidth = limit;
        m_TextureHeight = limit;
        return false;
    }
    m_CharacterRects.set_capacity(0);
    m_GlyphCache.clear();
    Texture2D* texture = FontTexture2D(m_Font);
    if (texture == nullptr)
        return false;
    const bool partial = PartialUpdatesSupported();
    texture->SetIsReadable(!partial);
    const GfxDeviceRenderer renderer = IsGfxDeviceValid() ? GetGfxDevice().GetRenderer() : GfxDeviceRenderer::kNull;
    // GLES and Metal get a new texture at each reset; other renderers keep one that is uploaded
    // and has the right size.
    const bool recreate = IsGfxRendererGLES(renderer) || renderer == GfxDeviceRenderer::kMetal
        || uint32_t(texture->GetDataWidth()) != m_TextureWidth || uint32_t(texture->GetDataHeight()) != m_TextureHeight
        || !texture->IsUploaded();
    if (recreate)
    {
        if (!texture->InitTexture(int(m_TextureWidth), int(m_TextureHeight), kAlpha8TextureFormat, 0, 1, 1, nullptr))
            return false;
        texture->Apply(false, false);
    }

    const size_t bytes = size_t(m_TextureWidth) * size_t(m_TextureHeight);
    uint8_t stackZeros[kStackClearBytes];
    dynamic_array<uint8_t> heapZeros(kMemTempAlloc);
    uint8_t* zeros = stackZeros;
    if (bytes >= kStackClearBytes)
    {
        heapZeros.resize_uninitialized(bytes);
        zeros = heapZeros.data();
    }
    memset(zeros, 0, bytes);
    if (partial)
    {
        GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), zeros, bytes, 0, 0, 0, int(m_TextureWidth),
            int(m_TextureHeight), kR8GraphicsFormat, 0);
    }
    else
    {
        BlitIntoImage(*texture, zeros, 0, 0, int32_t(m_TextureWidth), int32_t(m_TextureHeight));
        texture->Apply(false, false);
    }
    m_PendingApply = false;

    ResetPackingState();
    m_BlockIndex = 0;
    const uint32_t fontPixels = uint32_t(std::max(m_Font.GetFontSize(), 0));
    // A block spans at least eight font sizes, capped by the width: size 16 gives 128. A block
    // already larger is kept, since GrowTexture may have raised it.
    m_BlockSize = std::min(m_TextureWidth, std::max(m_BlockSize, NextPowerOfTwo(fontPixels * 8)));
    return true;
}
}
