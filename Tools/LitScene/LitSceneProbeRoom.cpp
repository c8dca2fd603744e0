/*
 * Builds a closed room with a mirror sphere and a realtime reflection probe, and works out by ray
 * tracing which wall colour chosen pixels must show. WriteProbeRoom puts the camera, walls, sphere
 * and probe into the builder, stopping at the first piece that cannot be made. ProbeRoomProbes
 * reads no scene objects: it repeats the geometry from the same constants and wall table, sending
 * a ray through each sampled pixel to a wall, directly or by way of the sphere. Scene and
 * expectation agree only while both halves use those shared values.
 */
#include "Tools/LitScene/LitSceneProbeRoom.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Probes/ReflectionProbe.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/TrelmPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Tools/DataBuilder/PrimitiveMeshes.h"
#include "Tools/LitScene/LitSceneLayout.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace TE = TrelmEngine;

// Sets the wall positions, the plane's size, the probe's box and the planes ExitWall intersects,
// so the room is resized here alone.
constexpr float kRoomHalf = 3.0f;
constexpr float kSphereRadius = 1.0f;
constexpr float kFieldOfView = 60.0f;
// Half a unit inside the -z wall and 1.5 units from the sphere's surface. ProbeRoomProbes relies
// on the camera being outside the sphere when it takes the nearer intersection.
const Vector3f kCameraPosition(0.0f, 0.0f, -2.5f);

struct Wall
{
    const char* name;
    // The inward normal; the wall lies at -kRoomHalf along it.
    Vector3f normal;
    Quaternionf rotation;
    // In bytes: the probes expect these values as they stand, while the wall's material gets them
    // through ColorOf.
    KitTexel color;
};

// The plane faces +y: each wall's rotation turns +y to its inward normal.
const Wall* GetWalls()
{
    // Built once, on the first call. ExitWall returns an index into this table, so the order ties
    // a predicted wall to its colour and name.
    static const Wall walls[6] = {
        {"Wall +x", Vector3f(-1, 0, 0), LitAxisAngle(Vector3f(0, 0, 1), 90.0f), {230, 51, 51, 255}},
        {"Wall -x", Vector3f(1, 0, 0), LitAxisAngle(Vector3f(0, 0, 1), -90.0f), {51, 204, 77, 255}},
        {"Wall +y", Vector3f(0, -1, 0), LitAxisAngle(Vector3f(1, 0, 0), 180.0f), {64, 89, 230, 255}},
        {"Wall -y", Vector3f(0, 1, 0), Quaternionf(0, 0, 0, 1), {230, 217, 51, 255}},
        {"Wall +z", Vector3f(0, 0, -1), LitAxisAngle(Vector3f(1, 0, 0), -90.0f), {217, 77, 217, 255}},
        {"Wall -z", Vector3f(0, 0, 1), LitAxisAngle(Vector3f(1, 0, 0), 90.0f), {64, 217, 217, 255}},
    };
    return walls;
}

::GameObject& NativeOf(TE::GameObject* object)
{
    return *static_cast<::GameObject*>(object->GetNativePointer());
}

// Gives null both for a null object and for a missing component, so callers need a single check.
template<class T>
T* ComponentOf(TE::GameObject* object)
{
    return object != nullptr ? static_cast<T*>(NativeOf(object).FindComponentByExactType(T::GetTypeStatic())) : nullptr;
}

KitTexel White(int, int)
{
    return {255, 255, 255, 255};
}

// Maps bytes to 0..1, for example 51 to 0.2, and sets alpha to 1 whatever the texel holds.
ColorRGBAf ColorOf(const KitTexel& texel)
{
    return ColorRGBAf(texel.r / 255.0f, texel.g / 255.0f, texel.b / 255.0f, 1.0f);
}

bool AddMeshObject(KitSceneBuilder& builder, const char* name, const Vector3f& position, const Quaternionf& rotation, Mesh& mesh, Material& material,
                   std::string& error)
{
    TE::GameObject* object = builder.AddGameObject(name, position, {"MeshFilter", "MeshRenderer"});
    MeshFilter* filter = ComponentOf<MeshFilter>(object);
    MeshRenderer* renderer = ComponentOf<MeshRenderer>(object);
    // Checked before either component is used; on failure the object already added stays in the
    // builder.
    if (filter == nullptr || renderer == nullptr)
    {
        error = std::string(name) + " could not be made";
        return false;
    }
    NativeOf(object).GetTransformPtr()->SetLocalRotation(rotation);
    filter->SetSharedMesh(mesh.GetInstanceID());
    // The slot count is set first, so that slot 0 exists when the material is put there.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(&material), 0);
    return true;
}

// The wall a ray from origin along direction (inside the room) leaves through, and where on it
// (the two other coordinates); -1 for none.
int ExitWall(const Vector3f& origin, const Vector3f& direction, float& u, float& v)
{
    // The walls are treated as endless planes. From inside a convex room, the plane met first is
    // the wall the ray really leaves through.
    float nearest = 1e30f;
    int wall = -1;
    const Wall* walls = GetWalls();
    for (int w = 0; w < 6; ++w)
    {
        // The wall at -kRoomHalf along its inward normal n: the ray meets n·p = -kRoomHalf.
        const Vector3f& n = walls[w].normal;
        const float rate = Dot(n, direction);
        // A ray running along the wall or away from it cannot leave there; skipping it also keeps
        // the division below from a rate of zero.
        if (rate >= -1e-6f)
            continue;
        // From the camera at z = -2.5 along +z, the +z wall has rate -1 and n·origin 2.5, so t =
        // (-3 - 2.5) / -1 = 5.5 and the hit lies at z = 3.
        const float t = (-kRoomHalf - Dot(n, origin)) / rate;
        if (t > 0.0f && t < nearest)
        {
            nearest = t;
            wall = w;
        }
    }
    if (wall < 0)
        return -1;
    const Vector3f hit = origin + direction * nearest;
    const Vector3f& n = walls[wall].normal;
    // An axis lying in the wall: y for the x walls, x for the others. The cross product gives the
    // second one; its sign does not matter, as WellInside takes absolute values.
    const Vector3f a = std::fabs(n.x) > 0.5f ? Vector3f(0, 1, 0) : Vector3f(1, 0, 0);
    const Vector3f b = Cross(n, a);
    u = Dot(hit, a);
    v = Dot(hit, b);
    return wall;
}

// The camera's ray through the centre of pixel (x, y) from the lower left.
Vector3f PixelRay(int x, int y)
{
    // The field of view is vertical, so only the horizontal component is scaled by the aspect. The
    // ray is built about +z with no camera rotation applied, which holds while WriteProbeRoom
    // leaves the camera unturned.
    const float tangent = std::tan(kFieldOfView * 0.5f * 3.14159265f / 180.0f);
    const float aspect = float(kLitSceneWidth) / float(kLitSceneHeight);
    const float nx = ((float(x) + 0.5f) / float(kLitSceneWidth)) * 2.0f - 1.0f;
    const float ny = ((float(y) + 0.5f) / float(kLitSceneHeight)) * 2.0f - 1.0f;
    return Normalize(Vector3f(nx * tangent * aspect, ny * tangent, 1.0f));
}

// Away from a wall's edges, where the capture's texels and the walls' own edges blend.
bool WellInside(float u, float v)
{
    // With a half size of 3, points up to 2.5 from the wall's centre on both axes are kept.
    const float margin = 0.5f;
    return std::fabs(u) < kRoomHalf - margin && std::fabs(v) < kRoomHalf - margin;
}

// Expects an opaque pixel, with a tolerance of 3 to each channel.
KitProbe Probe(int frame, int x, int y, const KitTexel& c, const char* what)
{
    return KitProbe{frame, x, y, c.r, c.g, c.b, 255, 3, what};
}
}

bool WriteProbeRoom(KitSceneBuilder& builder, int slicing, std::string& error, bool deferred)
{
    TE::GameObject* cameraObject = builder.AddGameObject("Camera", kCameraPosition, {"Camera"});
    ::Camera* camera = ComponentOf<::Camera>(cameraObject);
    if (camera == nullptr)
    {
        error = "the camera could not be made";
        return false;
    }
    constexpr int32_t kPathDeferred = 3;
    if (deferred)
        camera->SetRenderingPath(kPathDeferred);
    camera->SetOrthographic(false);
    camera->SetFieldOfView(kFieldOfView);
    camera->SetNear(0.1f);
    // The farthest corner is about 7 units from the camera, well within this distance.
    camera->SetFar(20.0f);
    camera->SetClearFlags(2);
    camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));

    // One white page serves the walls and the mirror alike; the materials differ in colour through
    // "_Color".
    Texture2D* white = builder.AddAtlasPage("room white", 2, 2, &White, error);
    if (white == nullptr)
        return false;
    Mesh* plane = MakePrimitiveMesh("room wall", MakePlaneGeometry(2.0f * kRoomHalf, 1));
    builder.AddAsset(*plane);
    FastPropertyName color;
    color.Init("_Color");
    for (int w = 0; w < 6; ++w)
    {
        const Wall& wall = GetWalls()[w];
        Material* material = builder.AddMaterial(wall.name, *white, KitShader::UnlitTexture, error);
        if (material == nullptr)
            return false;
        material->GetSavedProperties().m_Colors[color.index] = ColorOf(wall.color);
        // The inward normal times -3 gives the wall's centre: for "Wall +x", (-1, 0, 0) becomes
        // (3, 0, 0).
        if (!AddMeshObject(builder, wall.name, wall.normal * -kRoomHalf, wall.rotation, *plane, *material, error))
            return false;
    }

    Material* mirror = builder.AddMaterial("mirror", *white, KitShader::LitReflective, error);
    if (mirror == nullptr)
        return false;
    mirror->GetSavedProperties().m_Colors[color.index] = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    Mesh* sphere = MakePrimitiveMesh("mirror sphere", MakeSphereGeometry(kSphereRadius, 48, 32));
    builder.AddAsset(*sphere);
    if (!AddMeshObject(builder, "Mirror Sphere", Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), *sphere, *mirror, error))
        return false;

    TE::GameObject* probeObject = builder.AddGameObject("Room Probe", Vector3f(0, 0, 0), {"ReflectionProbe"});
    ::ReflectionProbe* probe = ComponentOf<::ReflectionProbe>(probeObject);
    if (probe == nullptr)
    {
        error = "the reflection probe could not be made";
        return false;
    }
    probe->SetMode(::ReflectionProbe::kModeRealtime);
    probe->SetRefreshMode(::ReflectionProbe::kRefreshEveryFrame);
    probe->SetTimeSlicingMode(slicing);
    probe->SetResolution(64);
    // The box must match the walls. Box projection corrects the lookup for points away from the
    // probe's centre, and ExitWall predicts where the reflected ray from the sphere's surface
    // really meets a wall; another size would shift the reflected wall edges.
    probe->SetBoxSize(Vector3f(2.0f * kRoomHalf, 2.0f * kRoomHalf, 2.0f * kRoomHalf));
    probe->SetBoxProjection(true);
    probe->SetHDR(false);
    probe->SetClearFlags(2);
    probe->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    probe->SetNearClip(0.1f);
    probe->SetFarClip(20.0f);
    return true;
}

std::vector<KitProbe> ProbeRoomProbes(int slicing)
{
    // The probe's first refresh is the full one its enabling queued, run after the start-up
    // frame's cameras: the first capture shows it already. A time-sliced refresh that follows
    // keeps the finished texture until its own finish, so every capture shows the walls.
    (void)slicing;
    std::vector<KitProbe> probes;
    const Wall* walls = GetWalls();
    for (int y = 12; y < kLitSceneHeight; y += 24)
    {
        for (int x = 16; x < kLitSceneWidth; x += 24)
        {
            const Vector3f d = PixelRay(x, y);
            // The sphere at the origin: |c + t d| = r.
            const float b = Dot(kCameraPosition, d);
            const float c = Dot(kCameraPosition, kCameraPosition) - kSphereRadius * kSphereRadius;
            // d has unit length, so the quadratic is t² + 2bt + c = 0 and the factor 4 drops out.
            // For a ray straight ahead b = -2.5 and c = 6.25 - 1 = 5.25, which gives 1.
            const float discriminant = b * b - c;
            float u = 0.0f, v = 0.0f;
            // The ray misses the sphere, so the pixel shows a wall directly. That view does not
            // depend on the probe's refresh, and the first and last captures are enough.
            if (discriminant < 0.0f)
            {
                const int wall = ExitWall(kCameraPosition, d, u, v);
                if (wall >= 0 && WellInside(u, v))
                    for (int frame : {1, kProbeRoomFrames})
                        probes.push_back(Probe(frame, x, y, walls[wall].color, walls[wall].name));
                continue;
            }
            // The smaller root is the side facing the camera: straight ahead, 2.5 - 1 = 1.5, which
            // puts the hit at (0, 0, -1).
            const float t = -b - std::sqrt(discriminant);
            const Vector3f hit = kCameraPosition + d * t;
            // The sphere is centred on the origin, so the hit point itself points along the
            // normal. Moving the sphere would need its centre subtracted here and in b and c
            // above.
            const Vector3f normal = Normalize(hit);
            // Grazing rays: the sphere's facets and the silhouette decide there.
            if (-Dot(normal, d) < 0.5f)
                continue;
            // Mirrors the ray about the normal: straight ahead, (0, 0, 1) turns into (0, 0, -1),
            // so the middle of the sphere shows the "Wall -z" colour from behind the camera.
            const Vector3f reflected = d - normal * (2.0f * Dot(d, normal));
            const int wall = ExitWall(hit, reflected, u, v);
            if (wall < 0 || !WellInside(u, v))
                continue;
            // Reflections are also checked at frame 8, between the first and last captures, as
            // they depend on the texture the probe holds at that moment.
            for (int frame : {1, 8, kProbeRoomFrames})
                probes.push_back(Probe(frame, x, y, walls[wall].color, "the sphere reflecting the wall its ray meets"));
        }
    }
    return probes;
}
