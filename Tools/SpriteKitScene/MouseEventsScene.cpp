// The mouse-events scene: the engine's mouse messages to scene objects under a replayed finger
// (the input manager's simulated mouse), through the player. Kit-free: a perspective camera over
// two unit cubes with box colliders (A and B, each drawn in its colour) and a sprite with a 2-D
// box collider (S), each carrying Game.MouseProbe, which prints every mouse message with its
// frame; a fourth probe (on "Window") shows an immediate-mode GUI window that uses the presses in
// it. Two more cameras sit beside them, each before a cube of its own placed as A is before the
// main camera, so a pointer over A would find that cube through them: "TextureCamera" renders
// into a texture (the mouse events skip it) and "NoEventsCamera", drawn on top, has event mask 0
// (no physics channel; set by its probe as it starts, since the mask is not stored): neither cube
// ever gets a message.
// The replay, and what it shows (README.md):
// - a press and a release over A: down, up-as-button, up, in that order;
// - a press over A released over B: only up to A; the pointer moved with the button up in that
//   frame: A exit, then B enter and over (a finger moves the pointer only while it touches, so
//   the release is the one move with the button up);
// - a press over A, then a second finger whose mean with the first lies in the window: the
//   window uses the press, so that pass tests no hit: A exit, and the held button still drags A;
// - a press and a release over the sprite: its messages come through the 2-D channel.

#include "Modules/Physics/Public/BoxCollider.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/TrelmPropertySheet.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Game/MouseProbe.h"
#include "Tools/DataBuilder/PrimitiveMeshes.h"
#include "Tools/DataBuilder/SpriteWriter.h"
#include "Tools/SpriteKitScene/KitScene.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <string>
#include <vector>

namespace
{
namespace TE = TrelmEngine;

constexpr int kWidth = 160, kHeight = 120;
constexpr int kFrames = 34;
// The main camera 10 units before the cubes' plane, 60 degrees high on a 4:3 screen: a unit in
// that plane is 60 / (10 tan 30 degrees) = 10.392 pixels, from the screen's centre.
constexpr float kPixelsPerUnit = 10.392305f;
constexpr KitTexel kBackground = {30, 30, 40, 255};

struct Cube
{
    const char* name;
    Vector3f position;
    KitTexel colour;
};
const Cube kA = {"A", {-2.0f, 0.0f, 0.0f}, {200, 40, 40, 255}};
const Cube kB = {"B", {2.0f, 0.0f, 0.0f}, {40, 200, 40, 255}};
// Before the side cameras as A is before the main camera.
const Cube kD = {"D", {98.0f, 0.0f, 0.0f}, {40, 40, 200, 255}};
const Cube kC = {"C", {198.0f, 0.0f, 0.0f}, {200, 200, 40, 255}};
const Vector3f kMainCamera(0.0f, 0.0f, -10.0f), kTextureCamera(100.0f, 0.0f, -10.0f), kNoEventsCamera(200.0f, 0.0f, -10.0f);
// The sprite: 16 texels at 16 a unit, below the cubes.
const Vector3f kSprite(0.0f, -3.0f, 0.0f);
constexpr KitTexel kSpriteColour = {255, 128, 0, 255};
// The window, in GUI points (y down): above the middle of the screen, between the cubes.
constexpr float kWindowX = 65.0f, kWindowY = 25.0f, kWindowSize = 30.0f;

// Screen pixels (from the lower left) of a point in the cubes' plane.
float PixelX(const Vector3f& p)
{
    return kWidth / 2.0f + p.x * kPixelsPerUnit;
}
float PixelY(const Vector3f& p)
{
    return kHeight / 2.0f + p.y * kPixelsPerUnit;
}

KitTexel White(int, int)
{
    return {255, 255, 255, 255};
}
KitTexel SpriteTexel(int, int)
{
    return kSpriteColour;
}

::GameObject& NativeOf(TE::GameObject* object)
{
    return *static_cast<::GameObject*>(object->GetNativePointer());
}

template<class T>
T* ComponentOf(TE::GameObject* object)
{
    return static_cast<T*>(NativeOf(object).FindComponentByExactType(T::GetTypeStatic()));
}

ColorRGBAf ColourOf(KitTexel texel)
{
    return ColorRGBAf(texel.r / 255.0f, texel.g / 255.0f, texel.b / 255.0f, texel.a / 255.0f);
}

::Camera* AddCamera(KitSceneBuilder& builder, const char* name, const Vector3f& position, float depth, TE::GameObject** made = nullptr)
{
    TE::GameObject* object = builder.AddGameObject(name, position, {"Camera"});
    ::Camera* camera = object != nullptr ? ComponentOf<::Camera>(object) : nullptr;
    if (camera == nullptr)
        return nullptr;
    camera->SetOrthographic(false);
    camera->SetFieldOfView(60.0f);
    camera->SetDepth(depth);
    camera->SetClearFlags(2);
    camera->SetBackgroundColor(ColourOf(kBackground));
    if (made != nullptr)
        *made = object;
    return camera;
}

TE::GameObject* AddCube(KitSceneBuilder& builder, const Cube& cube, Mesh& mesh, Texture2D& white, std::string& error)
{
    Material* material = builder.AddMaterial(cube.name, white, KitShader::UnlitTexture, error);
    if (material == nullptr)
        return nullptr;
    FastPropertyName color;
    color.Init("_Color");
    material->GetSavedProperties().m_Colors[color.index] = ColourOf(cube.colour);
    TE::GameObject* object = builder.AddGameObject(cube.name, cube.position, {"MeshFilter", "MeshRenderer", "BoxCollider"});
    MeshFilter* filter = object != nullptr ? ComponentOf<MeshFilter>(object) : nullptr;
    MeshRenderer* renderer = object != nullptr ? ComponentOf<MeshRenderer>(object) : nullptr;
    if (filter == nullptr || renderer == nullptr || builder.AddScript<Game::MouseProbe>(object) == nullptr)
    {
        error = std::string("the cube ") + cube.name + " could not be made";
        return nullptr;
    }
    filter->SetSharedMesh(mesh.GetInstanceID());
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(material), 0);
    return object;
}

bool AddSprite(KitSceneBuilder& builder, std::string& error)
{
    Texture2D* page = builder.AddAtlasPage("sprite page", 16, 16, &SpriteTexel, error);
    Material* material = page != nullptr ? builder.AddMaterial("sprite", *page, KitShader::Sprites, error) : nullptr;
    if (material == nullptr)
        return false;
    SpriteDef def;
    def.name = "S";
    def.rect = Rectf(0, 0, 16, 16);
    def.pixelsPerUnit = 16.0f;
    Sprite* sprite = ::AddSprite(def, page, &error);
    if (sprite == nullptr)
        return false;
    builder.AddAsset(*sprite);
    TE::GameObject* object = builder.AddGameObject("S", kSprite, {"SpriteRenderer"});
    SpriteRenderer* renderer = object != nullptr ? ComponentOf<SpriteRenderer>(object) : nullptr;
    if (renderer == nullptr || !builder.AddBoxCollider2D(object, 1.0f, 1.0f) || builder.AddScript<Game::MouseProbe>(object) == nullptr)
    {
        error = "the sprite could not be made";
        return false;
    }
    renderer->SetSprite(PPtr<Sprite>(sprite));
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(material), 0);
    return true;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    ::Camera* main = AddCamera(builder, "Camera", kMainCamera, 0.0f);
    ::Camera* texture = AddCamera(builder, "TextureCamera", kTextureCamera, 1.0f);
    TE::GameObject* noEventsObject = nullptr;
    ::Camera* noEvents = AddCamera(builder, "NoEventsCamera", kNoEventsCamera, 2.0f, &noEventsObject);
    auto* noEventsProbe = noEvents != nullptr ? builder.AddScript<Game::MouseProbe>(noEventsObject) : nullptr;
    if (main == nullptr || texture == nullptr || noEventsProbe == nullptr)
    {
        error = "the cameras could not be made";
        return false;
    }
    // As large as the screen: the pointer lies in its pixel rectangle.
    RenderTexture* target = CreateObjectFromCode<RenderTexture>();
    target->SetName("TextureCamera target");
    target->SetWidth(kWidth);
    target->SetHeight(kHeight);
    builder.AddAsset(*target);
    texture->SetTargetTexture(target);
    noEventsProbe->cameraEventMask = 0;
    // Drawn over the main camera's picture without clearing it.
    noEvents->SetClearFlags(3);

    Texture2D* white = builder.AddAtlasPage("white", 4, 4, &White, error);
    if (white == nullptr)
        return false;
    Mesh* mesh = MakePrimitiveMesh("cube", MakeCubeGeometry(1.0f));
    builder.AddAsset(*mesh);
    for (const Cube* cube : {&kA, &kB, &kD, &kC})
        if (AddCube(builder, *cube, *mesh, *white, error) == nullptr)
            return false;
    if (!AddSprite(builder, error))
        return false;
    TE::GameObject* window = builder.AddGameObject("Window", Vector3f(0.0f, 0.0f, 0.0f));
    auto* probe = window != nullptr ? builder.AddScript<Game::MouseProbe>(window) : nullptr;
    if (probe == nullptr)
    {
        error = "the window's probe could not be made";
        return false;
    }
    probe->window = TE::Rect{kWindowX, kWindowY, kWindowSize, kWindowSize};
    return true;
}

// The replay's ticks; a tick's frame is its tick plus kTickFrame (the frame count of Time, which
// the run's last frame shows as kFrames + 1).
constexpr int kTickFrame = 3;
constexpr int kLastFrame = kFrames + 1;
constexpr int kPressA = 3, kReleaseA = 5, kPressA2 = 8, kReleaseOnB = 10, kPressA3 = 13, kSecondFinger = 15, kReleaseBoth = 17, kPressS = 20,
              kReleaseS = 22;

// The second finger, placed so that the two fingers' mean (the pointer) lies at the window's
// centre, over no object.
float SecondFingerX()
{
    return 2.0f * (kWindowX + kWindowSize / 2.0f) - PixelX(kA.position);
}
float SecondFingerY()
{
    return 2.0f * (kHeight - kWindowY - kWindowSize / 2.0f) - PixelY(kA.position);
}

std::vector<KitTouch> Touches()
{
    const float ax = PixelX(kA.position), ay = PixelY(kA.position);
    const float bx = PixelX(kB.position), by = PixelY(kB.position);
    const float sx = PixelX(kSprite), sy = PixelY(kSprite);
    return {
        {kPressA, 0, 0, ax, ay},
        {kReleaseA, 0, 3, ax, ay},
        {kPressA2, 0, 0, ax, ay},
        {kReleaseOnB, 0, 3, bx, by},
        {kPressA3, 0, 0, ax, ay},
        {kSecondFinger, 1, 0, SecondFingerX(), SecondFingerY()},
        {kReleaseBoth, 0, 3, ax, ay},
        {kReleaseBoth, 1, 3, SecondFingerX(), SecondFingerY()},
        {kPressS, 0, 0, sx, sy},
        {kReleaseS, 0, 3, sx, sy},
    };
}

// What the probes print: each frame's messages, hovering and dragging filled in between.
std::vector<std::string> Lines()
{
    std::vector<std::string> lines;
    auto at = [&](int tick, std::initializer_list<const char*> messages) {
        for (const char* message : messages)
            lines.push_back("mouse: " + std::to_string(tick + kTickFrame) + " " + message);
    };
    // The frames after `tick` up to the one before `end`, each with the messages.
    auto between = [&](int tick, int end, std::initializer_list<const char*> messages) {
        for (int t = tick + 1; t < end; ++t)
            at(t, messages);
    };
    at(kPressA, {"A OnMouseDown", "A OnMouseEnter", "A OnMouseOver"});
    between(kPressA, kReleaseA, {"A OnMouseDrag", "A OnMouseOver"});
    at(kReleaseA, {"A OnMouseUpAsButton", "A OnMouseUp", "A OnMouseOver"});
    between(kReleaseA, kPressA2, {"A OnMouseOver"});
    at(kPressA2, {"A OnMouseDown", "A OnMouseOver"});
    between(kPressA2, kReleaseOnB, {"A OnMouseDrag", "A OnMouseOver"});
    at(kReleaseOnB, {"A OnMouseUp", "A OnMouseExit", "B OnMouseEnter", "B OnMouseOver"});
    between(kReleaseOnB, kPressA3, {"B OnMouseOver"});
    at(kPressA3, {"A OnMouseDown", "B OnMouseExit", "A OnMouseEnter", "A OnMouseOver"});
    between(kPressA3, kSecondFinger, {"A OnMouseDrag", "A OnMouseOver"});
    at(kSecondFinger, {"Window window used", "A OnMouseDrag", "A OnMouseExit"});
    between(kSecondFinger, kReleaseBoth, {"A OnMouseDrag"});
    at(kReleaseBoth, {"A OnMouseUp"});
    at(kPressS, {"S OnMouseDown", "S OnMouseEnter", "S OnMouseOver"});
    between(kPressS, kReleaseS, {"S OnMouseDrag", "S OnMouseOver"});
    at(kReleaseS, {"S OnMouseUpAsButton", "S OnMouseUp", "S OnMouseOver"});
    between(kReleaseS, kLastFrame - kTickFrame + 1, {"S OnMouseOver"});
    return lines;
}

std::vector<KitProbe> Probes()
{
    auto probe = [](const Vector3f& p, KitTexel c, const char* what) {
        return KitProbe{kFrames, int(PixelX(p)), int(PixelY(p)), c.r, c.g, c.b, c.a, 1, what};
    };
    return {
        probe(kB.position, kB.colour, "cube B"),
        // The camera without events draws C, placed as A is, over A.
        probe(kA.position, kC.colour, "cube C over A"),
        probe(kSprite, kSpriteColour, "the sprite"),
        probe(Vector3f(0.0f, 0.0f, 0.0f), kBackground, "the space between the cubes"),
    };
}
} // namespace

extern const KitScene kMouseEventsScene = {
    "mouse-events",
    "mouse messages to scene objects under a replayed finger: clicks, a release elsewhere, moves, a GUI window that used the press, the 2-D channel",
    kFrames, kWidth, kHeight, &Write, &Probes, Lines(), &Touches, false, true, nullptr, "mouse: ",
};
