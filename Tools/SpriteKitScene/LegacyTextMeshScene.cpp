// The engine's own text mesh (TextMesh) through the player: a kit camera of one pixel a unit over
// a game object with a mesh filter, a mesh renderer over the glyph page and a TextMesh of "Hi 42"
// in a static font whose glyphs are 5 x 8 texels of one row of cells, each advancing 6 (a space
// too), ascent 8, no descent, at a pixel scale of 1: the text mesh lays it out when the scene
// loads, upper left on its object, so each glyph's cell is 5 x 8 pixels from 6 x its index right
// of the object and 8 below it. Each glyph has one transparent texel of its own, where the
// background shows through, so each glyph's place and orientation is probed too.

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/TextMesh.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Tools/SpriteKitScene/KitFont.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <cstring>

namespace
{
constexpr int kWidth = 120, kHeight = 80;
constexpr float kPixelsPerUnit = 1.0f;
constexpr KitTexel kBackground = {30, 40, 60, 255};
constexpr KitTexel kWhite = {255, 255, 255, 255};
const char kText[] = "Hi 42";
// The page's cells, one a glyph (the space's is never drawn).
const char kCells[] = "Hi 42";
constexpr int kGlyphWidth = 5, kGlyphHeight = 8, kAdvance = 6;
constexpr int kGlyphCount = int(sizeof(kText)) - 1;
const KitGlyphRow kRow = {kCells, kGlyphWidth, kGlyphHeight, kAdvance};
constexpr int kPageWidth = kGlyphCount * kGlyphWidth;
// The text's object: the text's upper left corner.
constexpr float kObjectX = -15.0f, kObjectY = 4.0f;
constexpr int kFrames = 2;
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, kPixelsPerUnit};

// Glyph n's hole: one texel of its cell (y up from the cell's bottom), each in another place.
int HoleX(int n) { return (n * 2) % kGlyphWidth; }
int HoleY(int n) { return kGlyphHeight - 2 - n; }

KitTexel PageTexel(int x, int y)
{
    const int n = x / kGlyphWidth;
    return x % kGlyphWidth == HoleX(n) && y == HoleY(n) ? KitTexel{0, 0, 0, 0} : kWhite;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    builder.AddKitCamera("Camera", kView.x, kView.y, kPixelsPerUnit, kBackground, kWidth, kHeight);
    Texture2D* page = builder.AddAtlasPage("glyph page", kPageWidth, kGlyphHeight, &PageTexel, error);
    Material* material = page != nullptr ? builder.AddMaterial("glyph page", *page, KitShader::Sprites, error) : nullptr;
    TextRendering::Font* font = material != nullptr ? MakeEngineCellFont("Cells", *page, kRow) : nullptr;
    if (font == nullptr)
    {
        error = error.empty() ? "the font class is not registered" : error;
        return false;
    }
    builder.AddAsset(*font);
    TrelmEngine::GameObject* object = builder.AddGameObject("Text", Vector3f(kObjectX, kObjectY, 0), {"MeshFilter", "MeshRenderer", "TextMesh"});
    GameObject& native = *static_cast<GameObject*>(object->GetNativePointer());
    auto* renderer = static_cast<MeshRenderer*>(native.FindComponentByTypeIndex(MeshRenderer::GetTypeStatic()));
    auto* text = static_cast<TextRendering::TextMesh*>(native.FindComponentByTypeIndex(TextRendering::TextMesh::GetTypeStatic()));
    if (renderer == nullptr || text == nullptr)
    {
        error = "the text's mesh renderer or text mesh cannot be added";
        return false;
    }
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(material->GetInstanceID()), 0);
    text->SetFont(font->GetInstanceID());
    text->SetText(core::string(kText));
    return true;
}

KitProbe Probe(int x, int y, KitTexel t, const std::string& what)
{
    return {kFrames, x, y, t.r, t.g, t.b, t.a, 0, what};
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    const int left = KitPixelX(kView, kObjectX), top = KitPixelY(kView, kObjectY), bottom = top - kGlyphHeight;
    for (int n = 0; n < kGlyphCount; ++n)
    {
        if (kText[n] == ' ')
            continue;
        const std::string glyph = std::string("'") + kText[n] + "'";
        const int x = left + n * kAdvance;
        const int solidX = x + (HoleX(n) + 1) % kGlyphWidth;
        probes.push_back(Probe(solidX, bottom + HoleY(n), kWhite, glyph + " in white"));
        probes.push_back(Probe(x + HoleX(n), bottom + HoleY(n), kBackground, glyph + "'s hole (background)"));
        probes.push_back(Probe(x + kGlyphWidth, bottom + 1, kBackground, "the gap after " + glyph + " (background)"));
    }
    // The space draws nothing; the text's box and the background around it.
    probes.push_back(Probe(left + 2 * kAdvance + 2, bottom + 3, kBackground, "the space (background)"));
    probes.push_back(Probe(left, bottom + 1, kWhite, "the box's left column ('H')"));
    probes.push_back(Probe(left - 1, bottom + 1, kBackground, "left of the box (background)"));
    probes.push_back(Probe(left + 1, top - 1, kWhite, "the box's top row"));
    probes.push_back(Probe(left + 1, top, kBackground, "above the box (background)"));
    probes.push_back(Probe(left + 1, bottom, kWhite, "the box's bottom row"));
    probes.push_back(Probe(left + 1, bottom - 1, kBackground, "below the box (background)"));
    const int right = left + (kGlyphCount - 1) * kAdvance + kGlyphWidth;
    probes.push_back(Probe(right - 1, bottom + 1, kWhite, "the box's right column ('2')"));
    probes.push_back(Probe(right, bottom + 1, kBackground, "right of the box (background)"));
    return probes;
}
} // namespace

extern const KitScene kLegacyTextMeshScene = {
    "legacy-text-mesh",
    "a kit camera of one pixel a unit over the engine's TextMesh \"Hi 42\" in a static font of 5 x 8 cells advancing 6, upper left on its object",
    kFrames, kWidth, kHeight, &Write, &Probes, {}, nullptr,
};
