// The stored font (version 5) and its glyphs (CharacterInfo, version 2): one field walk for
// every transfer kind; only the type-checked read converts older versions.
#include "Modules/TextRendering/Public/Font.h"

#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include <cmath>

// Walks the fields of fonts and glyphs in one fixed order, which is the stored layout: the plain
// reader goes by position, so moving a line changes the format. Some fields also steer later ones:
// the convert case decides what happens to the glyphs, and line spacing and ascent yield the
// descent of older fonts. Conversions sit in SafeBinaryRead branches, and grid fonts are turned
// into ordinary glyph entries near the end, once the start offset and the stored glyphs are in
// place.
template<class TransferFunction>
void CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(index, "index");
    transfer.Transfer(uv, "uv");
    transfer.Transfer(vert, "vert");
    transfer.Transfer(advance, "advance");
    transfer.Transfer(flipped, "flipped");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // An older glyph takes its quad's width as advance: a quad 6 wide advances by 6.
        if (!transfer.IsCurrentVersion())
            advance = vert.width;
    }
}

namespace TextRendering
{
namespace
{
// One stored character code with its advance, named like a stored pair so that the type-checked
// read can match it.
struct PerCharacterAdvance
{
    int32_t first = 0;
    float second = 0;

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// A grid font of stored version 3 or lower: countX x countY cells of equal size, each a glyph.
void ConvertGridFont(SafeBinaryRead& transfer, FontImpl& impl)
{
    bool gridFont = false;
    transfer.Transfer(gridFont, "m_GridFont");
    if (!gridFont)
        return;
    int32_t countX = 0;
    int32_t countY = 0;
    transfer.Transfer(countX, "m_FontCountX");
    transfer.Transfer(countY, "m_FontCountY");
    dynamic_array<PerCharacterAdvance> advances(kMemTempAlloc);
    transfer.Transfer(advances, "m_PerCharacterKerning");
    // The negative column count stands in until the font awakes with its texture: -16 on a texture
    // 256 wide becomes 16 / 256.
    impl.m_PixelScale = -float(countX);
    // The cells are made, not read: a grid holds at most one glyph per UTF-16 code.
    if (countX <= 0 || countY <= 0 || int64_t(countX) * int64_t(countY) > 65536)
        return;
    const float u = 1.0f / float(countX);
    const float v = 1.0f / float(countY);
    const int32_t cells = countX * countY;
    impl.m_CharacterRects.reserve(impl.m_CharacterRects.size() + size_t(cells));
    for (int32_t i = 0; i < cells; ++i)
    {
        const float column = float(int16_t(i % countX));
        const float row = float(int16_t(i / countX));
        // Cells run from the top row down while v runs up. In a 16 x 16 grid, cell 33 is column 1,
        // row 2, so top is 0.875 and the rectangle starts at 0.8125.
        const float top = 1.0f - row * v;
        CharacterInfo info;
        info.index = uint32_t(i);
        info.uv = Rectf(column * u, top - v, (u + column * u) - column * u, top - (top - v));
        info.vert = Rectf(0, 0, 1, -1);
        info.advance = 1;
        // Searched from the back, so the last of several entries for a character wins. Codes are
        // shifted by the start offset: 65 with offset 32 sets cell 33.
        for (size_t k = advances.size(); k-- > 0;)
        {
            if (int64_t(advances[k].first) - impl.m_AsciiStartOffset == i)
            {
                info.advance = advances[k].second;
                break;
            }
        }
        impl.m_CharacterRects.push_back(info);
    }
}

// A map keeps one value per key, in key order.
void SortKerning(dynamic_array<KerningPair>& kerning)
{
    auto keyLess = [](const KerningPair& a, const KerningPair& b) {
        return a.first.first != b.first.first ? a.first.first < b.first.first : a.first.second < b.first.second;
    };
    // The sort must be stable: equal keys stay in stored order and unique keeps the first, so the
    // earliest stored value of a repeated pair survives.
    std::stable_sort(kerning.begin(), kerning.end(), keyLess);
    auto sameKey = [](const KerningPair& a, const KerningPair& b) {
        return a.first.first == b.first.first && a.first.second == b.first.second;
    };
    kerning.erase(std::unique(kerning.begin(), kerning.end(), sameKey), kerning.end());
}
}

template<class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    constexpr bool kSafeRead = std::is_same_v<TransferFunction, SafeBinaryRead>;
    transfer.SetVersion(5);
    Super::Transfer(transfer);
    FontImpl& impl = *m_Impl;
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    if constexpr (kSafeRead)
    {
        // Version 1 stored the spacing one lower: 2.5 becomes 3.5. This has to precede the descent
        // below, which uses the corrected value.
        if (transfer.IsOldVersion(1))
            m_LineSpacing += 1.0f;
    }
    // Starts from the present size, so a read that does not find the field leaves the size as it
    // was.
    float fontSize = float(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", 1);
    if constexpr (TransferFunction::kIsReading)
    {
        // Truncated toward zero; a value outside int32 (or NaN) keeps the size.
        if (std::isfinite(fontSize) && std::fabs(fontSize) < 2147483520.0f)
            m_FontSize = int32_t(fontSize);
    }
    transfer.Transfer(m_Texture, "m_Texture", 1);
    transfer.Align();
    transfer.Transfer(impl.m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(impl.m_Tracking, "m_Tracking");
    transfer.Transfer(impl.m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(impl.m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(impl.m_ConvertCase, "m_ConvertCase");
    // IsDynamic depends on m_ConvertCase, so during a read the value just taken from the stream
    // decides, not the one the font had before.
    if (impl.IsDynamic())
    {
        // A dynamic font's glyphs are made at run time: stored empty, read and dropped.
        dynamic_array<CharacterInfo> dropped(kMemTempAlloc);
        // Writing sends this empty local array, so glyphs held in memory survive a save.
        transfer.Transfer(dropped, "m_CharacterRects");
    }
    else
    {
        transfer.Transfer(impl.m_CharacterRects, "m_CharacterRects");
    }
    transfer.Align();
    MapField<KerningPair> kerning{&impl.m_KerningValues};
    transfer.Transfer(kerning, "m_KerningValues", 1);
    if constexpr (TransferFunction::kIsReading)
        SortKerning(impl.m_KerningValues);
    transfer.Transfer(impl.m_PixelScale, "m_PixelScale", 1);
    transfer.Align();
    // Faces opened from the bytes read them in place.
    if constexpr (TransferFunction::kIsReading)
        impl.ResetFaces();
    transfer.Transfer(impl.m_FontData, "m_FontData", 1);
    transfer.Align();
    transfer.Transfer(impl.m_Ascent, "m_Ascent", 1);
    bool descentDerived = false;
    if constexpr (kSafeRead)
    {
        if (transfer.IsVersionSmallerOrEqual(4))
        {
            // Up to version 4 the stored descent is ignored: ascent 10 and spacing 2.5 give 7.5.
            impl.m_Descent = impl.m_Ascent - m_LineSpacing;
            descentDerived = true;
        }
    }
    if (!descentDerived)
        transfer.Transfer(impl.m_Descent, "m_Descent", 1);
    transfer.Transfer(impl.m_DefaultStyle, "m_DefaultStyle", 1);
    transfer.Transfer(impl.m_FontNames, "m_FontNames", 1);
    transfer.Align();
    transfer.Transfer(impl.m_FallbackFonts, "m_FallbackFonts", 1);
    transfer.Align();
    transfer.Transfer(impl.m_FontRenderingMode, "m_FontRenderingMode");
    if constexpr (kSafeRead)
    {
        // Runs after m_CharacterRects and m_PixelScale were read, because it appends to the first
        // and overwrites the second.
        if (transfer.IsVersionSmallerOrEqual(3))
            ConvertGridFont(transfer, impl);
    }
    transfer.Transfer(impl.m_UseLegacyBoundsCalculation, "m_UseLegacyBoundsCalculation", 1);
    transfer.Transfer(impl.m_ShouldRoundAdvanceValue, "m_ShouldRoundAdvanceValue", 1);
}
TRELM_IMPLEMENT_SERIALIZE(Font)
}
