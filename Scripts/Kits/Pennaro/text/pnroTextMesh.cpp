/*
 * Turns a text record and a bitmap font into a mesh with four vertices per character cell, and
 * keeps it in step with later changes. Setters that alter the look write the record and raise
 * dirty flags, which queue the object once with the update hub. The commit then makes new arrays,
 * refills the existing ones or only recolours, depending on the flags and the text's length. The
 * font must be resolved and the text wrapped before geometry is prepared. Mesh output goes through
 * one replaceable surface, and the arrays kept here must match what that surface was last given.
 */
#include "Scripts/Kits/Pennaro/text/pnroTextMesh.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/camera/pnroCamera.h"
#include "Scripts/Kits/Pennaro/core/KitSizeBounds.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/core/pnroRebuildable.h"
#include "Scripts/Kits/Pennaro/core/pnroUpdateHub.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/text/ScriptMeshSurface.h"
#include "Scripts/Kits/Pennaro/text/TextMeshSurface.h"
#include "Scripts/Kits/Pennaro/text/pnroFontData.h"
#include "Scripts/Kits/Pennaro/text/pnroTextMeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace Pennaro
{
using Tarnix::Collector;
using Tarnix::String;
using Builder = pnroTextMeshBuilder;

namespace TextMeshParts
{
TextMeshSurface* g_Surface = nullptr;

// For callers that cannot go on without a renderer: an object that has none raises a null
// reference here.
TE::Renderer& RendererOf(pnroTextMesh& mesh)
{
    TE::Renderer* renderer = mesh.GetRenderer();
    if (renderer == nullptr)
        RaiseNullReference();
    return *renderer;
}

constexpr TE::Color kWhite = {1.0f, 1.0f, 1.0f, 1.0f};

uint8_t Byte(float channel)
{
    // Clamping comes first because converting an out-of-range float to a byte is undefined in C++.
    // The result is cut off, not rounded: 0.5 gives 127.
    return uint8_t(std::clamp(channel, 0.0f, 1.0f) * 255.0f);
}

TE::Color32 Bytes(TE::Color c)
{
    return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

template<class T>
Tarnix::ArrayOf<T>* NewArray(int32_t count)
{
    return Tarnix::ArrayOf<T>::New(count);
}

bool SameVector(TE::Vector3 a, TE::Vector3 b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz < 9.9999994e-11f;
}

// The positions' bounds, centre z moved back by the render order.
TE::Bounds BoundsOf(Tarnix::ArrayOf<TE::Vector3>* positions, int32_t renderOrder)
{
    // With no positions both corners stay at zero, which gives bounds of zero size.
    TE::Vector3 low{0, 0, 0};
    TE::Vector3 high{0, 0, 0};
    for (int32_t v = 0; v < LengthOf(positions); ++v)
    {
        const TE::Vector3 p = (*positions)[v];
        // The first vertex replaces the zero start. Otherwise text lying between x 3 and 5 would
        // get bounds that reach back to 0.
        low = v == 0 ? p : TE::Vector3{std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = v == 0 ? p : TE::Vector3{std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    TE::Vector3 centre{(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f};
    // The measured centre z is replaced, not shifted: render order 3 gives -0.03 whatever depth
    // the vertices have. The size keeps the measured depth.
    centre.z = -0.01f * float(renderOrder);
    return TE::Bounds::FromCenterAndSize(centre, {high.x - low.x, high.y - low.y, high.z - low.z});
}

// RefreshFontInstance silently leaves things as they are when no font is set, so methods that need
// a font come through here and raise a null reference instead.
pnroFontData* FontOf(pnroTextMesh& mesh)
{
    if (!IsLive(mesh.fontInstance))
        RaiseNullReference();
    return mesh.fontInstance;
}
} // namespace TextMeshParts

TextMeshSurface& GetTextMeshSurface()
{
    // Built on the first call, even if another surface is set at that moment.
    static ScriptMeshSurface scriptMesh;
    return TextMeshParts::g_Surface != nullptr ? *TextMeshParts::g_Surface : scriptMesh;
}

void SetTextMeshSurface(TextMeshSurface* surface)
{
    TextMeshParts::g_Surface = surface;
}

// The starting values go into the legacy fields, because MigrateLegacyFields copies those over the
// record as long as its layoutVersion is not 1. The dirty flag is set directly, so nothing is
// queued yet; Awake does the first build.
void pnroTextMesh::Ctor()
{
    Collector::StoreReference(&layoutText, String::Empty());
    Collector::StoreReference(&legacyContent, String::Empty());
    legacyTintTop = TextMeshParts::kWhite;
    legacyTintBottom = TextMeshParts::kWhite;
    legacyAlignment = pnroTextAlignment::AlignBottomLeft;
    legacyScale = {1.0f, 1.0f, 1.0f};
    legacyCharacterLimit = 16;
    Collector::StoreReference(&textRecord, pnroTextRecord::New());
    dirtyFlags = BuffersDirty;
}

// --- properties -------------------------------------------------------------------------------------

pnroFontData* pnroTextMesh::get_fontAsset() { return Record()->fontAsset; }
// The font and the renderer's material change at once, while the geometry waits for the commit.
// The record keeps the font as assigned; fontInstance holds what GetEffective returned, which may
// be a platform variant.
void pnroTextMesh::set_fontAsset(pnroFontData* value)
{
    Collector::StoreReference(&Record()->fontAsset, value);
    // Without a font there is no instance to take, nor a material to give the renderer.
    Collector::StoreReference(&fontInstance, IsLive(value) ? value->GetEffective() : nullptr);
    if (IsLive(fontInstance))
        SyncRendererMaterial();
    MarkDirty(GeometryDirty);
}
String* pnroTextMesh::get_content() { return Record()->content; }
void pnroTextMesh::set_content(String* value)
{
    Collector::StoreReference(&Record()->content, value);
    // A text of another length needs no BuffersDirty here: the commit compares the wanted cells
    // with the arrays and turns to a full rebuild by itself.
    MarkDirty(GeometryDirty);
}
TE::Color pnroTextMesh::get_tintTop() { return Record()->tintTop; }
void pnroTextMesh::set_tintTop(TE::Color value)
{
    Record()->tintTop = value;
    // Positions and texture coordinates stay valid, so the commit can send colours alone. For a
    // channel-packed font it sends nothing, as the tint is not applied to those.
    MarkDirty(ColoursDirty);
}
TE::Color pnroTextMesh::get_tintBottom() { return Record()->tintBottom; }
void pnroTextMesh::set_tintBottom(TE::Color value)
{
    Record()->tintBottom = value;
    MarkDirty(ColoursDirty);
}
bool pnroTextMesh::get_tintGradient() { return Record()->tintGradient; }
void pnroTextMesh::set_tintGradient(bool value)
{
    Record()->tintGradient = value;
    MarkDirty(ColoursDirty);
}
pnroTextAlignment pnroTextMesh::get_alignment() { return Record()->alignment; }
void pnroTextMesh::set_alignment(pnroTextAlignment value)
{
    Record()->alignment = value;
    MarkDirty(GeometryDirty);
}
TE::Vector3 pnroTextMesh::get_glyphScale() { return Record()->glyphScale; }
void pnroTextMesh::set_glyphScale(TE::Vector3 value)
{
    Record()->glyphScale = value;
    MarkDirty(GeometryDirty);
}
bool pnroTextMesh::get_applyKerning() { return Record()->applyKerning; }
void pnroTextMesh::set_applyKerning(bool value)
{
    Record()->applyKerning = value;
    MarkDirty(GeometryDirty);
}
int32_t pnroTextMesh::get_characterLimit() { return Record()->characterLimit; }
void pnroTextMesh::set_characterLimit(int32_t value)
{
    Record()->characterLimit = value;
    // Asks for new arrays outright, where the other layout setters leave that decision to the
    // commit.
    MarkDirty(BuffersDirty);
}
int32_t pnroTextMesh::get_gradientIndex() { return Record()->gradientIndex; }
void pnroTextMesh::set_gradientIndex(int32_t value)
{
    pnroTextRecord* record = Record();
    // The index wraps around the font's gradient count: with 4 gradients, 6 becomes 2. Without a
    // live font, or with a count of 0, the value is stored as given, since a remainder by zero is
    // undefined.
    const int32_t count = IsLive(record->fontAsset) ? record->fontAsset->gradientCount : 0;
    record->gradientIndex = count != 0 ? value % count : value;
    MarkDirty(GeometryDirty);
}
bool pnroTextMesh::get_colourCodes() { return Record()->colourCodes; }
void pnroTextMesh::set_colourCodes(bool value)
{
    Record()->colourCodes = value;
    // Turning codes on or off changes which characters are laid out, so this is more than a change
    // of colour.
    MarkDirty(GeometryDirty);
}
bool pnroTextMesh::get_wrapEnabled() { return Record()->wrapEnabled; }
void pnroTextMesh::set_wrapEnabled(bool value)
{
    // Setting the same value again costs no rebuild here, unlike in the setters above, which mark
    // the text dirty in any case.
    if (Record()->wrapEnabled == value)
        return;
    textRecord->wrapEnabled = value;
    MarkDirty(GeometryDirty);
}
int32_t pnroTextMesh::get_wrapWidth() { return Record()->wrapWidth; }
void pnroTextMesh::set_wrapWidth(int32_t value)
{
    if (Record()->wrapWidth == value)
        return;
    textRecord->wrapWidth = value;
    MarkDirty(GeometryDirty);
}
float pnroTextMesh::get_letterGap() { return Record()->letterGap; }
void pnroTextMesh::set_letterGap(float value)
{
    if (Record()->letterGap == value)
        return;
    textRecord->letterGap = value;
    MarkDirty(GeometryDirty);
}
float pnroTextMesh::get_lineGap() { return Record()->lineGap; }
void pnroTextMesh::set_lineGap(float value)
{
    if (Record()->lineGap == value)
        return;
    textRecord->lineGap = value;
    MarkDirty(GeometryDirty);
}
// The renderer holds the order in force, so a change made directly on it is seen here.
int32_t pnroTextMesh::get_renderOrder()
{
    MigrateLegacyFields();
    return TextMeshParts::RendererOf(*this).GetSortingOrder();
}
void pnroTextMesh::set_renderOrder(int32_t value)
{
    // Also makes sure the record exists, which the direct use of textRecord below relies on.
    MigrateLegacyFields();
    TE::Renderer& renderer = TextMeshParts::RendererOf(*this);
    if (renderer.GetSortingOrder() == value)
        return;
    // The record's copy feeds the bounds. Nothing is marked dirty, so the bounds take the new
    // order with the next geometry write, while the renderer has it at once.
    textRecord->renderOrder = value;
    renderer.SetSortingOrder(value);
}
String* pnroTextMesh::get_layoutText()
{
    // The wrapped text is returned as last laid out; after a change of content it stays the
    // earlier one until a commit or a query refreshes it.
    MigrateLegacyFields();
    return layoutText;
}

// --- state ------------------------------------------------------------------------------------------

void pnroTextMesh::MarkDirty(int32_t flags)
{
    // Flags add up until the commit while the object is queued only once. Setting the content and
    // then a tint gives one commit that sees both changes.
    dirtyFlags |= flags;
    if (queuedForCommit)
        return;
    queuedForCommit = true;
    pnroUpdateHub::QueueCommit(this);
}

// Copies the older per-field settings into the record, once. The version mark keeps later calls
// from overwriting edits made to the record since. The render order is not copied, as it has no
// legacy field. Returning this lets a caller go straight on to the record.
pnroTextMesh* pnroTextMesh::MigrateLegacyFields()
{
    if (textRecord == nullptr)
        Collector::StoreReference(&textRecord, pnroTextRecord::New());
    pnroTextRecord* record = textRecord;
    if (record->layoutVersion == 1)
        return this;
    Collector::StoreReference(&record->fontAsset, legacyFont);
    Collector::StoreReference(&record->content, legacyContent);
    record->tintTop = legacyTintTop;
    record->tintBottom = legacyTintBottom;
    record->tintGradient = legacyTintGradient;
    record->gradientIndex = legacyGradientIndex;
    record->alignment = legacyAlignment;
    record->glyphScale = legacyScale;
    record->applyKerning = legacyKerning;
    record->characterLimit = legacyCharacterLimit;
    record->colourCodes = legacyColourCodes;
    record->wrapEnabled = legacyWrapEnabled;
    record->wrapWidth = legacyWrapWidth;
    record->letterGap = legacyLetterGap;
    record->lineGap = legacyLineGap;
    record->layoutVersion = 1;
    return this;
}

// Resolves the font again each time, because its cached variant or material may have been dropped
// since. Without a record or a live font the old fontInstance stays, so callers must check it. The
// glyph map is built here so that lookups can follow directly.
void pnroTextMesh::RefreshFontInstance()
{
    if (textRecord == nullptr || !IsLive(textRecord->fontAsset))
        return;
    Collector::StoreReference(&fontInstance, textRecord->fontAsset->GetEffective());
    fontInstance->BuildGlyphMap();
}

void pnroTextMesh::RefreshLayoutText()
{
    Collector::StoreReference(&layoutText, WrapText(Record()->content));
}

// Wraps greedily: characters are added while they fit, and an overflow goes back to the last space
// on the line. The given string itself is returned when wrapping is off, the width is 0 or the
// font has no texel scale; otherwise a new string is made.
String* pnroTextMesh::WrapText(String* text)
{
    RefreshFontInstance();
    pnroTextRecord* record = Record();
    pnroFontData* font = TextMeshParts::FontOf(*this);
    if (!record->wrapEnabled || record->wrapWidth == 0 || (font->texelScale.x == 0.0f && font->texelScale.y == 0.0f))
        return text;
    const int32_t length = text != nullptr ? text->GetLength() : 0;
    const char16_t* chars = text != nullptr ? text->GetChars() : nullptr;
    // The wrap width is counted in texels and turned into text units here: a width of 200 at 0.05
    // per texel gives a limit of 10.
    const float limit = font->texelScale.x * float(record->wrapWidth);
    const float scaleX = record->glyphScale.x;
    std::u16string out;
    out.reserve(size_t(length));
    // Take "ab cd" with every advance and right edge 1 and a limit of 4. The space leaves x at 3,
    // c ends at 4 and fits, d would end at 5. The output is cut back to "ab ", a newline is added,
    // and c and d are laid out again from x 0.
    float x = 0.0f;
    float spaceX = 0.0f;
    // The last space is remembered twice, by its place in the output and in the input, because
    // added newlines make the two drift apart. A spaceX above 0 means the current line has a space
    // to break at.
    size_t spaceOut = 0;
    int32_t spaceIndex = -1;
    bool skipNext = false;
    for (int32_t i = 0; i < length; ++i)
    {
        int32_t effective = 0;
        pnroGlyph* glyph = Builder::LookupGlyph(font, chars[i], effective);
        if (skipNext)
        {
            // The second caret of a pair was already written with the first, so "^^" stays two
            // characters in the output but is measured as one.
            skipNext = false;
            continue;
        }
        // A caret that ends the text cannot start a code and is laid out as an ordinary character.
        if (effective == u'^' && record->colourCodes && i + 1 < length)
        {
            if (chars[i + 1] != u'^')
            {
                // The code goes through unmeasured.
                out.push_back(u'^');
                // A code cut short by the end of the text must not be read past it: in a text of 5
                // with the caret at index 2, at most 2 characters are copied.
                const int32_t skip = std::min(Builder::InlineCodeSkip(chars[i + 1]), length - 1 - i);
                out.append(chars + i + 1, size_t(skip));
                i += skip;
                continue;
            }
            out.push_back(u'^');
            skipNext = true;
        }
        if (effective == u' ' || effective == u'\n')
        {
            if (effective == u' ')
            {
                // A space needs a glyph for its width; a newline does not.
                if (glyph == nullptr)
                    RaiseNullReference();
                // Spaces are not held against the limit. One that runs past it stays on its line,
                // and the next character causes the break.
                spaceX = x + (glyph->stepX + record->letterGap) * scaleX;
            }
            else
                spaceX = 0.0f;
            // Taken before the space is written, so this is the index of the space itself; the
            // break below keeps one character more than this.
            spaceOut = out.size();
            spaceIndex = i;
            x = spaceX;
            out.push_back(char16_t(effective));
            continue;
        }
        if (glyph == nullptr)
            RaiseNullReference();
        const float advance = (glyph->stepX + record->letterGap) * scaleX;
        // The glyph's own edge must fit, not its full advance. With a limit of 10, x at 9.4 and an
        // edge of 0.5 the glyph fits, even if an advance of 0.7 takes the pen to 10.1.
        if (x + glyph->cornerB.x * scaleX <= limit)
        {
            x += advance;
            out.push_back(char16_t(effective));
        }
        else if (spaceX > 0.0f)
        {
            // Break after the line's last space and lay out what followed it again.
            out.resize(spaceOut + 1);
            out.push_back(u'\n');
            x = 0.0f;
            // With no space left to go back to, a word wider than the whole line is cut in the
            // last branch instead of being laid out again without end.
            spaceX = 0.0f;
            // If the overflow came at a doubled caret, the pair is read again from its start, so
            // its second half must not be skipped yet.
            skipNext = false;
            // The loop's own step then moves to the character after the space.
            i = spaceIndex;
        }
        else
        {
            // No space to break at, so the word is cut before this character. It is written even
            // if it is wider than the limit, which keeps the loop moving forward.
            out.push_back(u'\n');
            x = advance;
            out.push_back(char16_t(effective));
        }
    }
    return String::NewUtf16(out.data(), int32_t(out.size()));
}

// Needs a font that has been through GetEffective, since that is what fills in liveMaterial. The
// renderer is written to only when its material differs.
void pnroTextMesh::SyncRendererMaterial()
{
    Material* material = TextMeshParts::FontOf(*this)->liveMaterial;
    TE::Renderer& renderer = TextMeshParts::RendererOf(*this);
    if (renderer.GetSharedMaterial() != material)
        renderer.SetSharedMaterial(material);
}

TE::Renderer* pnroTextMesh::GetRenderer()
{
    // A destroyed renderer is looked up again. A result that is not live is stored as a real null,
    // so callers can test with a plain pointer comparison.
    if (!IsLive(cachedRenderer))
    {
        TE::Renderer* found = GetComponent<TE::Renderer>();
        Collector::StoreReference(&cachedRenderer, IsLive(found) ? found : nullptr);
    }
    return cachedRenderer;
}

// --- building ---------------------------------------------------------------------------------------

void pnroTextMesh::Tint()
{
    // The caller must have made sure of the record and the font. Each vertex gets its tint
    // multiplied by its base colour in whole numbers: 128 and 128 give 64.
    pnroTextRecord* record = textRecord;
    const TE::Color32 top = TextMeshParts::Bytes(record->tintTop);
    const TE::Color32 bottom = TextMeshParts::Bytes(record->tintBottom);
    const bool premultiplied = fontInstance->colorsPremultiplied;
    for (int32_t k = 0; k < LengthOf(colours) && k < LengthOf(baseColours); ++k)
    {
        // Within each group of four, vertices 0 and 1 take the top tint and 2 and 3 the bottom
        // one. Without a gradient the top tint is used throughout.
        const TE::Color32 t = (k & 2) != 0 && record->tintGradient ? bottom : top;
        const TE::Color32 b = (*baseColours)[k];
        int32_t r = t.r * b.r / 255, g = t.g * b.g / 255, bl = t.b * b.b / 255;
        const int32_t a = t.a * b.a / 255;
        // The alpha used here already includes the base colour's: red 200 at alpha 128 becomes
        // 100. This has to match fonts whose colours are stored premultiplied.
        if (premultiplied)
        {
            r = r * a / 255;
            g = g * a / 255;
            bl = bl * a / 255;
        }
        (*colours)[k] = {uint8_t(r), uint8_t(g), uint8_t(bl), uint8_t(a)};
    }
}

void pnroTextMesh::WriteGeometry(bool rebuilt, Tarnix::ArrayOf<int32_t>* indices)
{
    TextMeshWrite write;
    write.rebuilt = rebuilt;
    write.positions = positions;
    write.uvs = uvs;
    write.gradientUvs = fontInstance->hasGradients ? gradientUvs : nullptr;
    write.indices = indices;
    // On a rewrite, tinted colours are left out because the commit sends them in a write of their
    // own. A channel-packed font gets no such write, so its colours must go along here.
    write.colours = rebuilt || fontInstance->channelPacked ? colours : nullptr;
    write.hasBounds = true;
    write.bounds = TextMeshParts::BoundsOf(positions, textRecord->renderOrder);
    GetTextMeshSurface().Write(*this, write);
}

void pnroTextMesh::BuildMeshFromScratch()
{
    if (!IsLive(fontInstance))
        return;
    TextMeshSurface& surface = GetTextMeshSurface();
    const bool hasMesh = surface.HasMesh(*this);
    // Without the buffers flag an existing mesh is left alone, even if the geometry is dirty.
    // Callers that want new arrays must raise BuffersDirty first.
    if ((dirtyFlags & BuffersDirty) == 0 && hasMesh)
        return;
    fontInstance->BuildGlyphMap();
    // The input is prepared from layoutText, so the wrapping has to be brought up to date before
    // it.
    RefreshLayoutText();
    pnroTextGeometryInput* input = Builder::PrepareInput(textRecord, fontInstance, layoutText);
    // Refused before its arrays are asked for, and drawn as nothing.
    const bool fits = Builder::WantedCells(input) <= kMaxTextCharacters;
    if (!fits)
        LogError("pnroTextMesh on '" + Utf8(GetGameObject()->GetName()) + "': " + Builder::TooManyCharacters(input) + "; nothing is drawn");
    // A refused text keeps both counts at 0. The empty arrays are still written, so the mesh no
    // longer shows the earlier text.
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    if (fits)
        Builder::GeometryCounts(input, vertexCount, indexCount);
    Collector::StoreReference(&positions, TextMeshParts::NewArray<TE::Vector3>(vertexCount));
    Collector::StoreReference(&uvs, TextMeshParts::NewArray<TE::Vector2>(vertexCount));
    Collector::StoreReference(&baseColours, TextMeshParts::NewArray<TE::Color32>(vertexCount));
    Collector::StoreReference(&gradientUvs, fontInstance->hasGradients ? TextMeshParts::NewArray<TE::Vector2>(vertexCount) : nullptr);
    auto* indices = TextMeshParts::NewArray<int32_t>(indexCount);
    if (fits)
        Builder::BuildGlyphGeometry(positions, uvs, gradientUvs, baseColours, 0, input);
    // For a channel-packed font both fields hold the same array. Tint must not run then, as it
    // would overwrite the base colours it reads.
    if (fontInstance->channelPacked)
        Collector::StoreReference(&colours, baseColours);
    else
    {
        Collector::StoreReference(&colours, TextMeshParts::NewArray<TE::Color32>(vertexCount));
        Tint();
    }
    if (fits)
        Builder::BuildQuadIndices(indices, 0, 0, input);
    WriteGeometry(true, indices);
    // The object may still be queued. Its commit then finds no flags and an existing mesh, and
    // writes nothing.
    dirtyFlags = 0;
}

void pnroTextMesh::ApplyPendingChanges()
{
    // The hub has taken it off its queue: the next change queues it again.
    queuedForCommit = false;
    RefreshFontInstance();
    // The flags are kept, so a change made without a font is still pending when the next commit
    // finds one.
    if (!IsLive(fontInstance))
        return;
    fontInstance->BuildGlyphMap();
    if ((dirtyFlags & BuffersDirty) != 0 || !GetTextMeshSurface().HasMesh(*this))
    {
        BuildMeshFromScratch();
        dirtyFlags = 0;
        return;
    }
    // The mesh exists and its buffers are not marked, so the arrays can be filled in place if the
    // new text needs the same number of cells.
    if ((dirtyFlags & GeometryDirty) != 0)
    {
        RefreshLayoutText();
        pnroTextGeometryInput* input = Builder::PrepareInput(textRecord, fontInstance, layoutText);
        // The arrays are sized by the text: another length needs others.
        if (4 * Builder::WantedCells(input) != LengthOf(positions))
        {
            // Without this flag the call below would return at once, because the mesh already
            // exists.
            dirtyFlags |= BuffersDirty;
            BuildMeshFromScratch();
            dirtyFlags = 0;
            return;
        }
        // The builder collapses the cells beyond the text itself.
        Builder::BuildGlyphGeometry(positions, uvs, gradientUvs, baseColours, 0, input);
        if (fontInstance->channelPacked)
            Collector::StoreReference(&colours, baseColours);
        WriteGeometry(false, nullptr);
        // The write reaches the engine, which may have destroyed this component meanwhile.
        if (!IsLive(this))
            return;
        // The builder has just rewritten the base colours, and with inline codes they may belong
        // to other characters now, so the tint has to be applied again.
        if (textRecord->colourCodes)
            dirtyFlags |= ColoursDirty;
    }
    // A channel-packed font's colours went out with the geometry, so a change of tint alone writes
    // nothing for it.
    if (!fontInstance->channelPacked && (dirtyFlags & ColoursDirty) != 0)
    {
        Tint();
        TextMeshWrite write;
        write.colours = colours;
        GetTextMeshSurface().Write(*this, write);
    }
    dirtyFlags = 0;
}

// Builds at once instead of waiting for the hub. Without forcing, an existing mesh is rebuilt only
// if its buffers are already marked.
void pnroTextMesh::Rebuild(bool forceBuffers)
{
    if (forceBuffers)
        MarkDirty(BuffersDirty);
    BuildMeshFromScratch();
}

void pnroTextMesh::ForceRebuild()
{
    if (IsLive(Record()->fontAsset))
    {
        // Resolves the font again, as its material may have been replaced, and hands the new one
        // to the renderer before the mesh is built. Without a live font the current instance is
        // kept.
        Collector::StoreReference(&fontInstance, textRecord->fontAsset->GetEffective());
        SyncRendererMaterial();
    }
    Rebuild(true);
}

void pnroTextMesh::CommitAllPending()
{
    pnroUpdateHub::FlushPending();
}

// --- queries ----------------------------------------------------------------------------------------

int32_t pnroTextMesh::GlyphCount()
{
    // Counts characters that take a cell: newlines and inline codes do not, spaces do, and a
    // doubled caret counts once. With codes on, "a^^b", a newline and "c" give 4.
    RefreshFontInstance();
    // Changes not yet committed must count too, so the wrapping is refreshed here. The flags stay
    // set, as the mesh itself is still to be written.
    if ((dirtyFlags & (GeometryDirty | BuffersDirty)) != 0)
        RefreshLayoutText();
    pnroFontData* font = TextMeshParts::FontOf(*this);
    const bool codes = Record()->colourCodes;
    const int32_t length = layoutText != nullptr ? layoutText->GetLength() : 0;
    const char16_t* chars = layoutText != nullptr ? layoutText->GetChars() : nullptr;
    int32_t count = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        int32_t effective = 0;
        Builder::LookupGlyph(font, chars[i], effective);
        // A newline is passed over only if the font lookup leaves it a newline; if it is replaced
        // by another code, it counts as a character.
        if (chars[i] == u'\n' && effective == u'\n')
            continue;
        if (codes && chars[i] == u'^' && i + 1 < length)
        {
            if (chars[i + 1] == u'^')
            {
                ++count;
                // Steps over the second caret. In the other branch the loop's own step accounts
                // for the caret and the skip for the code after it.
                ++i;
            }
            else
                i += Builder::InlineCodeSkip(chars[i + 1]);
            continue;
        }
        ++count;
    }
    return count;
}

int32_t pnroTextMesh::DrawnGlyphCount()
{
    // The limit caps what is drawn, not what GlyphCount reports: 20 characters with a limit of 16
    // give 16.
    return std::min(GlyphCount(), Record()->characterLimit);
}

bool pnroTextMesh::UsesGradientDigits()
{
    RefreshFontInstance();
    return Record()->colourCodes && TextMeshParts::FontOf(*this)->hasGradients;
}

TE::Vector2 pnroTextMesh::MeasureString(String* text)
{
    // The given text is measured as it stands, without wrapping; EstimateBounds is the one that
    // wraps first.
    RefreshFontInstance();
    return Builder::MeasureText(text, Builder::PrepareInput(Record(), TextMeshParts::FontOf(*this), layoutText));
}

TE::Bounds pnroTextMesh::EstimateBounds(String* text)
{
    RefreshFontInstance();
    pnroTextRecord* record = Record();
    pnroFontData* font = TextMeshParts::FontOf(*this);
    // Wrapped with the current settings but not stored, so layoutText and the mesh stay as they
    // are.
    String* wrapped = WrapText(text);
    pnroTextGeometryInput* input = Builder::PrepareInput(record, font, layoutText);
    const TE::Vector2 size = Builder::MeasureText(wrapped, input);
    const float dy = Builder::VerticalAnchorOffset(input, size.y);
    const float dx = Builder::HorizontalAnchorOffset(input, size.x);
    const float line = (font->lineStep + record->lineGap) * record->glyphScale.y;
    // The height is negated because the measured y is taken as negative. With a size of 4 by -2,
    // no anchor offsets and a line of 1, the centre is (2, 0) and the size 4 by 2.
    return TE::Bounds::FromCenterAndSize({dx + 0.5f * size.x, dy + 0.5f * size.y + line, 0.0f}, {size.x, -size.y, 0.0f});
}

// Answers yes when it cannot tell, that is without a live font or when the font names no live
// collection. Only a font tied to another collection says no.
bool pnroTextMesh::UsesCollection(pnroSpriteCollectionData* collection)
{
    pnroFontData* font = Record()->fontAsset;
    if (!IsLive(font) || !IsLive(font->materialSource))
        return true;
    return font->materialSource == collection;
}

void pnroTextMesh::FitScaleToScreenPixels()
{
    RefreshFontInstance();
    pnroFontData* font = TextMeshParts::FontOf(*this);
    const float z = GetTransform()->GetPosition().z;
    float size = 1.0f;
    pnroCamera* kitCamera = pnroCamera::CameraSeeingLayer(GetGameObject()->GetLayer());
    if (IsLive(kitCamera))
    {
        // An old font is reported, but the scale is still set, using the fit values it has.
        if (font->fontVersion <= 0)
        {
            TE::GameObject* object = GetGameObject();
            LogError("pnroTextMesh on '" + Utf8(object->GetName()) + "': its font data (version " + std::to_string(font->fontVersion) +
                     ") is too old to size to screen pixels exactly; rebuild the font");
        }
        // The world size of a pixel depends on how far the text lies from the camera along z, so
        // the camera's own z is taken off first.
        size = font->pixelFitA * font->pixelFitB * kitCamera->WorldUnitsPerPixelAt(z - kitCamera->GetTransform()->GetPosition().z);
    }
    else
    {
        // In perspective the size is the tangent of half the field of view, converted to radians,
        // times the distance: 60 degrees at distance 10 gives about 5.77. Without a main camera it
        // stays 1. The font's first fit value is applied in each case.
        TE::Camera* main = TE::Camera::GetMain();
        if (IsLive(main))
            size = main->GetOrthographic() ? main->GetOrthographicSize()
                                           : std::fabs(std::tan(main->GetFieldOfView() * 0.017453292f * 0.5f) * (z - main->GetTransform()->GetPosition().z));
        size *= font->pixelFitA;
    }
    const TE::Vector3 old = get_glyphScale();
    // Only the length of each axis is replaced, so mirrored text stays mirrored: (-2, 1, 1) with
    // size 0.5 becomes (-0.5, 0.5, 0.5). A zero counts as positive.
    const auto signOf = [](float value) { return value < 0.0f ? -1.0f : 1.0f; };
    set_glyphScale({size * signOf(old.x), size * signOf(old.y), size * signOf(old.z)});
}

// --- engine messages --------------------------------------------------------------------------------

void pnroTextMesh::Awake()
{
    pnroTextRecord* record = Record();
    if (IsLive(record->fontAsset))
        Collector::StoreReference(&fontInstance, record->fontAsset->GetEffective());
    // Forces the build below, which would otherwise leave a mesh that already exists untouched.
    dirtyFlags = BuffersDirty;
    if (IsLive(record->fontAsset))
    {
        BuildMeshFromScratch();
        SyncRendererMaterial();
    }
    // Clearing this without a font loses nothing: a font set later marks the geometry, and the
    // commit builds from scratch because there is no mesh yet.
    dirtyFlags = 0;
}

void pnroTextMesh::OnDestroy()
{
    // The mesh belongs to the surface, so it is given back through whichever one is in use now.
    GetTextMeshSurface().DestroyMesh(*this);
}

void RegisterTextMesh(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // Marks what is worked out from the record and the font. The legacy fields are deliberately
    // not among them: they must still be read from stored data for MigrateLegacyFields to copy.
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    using Self = pnroTextMesh;
    ClassBuilder<Self>(game, "", "pnroTextMesh")
        .Field("fontInstance", &Self::fontInstance, kRunTime)
        .Field("layoutText", &Self::layoutText, kRunTime)
        .Field("legacyFont", &Self::legacyFont)
        .Field("legacyContent", &Self::legacyContent)
        .Field("legacyTintTop", &Self::legacyTintTop)
        .Field("legacyTintBottom", &Self::legacyTintBottom)
        .Field("legacyTintGradient", &Self::legacyTintGradient)
        .Field("legacyGradientIndex", &Self::legacyGradientIndex)
        .Field("legacyAlignment", &Self::legacyAlignment)
        .Field("legacyScale", &Self::legacyScale)
        .Field("legacyKerning", &Self::legacyKerning)
        .Field("legacyCharacterLimit", &Self::legacyCharacterLimit)
        .Field("legacyColourCodes", &Self::legacyColourCodes)
        .Field("legacyWrapEnabled", &Self::legacyWrapEnabled)
        .Field("legacyWrapWidth", &Self::legacyWrapWidth)
        .Field("legacyLetterGap", &Self::legacyLetterGap)
        .Field("legacyLineGap", &Self::legacyLineGap)
        .Field("textRecord", &Self::textRecord)
        .Field("positions", &Self::positions, kRunTime)
        .Field("uvs", &Self::uvs, kRunTime)
        .Field("gradientUvs", &Self::gradientUvs, kRunTime)
        .Field("colours", &Self::colours, kRunTime)
        .Field("baseColours", &Self::baseColours, kRunTime)
        .Field("dirtyFlags", &Self::dirtyFlags, kRunTime)
        .Field("queuedForCommit", &Self::queuedForCommit, kRunTime)
        .Field("cachedRenderer", &Self::cachedRenderer, kRunTime)
        .Constructor<&Self::Ctor>()
        .Interface<pnroRebuildable>()
        .Method("get_fontAsset", &Self::get_fontAsset, RH::kAccessor)
        .Method("set_fontAsset", &Self::set_fontAsset, RH::kAccessor)
        .Method("get_content", &Self::get_content, RH::kAccessor)
        .Method("set_content", &Self::set_content, RH::kAccessor)
        .Method("get_tintTop", &Self::get_tintTop, RH::kAccessor)
        .Method("set_tintTop", &Self::set_tintTop, RH::kAccessor)
        .Method("get_tintBottom", &Self::get_tintBottom, RH::kAccessor)
        .Method("set_tintBottom", &Self::set_tintBottom, RH::kAccessor)
        .Method("get_tintGradient", &Self::get_tintGradient, RH::kAccessor)
        .Method("set_tintGradient", &Self::set_tintGradient, RH::kAccessor)
        .Method("get_alignment", &Self::get_alignment, RH::kAccessor)
        .Method("set_alignment", &Self::set_alignment, RH::kAccessor)
        .Method("get_glyphScale", &Self::get_glyphScale, RH::kAccessor)
        .Method("set_glyphScale", &Self::set_glyphScale, RH::kAccessor)
        .Method("get_applyKerning", &Self::get_applyKerning, RH::kAccessor)
        .Method("set_applyKerning", &Self::set_applyKerning, RH::kAccessor)
        .Method("get_characterLimit", &Self::get_characterLimit, RH::kAccessor)
        .Method("set_characterLimit", &Self::set_characterLimit, RH::kAccessor)
        .Method("get_gradientIndex", &Self::get_gradientIndex, RH::kAccessor)
        .Method("set_gradientIndex", &Self::set_gradientIndex, RH::kAccessor)
        .Method("get_colourCodes", &Self::get_colourCodes, RH::kAccessor)
        .Method("set_colourCodes", &Self::set_colourCodes, RH::kAccessor)
        .Method("get_wrapEnabled", &Self::get_wrapEnabled, RH::kAccessor)
        .Method("set_wrapEnabled", &Self::set_wrapEnabled, RH::kAccessor)
        .Method("get_wrapWidth", &Self::get_wrapWidth, RH::kAccessor)
        .Method("set_wrapWidth", &Self::set_wrapWidth, RH::kAccessor)
        .Method("get_letterGap", &Self::get_letterGap, RH::kAccessor)
        .Method("set_letterGap", &Self::set_letterGap, RH::kAccessor)
        .Method("get_lineGap", &Self::get_lineGap, RH::kAccessor)
        .Method("set_lineGap", &Self::set_lineGap, RH::kAccessor)
        .Method("get_renderOrder", &Self::get_renderOrder, RH::kAccessor)
        .Method("set_renderOrder", &Self::set_renderOrder, RH::kAccessor)
        .Method("get_layoutText", &Self::get_layoutText, RH::kAccessor)
        .Method("MarkDirty", &Self::MarkDirty)
        .Method("MigrateLegacyFields", &Self::MigrateLegacyFields)
        .Method("RefreshFontInstance", &Self::RefreshFontInstance)
        .Method("RefreshLayoutText", &Self::RefreshLayoutText)
        .Method("WrapText", &Self::WrapText)
        .Method("SyncRendererMaterial", &Self::SyncRendererMaterial)
        .Method("GetRenderer", &Self::GetRenderer)
        .Method("BuildMeshFromScratch", &Self::BuildMeshFromScratch)
        .Method("ApplyPendingChanges", &Self::ApplyPendingChanges)
        .Method("Rebuild", &Self::Rebuild)
        .Method("ForceRebuild", &Self::ForceRebuild, RH::kOverride)
        .Method("CommitAllPending", &Self::CommitAllPending)
        .Method("GlyphCount", &Self::GlyphCount)
        .Method("DrawnGlyphCount", &Self::DrawnGlyphCount)
        .Method("UsesGradientDigits", &Self::UsesGradientDigits)
        .Method("MeasureString", &Self::MeasureString)
        .Method("EstimateBounds", &Self::EstimateBounds)
        .Method("UsesCollection", &Self::UsesCollection, RH::kOverride)
        .Method("FitScaleToScreenPixels", &Self::FitScaleToScreenPixels)
        .Method("Awake", &Self::Awake)
        .Method("OnDestroy", &Self::OnDestroy);
}
} // namespace Pennaro
