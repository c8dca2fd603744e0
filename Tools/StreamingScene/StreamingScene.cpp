#include "Tools/StreamingScene/StreamingScene.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Game/StreamingCameraMover.h"
#include "Tools/DataBuilder/Texture2DWriter.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
namespace TE = TrelmEngine;

constexpr int kWidth = 480, kHeight = 240;
constexpr float kFieldOfView = 60.0f;
constexpr int kFrames = 80;
constexpr int kMoveFirst = 40, kMoveLast = 60;
constexpr int kTextureSize = 256;
constexpr KitTexel kBackground = {24, 24, 24, 255};

// Every quality level: the budget holds the near quads' wishes only once two of them drop, and
// never the four full chains; levels drop at most 3.
constexpr KitStreamingQuality kQuality = {true, true, 0.25f, 512, 3, 1024};

struct StreamingQuad
{
    const char* name;
    float depth;
    // Where the centre shows on the screen at the start, pixels from the lower left.
    float startX, startY;
    int priority;
};

// Sizes 0.75 * sqrt(depth): from the start each asks for one level more than the one before.
const StreamingQuad kQuads[] = {
    {"near", 1.0f, 200.0f, 120.0f, 0},
    {"middle", 4.0f, 60.0f, 200.0f, 0},
    {"far", 16.0f, 330.0f, 30.0f, 10},
    {"farthest", 64.0f, 420.0f, 120.0f, 0},
};
constexpr int kQuadCount = int(sizeof(kQuads) / sizeof(kQuads[0]));
constexpr int kFarthest = 3;

float QuadSize(const StreamingQuad& quad) { return 0.75f * std::sqrt(quad.depth); }

// Screen pixels a unit at depth 1.
float PixelsPerUnit() { return kHeight * 0.5f / std::tan(kFieldOfView * 0.5f * 3.14159265f / 180.0f); }

Vector3f QuadCentre(const StreamingQuad& quad)
{
    const float scale = quad.depth / PixelsPerUnit();
    return Vector3f((quad.startX - kWidth * 0.5f) * scale, (quad.startY - kHeight * 0.5f) * scale, quad.depth);
}

// The camera's end: 8 units past the farthest quad, 3 to its left as it looks back (yaw 180).
Vector3f EndPosition()
{
    const Vector3f far = QuadCentre(kQuads[kFarthest]);
    return Vector3f(far.x - 3.0f, 0.0f, far.z + 8.0f);
}

// Bytes of a texture loaded from level on (RGBA32, the chain down to 2 x 2).
uint64_t LevelBytes(int level)
{
    uint64_t bytes = 0;
    for (int l = level; l < kStreamingLevelCount; ++l)
    {
        const uint64_t edge = uint64_t(kTextureSize >> l);
        bytes += edge * edge * 4;
    }
    return bytes;
}

uint64_t BudgetBytes() { return uint64_t(double(kQuality.memoryBudget) * 1024.0 * 1024.0); }

// Distance from a camera at eye to the quad (a flat box).
float DistanceTo(const StreamingQuad& quad, const Vector3f& eye)
{
    const Vector3f centre = QuadCentre(quad);
    const float half = QuadSize(quad) * 0.5f;
    const float dx = std::max(std::fabs(eye.x - centre.x) - half, 0.0f);
    const float dy = std::max(std::fabs(eye.y - centre.y) - half, 0.0f);
    const float dz = std::fabs(eye.z - centre.z);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The levels the quads show with the camera at eye: each wishes the level whose texels match
// the screen pixels at its distance (whole levels, at most the reduction); while the set exceeds
// the budget, priority 0 quads drop a level each, farthest first, then the others.
std::array<int, kQuadCount> ExpectedLevels(const Vector3f& eye)
{
    const float pixels = PixelsPerUnit() * std::sqrt(float(kWidth) / float(kHeight));
    std::array<int, kQuadCount> levels{};
    std::array<float, kQuadCount> distance{};
    uint64_t total = 0;
    for (int i = 0; i < kQuadCount; ++i)
    {
        distance[size_t(i)] = DistanceTo(kQuads[i], eye);
        const float texelsPerPixel = kTextureSize * distance[size_t(i)] / (QuadSize(kQuads[i]) * pixels);
        levels[size_t(i)] = std::clamp(int(std::floor(std::log2(texelsPerPixel))), 0, kQuality.maxLevelReduction);
        total += LevelBytes(levels[size_t(i)]);
    }
    std::array<int, kQuadCount> order{};
    for (int i = 0; i < kQuadCount; ++i)
        order[size_t(i)] = i;
    // Dropped first: lower priority, then farther.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (kQuads[a].priority != kQuads[b].priority)
            return kQuads[a].priority < kQuads[b].priority;
        return distance[size_t(a)] > distance[size_t(b)];
    });
    for (int priority : {0, 10})
        for (bool dropped = true; total > BudgetBytes() && dropped;)
        {
            dropped = false;
            for (int i : order)
            {
                if (kQuads[i].priority != priority || levels[size_t(i)] >= kQuality.maxLevelReduction || total <= BudgetBytes())
                    continue;
                total -= LevelBytes(levels[size_t(i)]) - LevelBytes(levels[size_t(i)] + 1);
                ++levels[size_t(i)];
                dropped = true;
            }
        }
    return levels;
}

// Where the quad's centre shows from the camera at eye, turned yaw (0 or 180) degrees.
std::array<int, 2> ProbePixel(const StreamingQuad& quad, const Vector3f& eye, bool turned)
{
    const Vector3f centre = QuadCentre(quad);
    const float depth = turned ? eye.z - centre.z : centre.z - eye.z;
    const float right = turned ? eye.x - centre.x : centre.x - eye.x;
    const float x = kWidth * 0.5f + right / depth * PixelsPerUnit();
    const float y = kHeight * 0.5f + (centre.y - eye.y) / depth * PixelsPerUnit();
    return {int(std::floor(x)), int(std::floor(y))};
}

std::vector<uint8_t> LevelPixels()
{
    std::vector<uint8_t> pixels;
    for (int level = 0; level < kStreamingLevelCount; ++level)
    {
        const int edge = kTextureSize >> level;
        const KitTexel c = kStreamingLevelColors[size_t(level)];
        for (int t = 0; t < edge * edge; ++t)
            pixels.insert(pixels.end(), {c.r, c.g, c.b, c.a});
    }
    return pixels;
}

// A square of edge units in the object's x-y plane, UV 0..1, drawn from both sides.
Mesh* MakeQuadMesh(const char* name, float edge)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetName(name);
    const float h = edge * 0.5f;
    const Vector3f positions[4] = {Vector3f(-h, -h, 0), Vector3f(h, -h, 0), Vector3f(h, h, 0), Vector3f(-h, h, 0)};
    const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const uint16_t indices[12] = {0, 2, 1, 0, 3, 2, 0, 1, 2, 0, 2, 3};
    mesh->SetVertices(positions, 4);
    mesh->SetUVs(0, uvs, 2, 4);
    mesh->SetIndices(indices, 12, 0, kPrimitiveTriangles, Mesh::kIndices16Bit, 0);
    return mesh;
}

template<class T>
T* ComponentOf(TE::GameObject* object)
{
    return object == nullptr ? nullptr
                             : static_cast<T*>(static_cast<::GameObject*>(object->GetNativePointer())->FindComponentByExactType(T::GetTypeStatic()));
}

bool AddQuad(KitSceneBuilder& builder, const StreamingQuad& quad, const std::vector<uint8_t>& pixels, std::string& error)
{
    Texture2DDef def;
    def.name = quad.name;
    def.width = def.height = kTextureSize;
    def.mipCount = kStreamingLevelCount;
    def.filterMode = 0;
    def.wrapMode = 1;
    def.streamingMipmaps = true;
    def.streamingPriority = quad.priority;
    Texture2D* texture = builder.AddStreamedTexture(def, pixels, error);
    if (texture == nullptr)
        return false;
    Material* material = builder.AddMaterial(quad.name, *texture, KitShader::TopLevelTexture, error);
    if (material == nullptr)
        return false;
    Mesh* mesh = MakeQuadMesh(quad.name, QuadSize(quad));
    builder.AddAsset(*mesh);
    TE::GameObject* object = builder.AddGameObject(quad.name, QuadCentre(quad), {"MeshFilter", "MeshRenderer"});
    MeshFilter* filter = ComponentOf<MeshFilter>(object);
    MeshRenderer* renderer = ComponentOf<MeshRenderer>(object);
    if (filter == nullptr || renderer == nullptr)
    {
        error = std::string("the quad ") + quad.name + " could not be made";
        return false;
    }
    filter->SetSharedMesh(mesh->GetInstanceID());
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(material), 0);
    return true;
}

bool WriteStreamingScene(KitSceneBuilder& builder, std::string& error)
{
    if (LevelBytes(0) * kQuadCount <= BudgetBytes())
    {
        error = "the budget holds every texture's full chain";
        return false;
    }
    const std::vector<uint8_t> pixels = LevelPixels();
    for (const StreamingQuad& quad : kQuads)
        if (!AddQuad(builder, quad, pixels, error))
            return false;
    TE::GameObject* object = builder.AddGameObject("Camera", Vector3f(0, 0, 0), {"Camera"});
    ::Camera* camera = ComponentOf<::Camera>(object);
    auto* mover = builder.AddScript<Game::StreamingCameraMover>(object);
    if (camera == nullptr || mover == nullptr)
    {
        error = "the camera or its mover could not be made";
        return false;
    }
    camera->SetOrthographic(false);
    camera->SetFieldOfView(kFieldOfView);
    camera->SetNear(0.3f);
    camera->SetFar(200.0f);
    camera->SetClearFlags(2);
    camera->SetBackgroundColor(ColorRGBAf(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f));
    const Vector3f end = EndPosition();
    mover->firstFrame = kMoveFirst;
    mover->lastFrame = kMoveLast;
    mover->fromX = mover->fromY = mover->fromZ = mover->fromYaw = 0.0f;
    mover->toX = end.x;
    mover->toY = end.y;
    mover->toZ = end.z;
    mover->toYaw = 180.0f;
    return true;
}

void AddLevelProbes(std::vector<KitProbe>& probes, int frame, const Vector3f& eye, bool turned, const char* when)
{
    const std::array<int, kQuadCount> levels = ExpectedLevels(eye);
    for (int i = 0; i < kQuadCount; ++i)
    {
        const std::array<int, 2> at = ProbePixel(kQuads[i], eye, turned);
        const KitTexel c = kStreamingLevelColors[size_t(levels[size_t(i)])];
        probes.push_back(KitProbe{frame, at[0], at[1], c.r, c.g, c.b, c.a, 1,
                                  std::string("the ") + kQuads[i].name + " quad " + when + " at level " + std::to_string(levels[size_t(i)])});
    }
}

// Capture 1: every texture at the level streaming starts them at (the reduction), before the
// first change list; capture 30 before the camera moves, capture 80 twenty frames after it
// stopped.
std::vector<KitProbe> StreamingProbes()
{
    std::vector<KitProbe> probes;
    for (const StreamingQuad& quad : kQuads)
    {
        const std::array<int, 2> at = ProbePixel(quad, Vector3f(0, 0, 0), false);
        const KitTexel c = kStreamingLevelColors[size_t(kQuality.maxLevelReduction)];
        probes.push_back(KitProbe{1, at[0], at[1], c.r, c.g, c.b, c.a, 1, std::string("the ") + quad.name + " quad at the start level"});
    }
    AddLevelProbes(probes, 30, Vector3f(0, 0, 0), false, "from the start");
    AddLevelProbes(probes, kFrames, EndPosition(), true, "from the end");
    probes.push_back(KitProbe{30, 4, 4, kBackground.r, kBackground.g, kBackground.b, 255, 0, "the background"});
    return probes;
}
} // namespace

const KitScene kStreamingScene = {
    "streaming",
    "four streamed textures at depths 1, 4, 16 and 64 within the quality budget; the camera moves to the far one",
    kFrames, kWidth, kHeight, WriteStreamingScene, StreamingProbes, {}, nullptr,
    false, false, nullptr, nullptr, nullptr, nullptr, {}, -1, {}, false, &kQuality,
};
