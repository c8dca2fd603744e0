/*
 * Turns a text component's settings into a renderable mesh. Loading and the setters all lead to
 * ApplyToMesh, which converts the text to UTF-16, asks the TextMeshGenerator cache for a layout,
 * and writes vertices, indices, submesh ranges and bounds. The mesh belongs to the component but
 * is held by instance ID, so one that has been destroyed is found to be null and made again.
 * Updating the mesh can set off messages that destroy objects, so the last steps look things up
 * anew before using them. ReapplyAll repeats the work for live components after emptying the
 * cache.
 */
#include "Modules/TextRendering/Public/TextMesh.h"

#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/Public/TextMeshGenerator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Containers/UnicodeConversion.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cmath>

#define TRELM_LOG_SOURCE "Modules/TextRendering/Public/TextMesh"

namespace TextRendering
{
TRELM_IMPLEMENT_OBJECT_CLASS(TextMesh)

namespace
{
    constexpr uint32_t kTextChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    // Hidden and not saved with the scene.
    constexpr uint32_t kOwnedMeshHideFlags = 61;

    // The byte count of text cut at most at limit without splitting a UTF-8 sequence.
    size_t CutAtWholeSequence(const char* text, size_t length, size_t limit)
    {
        if (length <= limit)
            return length;
        // text[cut] is the first byte left out. While it is a continuation byte the cut lies
        // inside a sequence and moves back to the lead byte, which is then dropped too. With limit
        // 16383 and a three-byte character starting at byte 16382, the cut ends at 16382.
        size_t cut = limit;
        while (cut > 0 && (uint8_t(text[cut]) & 0xC0u) == 0x80u)
            --cut;
        return cut;
    }

    // The ID is stored only once a font is found, so a failed lookup is tried again on the next
    // call.
    Font* DefaultTextMeshFont()
    {
        static int32_t s_Default = 0;
        if (s_Default == 0)
            if (Font* font = Font::GetDefault())
                s_Default = font->GetInstanceID();
        return PPtr<Font>(s_Default);
    }

    // The generator's vertices through matrix into the mesh, y up.
    void WriteVertices(Mesh& mesh, const dynamic_array<TextVertex>& vertices, const Matrix4x4f& matrix)
    {
        // Sizing comes first, because the channel pointers taken below must refer to storage for
        // the new vertex count.
        mesh.ResizeVertices(uint32_t(vertices.size()), kTextChannels);
        const StridedChannel<Vector3f> positions = mesh.GetPositions();
        const StridedChannel<ColorRGBA32> colors = mesh.GetColors32();
        const MeshChannelAccess uvs = mesh.GetChannelBegin(kShaderChannelTexCoord0);
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            positions[i] = matrix.MultiplyPoint3x4(vertices[i].position);
            colors[i] = vertices[i].color;
            *reinterpret_cast<Vector2f*>(uvs.data + i * uvs.stride) = vertices[i].uv;
        }
    }

    // One submesh per material over its quads (the count set and the indices appended already).
    void SetSubMeshRanges(Mesh& mesh, const TextMeshGenerator& generator, bool withIndices)
    {
        // The caller keeps at least one submesh, so this can exceed the generator's material
        // count; the surplus submesh gets an empty range.
        const int32_t materials = int32_t(mesh.GetSubMeshCount());
        mesh.UnshareMeshData();
        SharedMeshData* data = mesh.AcquireSharedMeshData();
        uint32_t before = 0;
        for (int32_t m = 0; m < materials; ++m)
        {
            const uint32_t quads = withIndices && m < generator.GetMaterialCount() ? uint32_t(generator.GetQuadCount(m)) : 0;
            SubMesh& range = data->subMeshes[size_t(m)];
            // With 3 quads in material 0 and 2 in material 1, the second range starts at byte 3 *
            // 6 * 2 = 36 and vertex 12, with 12 indices and 8 vertices. This relies on the quads
            // being grouped by material. baseVertex stays 0 because the indices already count from
            // the mesh's first vertex.
            range.firstByte = before * 6 * 2;
            range.indexCount = quads * 6;
            range.topology = kPrimitiveTriangles;
            range.baseVertex = 0;
            range.firstVertex = before * 4;
            range.vertexCount = quads * 4;
            before += quads;
        }
        // Gives back the reference taken by AcquireSharedMeshData.
        SharedObject::Release(data);
    }
}

TextMesh::TextMesh(MemLabelId label)
    : Component(label), m_Text(kMemString)
{
    // The plain fields have no initial values in the class, so Reset must run before anything
    // reads them.
    Reset();
}

TextMesh::~TextMesh()
{
}

void TextMesh::RegisterClass()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<TextMesh>("TextMesh", "", "TextRendering", kClassID));
}

// Sets values without rebuilding the mesh; they show at the next ApplyToMesh.
void TextMesh::Reset()
{
    Super::Reset();
    m_Text.assign("");
    m_OffsetZ = 0;
    m_Alignment = 0;
    m_Anchor = 0;
    m_CharacterSize = 1;
    m_LineSpacing = 1;
    m_TabSize = 4;
    m_FontSize = 0;
    m_FontStyle = 0;
    m_Color = ColorRGBA32(255, 255, 255, 255);
    m_RichText = true;
}

// One body serves both reading and writing. The mesh is left out, since AwakeFromLoad builds it
// from these fields.
template<class TransferFunction>
void TextMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    // The colour is stored as one 32-bit word, r in its lowest byte.
    uint32_t rgba = uint32_t(m_Color.r) | uint32_t(m_Color.g) << 8 | uint32_t(m_Color.b) << 16 | uint32_t(m_Color.a) << 24;
    transfer.Transfer(rgba, "m_Color");
    // Only a reading pass unpacks the word. For r 255, g 128, b 0, a 255 it is 0xFF0080FF, and
    // each cast keeps the low byte after its shift.
    if constexpr (TransferFunction::kIsReading)
        m_Color = ColorRGBA32(uint8_t(rgba), uint8_t(rgba >> 8), uint8_t(rgba >> 16), uint8_t(rgba >> 24));
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
}
TRELM_IMPLEMENT_SERIALIZE(TextMesh)

void TextMesh::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    ApplyToMesh();
}

void TextMesh::WillDestroyComponent()
{
    if (Mesh* mesh = m_Mesh)
        Object::DestroyObject(mesh);
    // With the ID cleared, nothing here refers to the destroyed mesh any more.
    m_Mesh.SetInstanceID(0);
}

Mesh* TextMesh::GetMesh()
{
    if (Mesh* mesh = m_Mesh)
        return mesh;
    Mesh* mesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (mesh == nullptr)
        return nullptr;
    mesh->SetHideFlags(kOwnedMeshHideFlags);
    m_Mesh.SetInstanceID(mesh->GetInstanceID());
    return mesh;
}

Font* TextMesh::GetFont() const
{
    if (Font* font = m_Font)
        return font;
    return DefaultTextMeshFont();
}

void TextMesh::ApplyToMesh()
{
    Mesh* mesh = GetMesh();
    if (mesh == nullptr)
        return;
    size_t bytes = m_Text.size();
    if (bytes > kMaxTextMeshBytes)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "String too long for TextMesh (length %zu). Cutting off characters.", bytes);
        bytes = CutAtWholeSequence(m_Text.c_str(), bytes, kMaxTextMeshBytes);
    }
    dynamic_array<uint16_t> units(kMemTempAlloc);
    // One unit per byte is enough: sequences of one to three bytes give one UTF-16 unit, and four
    // bytes give two.
    units.resize_uninitialized(bytes);
    size_t unitCount = 0;
    ConvertUTF8toUTF16(m_Text.c_str(), bytes, units.data(), &unitCount);

    TextMeshSettings settings;
    settings.anchor = m_Anchor;
    settings.alignment = static_cast<TextAlignment>(m_Alignment);
    settings.richText = m_RichText;
    // Keeps GetTextOffset from rounding the origin to whole layout units before it is scaled
    // below.
    settings.pixelCorrect = false;
    settings.color = m_Color;
    settings.fontSize = m_FontSize;
    settings.width = 0;
    settings.tabSize = m_TabSize;
    settings.lineSpacing = m_LineSpacing;
    settings.pixelsPerUnit = 1;
    settings.style = m_FontStyle;
    settings.maxAge = 5;
    Font* font = GetFont();
    // The entry stays owned by the cache, so it is used here and not stored in the component.
    TextMeshGenerator* generator = font != nullptr ? TextMeshGenerator::Get(units.data(), int32_t(unitCount), font, settings) : nullptr;
    if (generator == nullptr)
    {
        // No font: nothing to show.
        mesh->ResizeVertices(0, kTextChannels);
        mesh->SetSubMeshCount(0, false);
        mesh->SetSubMeshCount(1, false);
        mesh->SetChannelsDirty(kTextChannels, true);
        return;
    }

    const Rectf& bounds = generator->GetBounds();
    const float w = bounds.width, h = bounds.height;
    // The negative width and doubled height turn GetTextOffset's placement inside a rectangle into
    // placement around the component's origin. With w 10, h 4 and anchor 4 the origin is (-5, 2):
    // after the y flip the text runs from 2 down to -2, centred on zero.
    Vector2f origin = generator->GetTextOffset(Rectf(0, 0, -w, 2 * h));
    // Alignment shifts the origin back by its share of the width. With w 10, anchor 1 and centre
    // alignment, x becomes -5 + 5 = 0.
    if (settings.alignment == TextAlignment::Center)
        origin.x += 0.5f * w;
    else if (settings.alignment == TextAlignment::Right)
        origin.x += w;
    const float s = m_CharacterSize * font->GetImpl().m_PixelScale;
    Matrix4x4f matrix;
    // Layout y runs downwards and mesh y upwards, hence the negative y scale. The translation is
    // not scaled by the matrix, so the origin is multiplied by s here. With s 0.5 and origin.y 2,
    // layout y 6 lands at 1 - 3 = -2.
    matrix.SetTranslate(Vector3f(s * origin.x, s * origin.y, m_OffsetZ)).Scale(Vector3f(s, -s, s));

    WriteVertices(*mesh, generator->GetVertices(), matrix);
    mesh->SetSubMeshCount(size_t(std::max(generator->GetMaterialCount(), 1)), false);
    // AppendQuadIndices adds behind the indices already present, so those of the previous text
    // must go first.
    mesh->ResizeIndexBuffer(0);
    const bool indexed = generator->AppendQuadIndices(*mesh, 0);
    // Past the vertex limit the vertices are dropped as well and the ranges below are written
    // empty, so the mesh shows nothing.
    if (!indexed)
        mesh->ResizeVertices(0, kTextChannels);
    SetSubMeshRanges(*mesh, *generator, indexed);

    // Both IDs are taken while the objects are known to exist; after SetChannelsDirty the mesh is
    // fetched again through its ID.
    const int32_t meshID = mesh->GetInstanceID();
    const int32_t ownID = GetInstanceID();
    mesh->SetChannelsDirty(kTextChannels, true);
    if ((mesh = PPtr<Mesh>(meshID)) == nullptr)
        return;
    for (size_t i = 0; i < mesh->GetSubMeshCount(); ++i)
        mesh->RecalculateSubMeshBounds(i);
    // The layout's bounds as a flat box, through the same matrix.
    const Vector3f center = matrix.MultiplyPoint3x4(Vector3f(bounds.x + w * 0.5f, bounds.y + h * 0.5f, 0));
    // These are half extents. A negative character size makes s negative, and fabs keeps the box
    // from turning inside out.
    mesh->SetBounds(AABB(center, Vector3f(std::fabs(s) * w * 0.5f, std::fabs(s) * h * 0.5f, 0)));
    // The mesh filter is told last: its message may destroy anything.
    if (!Object::StillExists(ownID, this) || Object::IDToPointer(meshID) == nullptr)
        return;
    // Without a game object or mesh filter the mesh is still complete and available from GetMesh.
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Component* filter = gameObject->FindComponentByTypeIndex(MeshFilter::GetTypeStatic()))
            static_cast<MeshFilter*>(filter)->SetSharedMesh(meshID);
}

// The old value is not compared, so each call rewrites the mesh, even if the layout is found in
// the cache.
void TextMesh::SetText(const core::string& text)
{
    m_Text = text;
    ApplyToMesh();
}

// With an ID that resolves to no font, GetFont falls back to the default font.
void TextMesh::SetFont(int32_t fontInstanceID)
{
    m_Font.SetInstanceID(fontInstanceID);
    ApplyToMesh();
}

void TextMesh::SetCharacterSize(float size)
{
    // The size multiplies each vertex position and the bounds, so a NaN or infinity would spread
    // through the whole mesh.
    if (!std::isfinite(size))
    {
        TRELM_WARNING_OBJECT(GetInstanceID(), "TextMesh.characterSize was given a value that is not finite (NaN or infinity); it keeps its value.");
        return;
    }
    m_CharacterSize = size;
    ApplyToMesh();
}

void TextMesh::SetAnchor(int16_t anchor)
{
    m_Anchor = anchor;
    ApplyToMesh();
}

void TextMesh::SetAlignment(int16_t alignment)
{
    m_Alignment = alignment;
    ApplyToMesh();
}

void TextMesh::SetTabSize(float size)
{
    // NaN is unequal to itself, so Matches would never find such an entry again, and the
    // generator's cast of the value to an integer would be undefined.
    if (!std::isfinite(size))
    {
        TRELM_WARNING_OBJECT(GetInstanceID(), "TextMesh.tabSize was given a value that is not finite (NaN or infinity); it keeps its value.");
        return;
    }
    m_TabSize = size;
    ApplyToMesh();
}

// Takes effect only with dynamic fonts; for others the generator replaces the size with 0.
void TextMesh::SetFontSize(int32_t size)
{
    m_FontSize = size;
    ApplyToMesh();
}

void TextMesh::SetColor(const ColorRGBA32& color)
{
    m_Color = color;
    ApplyToMesh();
}

void TextMesh::ReapplyAll()
{
    // Must precede the rebuilding: Matches compares the font's ID and the settings, not the font's
    // contents, so old layouts would be returned.
    TextMeshGenerator::FlushCache();
    const TypeRecord* type = GetTypeStatic();
    if (!type->IsNumbered())
        return;
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindObjectsOfType(type, found);
    dynamic_array<int32_t> ids(kMemTempAlloc);
    for (Object* object : found)
        ids.push_back(object->GetInstanceID());
    // Each is looked up again: a mesh filter told of a new mesh may destroy others.
    for (int32_t id : ids)
        if (TextMesh* textMesh = PPtr<TextMesh>(id))
            textMesh->ApplyToMesh();
}
}
