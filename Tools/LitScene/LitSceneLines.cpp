#include "Tools/LitScene/LitSceneLines.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Game/CircleMover.h"
#include "Tools/DataBuilder/LineRendererWriter.h"
#include "Tools/LitScene/LitSceneLayout.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <cmath>

namespace
{
namespace TE = TrelmEngine;

constexpr float kPixelsPerUnit = 24.0f;
const KitTexel kBackground = {0, 0, 64, 255};

// The open line: a U of three straight runs (4, 2 and 4 units), red at its start, green at its end.
const Vector3f kOpen[4] = {Vector3f(-6.0f, 3.5f, 0.0f), Vector3f(-2.0f, 3.5f, 0.0f), Vector3f(-2.0f, 1.5f, 0.0f), Vector3f(-6.0f, 1.5f, 0.0f)};
constexpr float kOpenWidth = 0.6f;
// The looped square, blue.
const Vector3f kSquare[4] = {Vector3f(1.0f, 1.0f, 0.0f), Vector3f(4.0f, 1.0f, 0.0f), Vector3f(4.0f, 4.0f, 0.0f), Vector3f(1.0f, 4.0f, 0.0f)};
constexpr float kSquareWidth = 0.4f;
// The local line: from -1.5 to 1.5 on the local x axis of a transform at (-4, -2.5) turned 30
// degrees about z, yellow.
const Vector3f kLocalOrigin(-4.0f, -2.5f, 0.0f);
constexpr float kLocalTurn = 30.0f;
constexpr float kLocalHalfLength = 1.5f;
constexpr float kLocalWidth = 0.4f;
// The trail: a circle of radius 1.5 about (4, -2.5), 4 degrees an Update from angle 0, points
// living 0.5 s (15 Updates of the headless clock's 1/30 s), red (the open line's red end is
// outside the count probe's square).
const Vector3f kCircleCentre(4.0f, -2.5f, 0.0f);
constexpr float kRadius = 1.5f;
constexpr float kStep = 4.0f * float(M_PI) / 180.0f;
constexpr float kTrailTime = 0.5f;
constexpr float kTrailWidth = 0.3f;

::GameObject& NativeOf(TE::GameObject* object)
{
    return *static_cast<::GameObject*>(object->GetNativePointer());
}

KitTexel White(int, int)
{
    return {255, 255, 255, 255};
}

RibbonSettings Ribbon(Material& material, float width, const ColorRGBAf& start, const ColorRGBAf& end)
{
    RibbonSettings ribbon;
    ribbon.widthMultiplier = width;
    ribbon.colorKeys = {{0.0f, start}, {1.0f, end}};
    ribbon.material = &material;
    return ribbon;
}

// Screen pixels from the lower left of a world point.
int PixelX(float x) { return int(std::floor(x * kPixelsPerUnit + float(kLitSceneWidth) * 0.5f)); }
int PixelY(float y) { return int(std::floor(y * kPixelsPerUnit + float(kLitSceneHeight) * 0.5f)); }

// The world position of the centre of the pixel that shows p.
Vector3f PixelCentre(const Vector3f& p)
{
    return Vector3f((float(PixelX(p.x)) + 0.5f - float(kLitSceneWidth) * 0.5f) / kPixelsPerUnit, (float(PixelY(p.y)) + 0.5f - float(kLitSceneHeight) * 0.5f) / kPixelsPerUnit, 0.0f);
}

uint8_t Channel(float v) { return uint8_t(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); }

KitProbe ProbeAt(int frame, const Vector3f& p, const ColorRGBAf& c, int tolerance, const std::string& what)
{
    return KitProbe{frame, PixelX(p.x), PixelY(p.y), Channel(c.r), Channel(c.g), Channel(c.b), 255, tolerance, what};
}

KitProbe BackgroundAt(int frame, const Vector3f& p, const std::string& what)
{
    return KitProbe{frame, PixelX(p.x), PixelY(p.y), kBackground.r, kBackground.g, kBackground.b, 255, 0, what};
}

// The mover's angle in the frame of capture c: the start-up frame and c more Updates turned it.
float AngleAt(int capture)
{
    return kStep * float(capture + 1);
}

Vector3f OnCircle(float angle)
{
    return kCircleCentre + Vector3f(std::cos(angle), std::sin(angle), 0.0f) * kRadius;
}
}

bool WriteLitLinesScene(KitSceneBuilder& builder, std::string& error)
{
    TE::GameObject* cameraObject = builder.AddGameObject("Camera", Vector3f(0.0f, 0.0f, -10.0f), {"Camera"});
    ::Camera* camera = cameraObject != nullptr ? static_cast<::Camera*>(NativeOf(cameraObject).FindComponentByExactType(::Camera::GetTypeStatic())) : nullptr;
    if (camera == nullptr)
    {
        error = "the camera could not be made";
        return false;
    }
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(float(kLitSceneHeight) * 0.5f / kPixelsPerUnit);
    camera->SetNear(0.1f);
    camera->SetFar(100.0f);
    camera->SetClearFlags(2);
    camera->SetBackgroundColor(ColorRGBAf(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f));

    Texture2D* white = builder.AddAtlasPage("lines white", 2, 2, &White, error);
    Material* material = white != nullptr ? builder.AddMaterial("Ribbon", *white, KitShader::Particles, error) : nullptr;
    if (material == nullptr)
        return false;

    LineRendererSettings open;
    open.ribbon = Ribbon(*material, kOpenWidth, ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1));
    open.ribbon.cornerVertices = 4;
    open.ribbon.capVertices = 4;
    open.positions.assign(kOpen, kOpen + 4);
    LineRendererSettings square;
    square.ribbon = Ribbon(*material, kSquareWidth, ColorRGBAf(0, 0, 1, 1), ColorRGBAf(0, 0, 1, 1));
    square.ribbon.cornerVertices = 3;
    square.positions.assign(kSquare, kSquare + 4);
    square.loop = true;
    LineRendererSettings local;
    local.ribbon = Ribbon(*material, kLocalWidth, ColorRGBAf(1, 1, 0, 1), ColorRGBAf(1, 1, 0, 1));
    local.positions = {Vector3f(-kLocalHalfLength, 0, 0), Vector3f(kLocalHalfLength, 0, 0)};
    local.useWorldSpace = false;

    TE::GameObject* openObject = builder.AddGameObject("Open Line", Vector3f::zero);
    TE::GameObject* squareObject = builder.AddGameObject("Square", Vector3f::zero);
    TE::GameObject* localObject = builder.AddGameObject("Local Line", kLocalOrigin);
    if (openObject == nullptr || squareObject == nullptr || localObject == nullptr || AddLineRenderer(NativeOf(openObject), open) == nullptr ||
        AddLineRenderer(NativeOf(squareObject), square) == nullptr || AddLineRenderer(NativeOf(localObject), local) == nullptr)
    {
        error = "a line renderer was refused";
        return false;
    }
    NativeOf(localObject).GetTransformPtr()->SetLocalRotation(LitAxisAngle(Vector3f(0.0f, 0.0f, 1.0f), kLocalTurn));

    TE::GameObject* mover = builder.AddGameObject("Trail", OnCircle(0.0f));
    TrailRendererSettings trail;
    trail.ribbon = Ribbon(*material, kTrailWidth, ColorRGBAf(1, 0, 0, 1), ColorRGBAf(1, 0, 0, 1));
    trail.time = kTrailTime;
    trail.minVertexDistance = 0.05f;
    auto* circle = mover != nullptr ? builder.AddScript<Game::CircleMover>(mover) : nullptr;
    if (circle == nullptr || AddTrailRenderer(NativeOf(mover), trail) == nullptr)
    {
        error = "the trail or its mover could not be made";
        return false;
    }
    circle->centerX = kCircleCentre.x;
    circle->centerY = kCircleCentre.y;
    circle->radius = kRadius;
    circle->angle = 0.0f;
    circle->step = kStep;
    return true;
}

std::vector<KitProbe> LitLinesProbes()
{
    std::vector<KitProbe> probes;
    const float texel = 1.5f / kPixelsPerUnit;
    for (int frame : {1, kLitLinesFrames})
    {
        // The open line: the middle of each run in the gradient's colour where the run's pixel
        // lies, and a texel past each edge the background. The colour ramps from one point's
        // pair of vertices to the next; at a rounded corner (4 vertices) the pair that ends a
        // run sits half the width short of the corner point, on both edges.
        const float shares[4] = {0.0f, 0.4f, 0.6f, 1.0f};
        const float half = kOpenWidth * 0.5f;
        for (int run = 0; run < 3; ++run)
        {
            const Vector3f along = (kOpen[run + 1] - kOpen[run]) * (1.0f / Magnitude(kOpen[run + 1] - kOpen[run]));
            const Vector3f side(-along.y, along.x, 0.0f);
            const Vector3f first = kOpen[run] + along * (run > 0 ? half : 0.0f);
            const Vector3f last = kOpen[run + 1] - along * (run < 2 ? half : 0.0f);
            const auto colorAt = [&](const Vector3f& p) {
                const Vector3f centre = PixelCentre(p);
                const float s = Dot(centre - first, along) / Dot(last - first, along);
                const float t = shares[run] + (shares[run + 1] - shares[run]) * s;
                return ColorRGBAf(1.0f - t, t, 0.0f, 1.0f);
            };
            const Vector3f middle = (kOpen[run] + kOpen[run + 1]) * 0.5f;
            probes.push_back(ProbeAt(frame, middle, colorAt(middle), 2, "the open line's run " + std::to_string(run)));
            const Vector3f inside = middle + side * (half - texel);
            probes.push_back(ProbeAt(frame, inside, colorAt(inside), 2, "inside the open line's edge"));
            probes.push_back(BackgroundAt(frame, middle + side * (half + texel), "past the open line's edge"));
            probes.push_back(BackgroundAt(frame, middle - side * (half + texel), "past the open line's other edge"));
        }
        // The square: each corner and just inside its rounded outer corner, blue; the middle of
        // its sides' outer edges a texel out, the background.
        for (int corner = 0; corner < 4; ++corner)
        {
            const Vector3f p = kSquare[corner];
            const Vector3f outward(p.x < 2.5f ? -1.0f : 1.0f, p.y < 2.5f ? -1.0f : 1.0f, 0.0f);
            probes.push_back(ProbeAt(frame, p, ColorRGBAf(0, 0, 1, 1), 0, "the square's corner " + std::to_string(corner)));
            probes.push_back(ProbeAt(frame, p + outward * 0.08f, ColorRGBAf(0, 0, 1, 1), 0, "the square's rounded corner " + std::to_string(corner)));
            const Vector3f next = kSquare[(corner + 1) % 4];
            const Vector3f middle = (p + next) * 0.5f;
            const Vector3f out = Vector3f(middle.x - 2.5f, middle.y - 2.5f, 0.0f) * (1.0f / 1.5f);
            probes.push_back(BackgroundAt(frame, middle + out * (kSquareWidth * 0.5f + texel), "past the square's side " + std::to_string(corner)));
            probes.push_back(BackgroundAt(frame, middle - out * (kSquareWidth * 0.5f + texel), "inside the square's side " + std::to_string(corner)));
        }
        // The local line, turned with its transform.
        const float turn = kLocalTurn * float(M_PI) / 180.0f;
        const Vector3f axis(std::cos(turn), std::sin(turn), 0.0f), normal(-std::sin(turn), std::cos(turn), 0.0f);
        for (float s : {-1.0f, 0.0f, 1.0f})
        {
            const Vector3f p = kLocalOrigin + axis * s;
            probes.push_back(ProbeAt(frame, p, ColorRGBAf(1, 1, 0, 1), 0, "the local line at " + std::to_string(s)));
            probes.push_back(BackgroundAt(frame, p + normal * (kLocalWidth * 0.5f + texel), "past the local line"));
        }
        probes.push_back(BackgroundAt(frame, kLocalOrigin + axis * (kLocalHalfLength + 2.0f * texel), "past the local line's end"));
    }
    // The trail at the last capture: behind the object for most of its lifetime (2 to 12 steps
    // back; 15 steps make 0.5 s), and nothing 20 to 30 steps back.
    const float now = AngleAt(kLitLinesFrames);
    for (int back = 2; back <= 12; back += 2)
        probes.push_back(ProbeAt(kLitLinesFrames, OnCircle(now - kStep * float(back)), ColorRGBAf(1, 0, 0, 1), 0, "the trail " + std::to_string(back) + " steps back"));
    for (int back = 20; back <= 30; back += 5)
        probes.push_back(BackgroundAt(kLitLinesFrames, OnCircle(now - kStep * float(back)), "the arc before the trail's lifetime, " + std::to_string(back) + " steps back"));
    probes.push_back(BackgroundAt(kLitLinesFrames, kCircleCentre, "the circle's centre"));
    return probes;
}

std::vector<KitCountProbe> LitLinesCountProbes()
{
    // The trail's pixels: about its width times the arc of its lifetime (15 steps of 4 degrees
    // at radius 1.5), the head's cap and the sliding end aside.
    const float arc = kRadius * kStep * 15.0f * kPixelsPerUnit;
    const float area = arc * kTrailWidth * kPixelsPerUnit;
    const KitPixelRect around{PixelX(kCircleCentre.x - kRadius - 0.5f), PixelY(kCircleCentre.y - kRadius - 0.5f), int((2.0f * kRadius + 1.0f) * kPixelsPerUnit),
                              int((2.0f * kRadius + 1.0f) * kPixelsPerUnit)};
    return {KitCountProbe{kLitLinesFrames, around, 0, int(area * 0.8f), int(area * 1.2f), "the trail's red over its lifetime's arc"}};
}
