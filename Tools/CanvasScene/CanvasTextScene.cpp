// The canvas-text canvas scene: an overlay canvas (a pixel a unit, its origin at the screen's
// centre) over an orthographic camera's clear, with an image and a text label that
// Game.CanvasTextDrawer draws from Canvas.beforeCanvasRender through their canvas renderers:
// the image a quad over its rect in one colour in odd frames and another in even ones, the label
// "Hi42" laid out by a TextGenerator over its rect in a static font of solid 5 x 8 cells
// advancing 6 (ascent 8), its mesh made of the generator's vertices. The label's rect has its
// pivot at its upper left corner, so the generator's extents (4 advances by one line, 24 x 8)
// hang down and right from there: the ink's box is probed against them, a pixel either way, and
// the image's colour in each captured frame shows the event of that frame ran before the
// canvases were batched.

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Transform/RectTransform.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/TextRendering/Font.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"
#include "Scripts/Game/CanvasTextDrawer.h"
#include "Tools/DataBuilder/CanvasWriter.h"
#include "Tools/SpriteKitScene/KitFont.h"
#include "Tools/SpriteKitScene/KitScene.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <string>

namespace
{
namespace TE = TrelmEngine;

constexpr int kWidth = 160, kHeight = 120;
constexpr KitTexel kBackground = {20, 40, 60, 255};
constexpr KitTexel kInk = {250, 220, 60, 255};
constexpr KitTexel kOddFrames = {200, 60, 40, 255};
constexpr KitTexel kEvenFrames = {40, 160, 80, 255};
// The glyphs: solid cells.
const KitGlyphRow kRow = {"Hi42", 5, 8, 6};
const char kText[] = "Hi42";
// The canvas's origin: the screen's centre.
constexpr int kOriginX = kWidth / 2, kOriginY = kHeight / 2;

// A rect anchored at the canvas's centre: its pivot at (x, y) from there.
struct Box
{
    const char* name;
    float x, y, width, height, pivotX, pivotY;
    int Left() const { return kOriginX + int(x - pivotX * width); }
    int Bottom() const { return kOriginY + int(y - pivotY * height); }
};
constexpr Box kImage = {"Image", -40, 20, 30, 20, 0.5f, 0.5f};
constexpr Box kLabel = {"Label", -20, -10, 60, 20, 0, 1};
// The generator's extents of the label's text: its advances by its line's height.
constexpr int kExtentsWidth = 4 * 6, kExtentsHeight = 8;

// The run: one player-loop frame before the first capture; the engine's frame count of captured
// frame k is k + 1.
constexpr int kFrames = 3;

KitTexel PageTexel(int, int)
{
    return {255, 255, 255, 255};
}

TE::Color32 ToColor32(KitTexel t)
{
    return {t.r, t.g, t.b, t.a};
}

TE::CanvasRenderer* AddRenderer(KitSceneBuilder& builder, const Box& box, TE::GameObject* canvas, std::string& error)
{
    TE::GameObject* object = builder.AddGameObject(box.name, Vector3f(0, 0, 0), {"RectTransform"}, canvas);
    GameObject& native = *static_cast<GameObject*>(object->m_CachedPtr);
    auto* rect = dynamic_cast<UI::RectTransform*>(native.GetTransformPtr());
    UI::CanvasRenderer* renderer = rect != nullptr ? AddCanvasRenderer(native, false) : nullptr;
    if (renderer == nullptr)
    {
        error = std::string("the ") + box.name + "'s rect transform or canvas renderer could not be added";
        return nullptr;
    }
    // Through the setters, which place the transform as the rect says.
    rect->SetAnchorMin(Vector2f(0.5f, 0.5f));
    rect->SetAnchorMax(Vector2f(0.5f, 0.5f));
    rect->SetPivot(Vector2f(box.pivotX, box.pivotY));
    rect->SetSizeDelta(Vector2f(box.width, box.height));
    rect->SetAnchoredPosition(Vector2f(box.x, box.y));
    return static_cast<TE::CanvasRenderer*>(Scripting::ScriptingWrapperFor(renderer));
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    TE::GameObject* cameraObject = builder.AddGameObject("Camera", Vector3f(0, 0, -10), {"Camera"});
    auto& camera = *static_cast<::Camera*>(static_cast<::GameObject*>(cameraObject->m_CachedPtr)->FindComponentByExactType(::Camera::GetTypeStatic()));
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(kHeight * 0.5f);
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f));

    Texture2D* page = builder.AddAtlasPage("glyph page", kRow.PageWidth(), kRow.cellHeight, &PageTexel, error);
    TextRendering::Font* font = page != nullptr ? MakeEngineCellFont("Cells", *page, kRow) : nullptr;
    if (font == nullptr)
    {
        error = error.empty() ? "the font class is not registered" : error;
        return false;
    }
    builder.AddAsset(*font);

    TE::GameObject* canvasObject = builder.AddGameObject("Canvas", Vector3f(0, 0, 0));
    UI::CanvasStoredValues overlay;
    overlay.renderMode = UI::kScreenSpaceOverlay;
    if (AddCanvas(*static_cast<GameObject*>(canvasObject->m_CachedPtr), overlay) == nullptr)
    {
        error = "the overlay canvas could not be added";
        return false;
    }
    TE::CanvasRenderer* image = AddRenderer(builder, kImage, canvasObject, error);
    TE::CanvasRenderer* label = image != nullptr ? AddRenderer(builder, kLabel, canvasObject, error) : nullptr;
    auto* drawer = label != nullptr ? builder.AddScript<Game::CanvasTextDrawer>(canvasObject) : nullptr;
    if (drawer == nullptr)
    {
        error = error.empty() ? "the drawer could not be added" : error;
        return false;
    }
    drawer->font = static_cast<TE::Font*>(Scripting::ScriptingWrapperFor(font));
    drawer->glyphPage = static_cast<TE::Texture*>(Scripting::ScriptingWrapperFor(page));
    drawer->text = Tarnix::String::New(kText);
    drawer->labelColor = TE::ToColor(ToColor32(kInk));
    drawer->label = label;
    drawer->image = image;
    drawer->whiteUV = {0.5f / float(kRow.PageWidth()), 0.5f};
    drawer->oddFrameColor = TE::ToColor(ToColor32(kOddFrames));
    drawer->evenFrameColor = TE::ToColor(ToColor32(kEvenFrames));
    return true;
}

KitProbe Probe(int frame, int x, int y, KitTexel t, const std::string& what)
{
    return {frame, x, y, t.r, t.g, t.b, t.a, 2, what};
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    for (int frame = 1; frame <= kFrames; ++frame)
    {
        const KitTexel colour = (frame + 1) % 2 != 0 ? kOddFrames : kEvenFrames;
        const std::string image = std::string("the image in engine frame ") + std::to_string(frame + 1);
        const int left = kImage.Left(), bottom = kImage.Bottom(), right = left + int(kImage.width), top = bottom + int(kImage.height);
        probes.push_back(Probe(frame, (left + right) / 2, (bottom + top) / 2, colour, image));
        probes.push_back(Probe(frame, left, bottom, colour, image + ", its lower left pixel"));
        probes.push_back(Probe(frame, right - 1, top - 1, colour, image + ", its upper right pixel"));
        probes.push_back(Probe(frame, left - 1, bottom, kBackground, "left of the image"));
        probes.push_back(Probe(frame, right, top - 1, kBackground, "right of the image"));

        // The extents' box from the label's pivot (its upper left corner), a pixel either way:
        // ink a pixel inside each edge, background two pixels outside.
        const int x0 = kOriginX + int(kLabel.x), y1 = kOriginY + int(kLabel.y);
        const int x1 = x0 + kExtentsWidth, y0 = y1 - kExtentsHeight;
        const int midY = (y0 + y1) / 2, midX = x0 + 2;
        probes.push_back(Probe(frame, x0 + 1, y1 - 2, kInk, "the label's ink inside its upper left corner"));
        probes.push_back(Probe(frame, x0 + 1, y0 + 1, kInk, "the label's ink inside its lower left corner"));
        probes.push_back(Probe(frame, x1 - 2, y1 - 2, kInk, "the label's ink inside its upper right corner"));
        probes.push_back(Probe(frame, x1 - 2, y0 + 1, kInk, "the label's ink inside its lower right corner"));
        probes.push_back(Probe(frame, x0 - 2, midY, kBackground, "left of the label's box"));
        probes.push_back(Probe(frame, x1 + 1, midY, kBackground, "right of the label's box"));
        probes.push_back(Probe(frame, midX, y1 + 1, kBackground, "above the label's box"));
        probes.push_back(Probe(frame, midX, y0 - 2, kBackground, "below the label's box"));
    }
    return probes;
}

std::vector<std::string> Lines()
{
    // One event a player-loop frame, the label laid out in the first.
    std::vector<std::string> lines = {"frame 1: will render", "frame 1: label extents " + std::to_string(kExtentsWidth) + " x " +
                                                                  std::to_string(kExtentsHeight)};
    for (int frame = 2; frame <= kFrames + 1; ++frame)
        lines.push_back("frame " + std::to_string(frame) + ": will render");
    return lines;
}
} // namespace

extern const KitScene kCanvasTextScene = {
    "canvas-text",
    "an overlay canvas whose image and text label a behaviour draws from the before-render event: the label's ink within a pixel of the text generator's extents, the image in each frame's colour",
    kFrames, kWidth, kHeight, &Write, &Probes, Lines(), nullptr, false, true, nullptr, "frame ",
};
