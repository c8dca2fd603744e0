// The gi variants. The bake is made once here and shared by the writer and the probes, so what a
// probe expects comes from the very points, form factors, texel weights and probe entries the GI
// files hold. The probes solve the kit's radiosity directly: with albedo rho (the meta pass's
// output: the surface colour in linear light, held below 0.97, in bytes), direct light D (the
// sun's linear colour times n.l where the point's stored visibility sees the sun), the flat
// environment E (its linear colour, the cosine-convolved harmonics of a uniform sky, times the
// share of the point's sky its stored visibility leaves open) and form factors F, the converged bounce solves
// (I - F rho) B = F rho (D + E) (Gaussian elimination with partial pivoting, a dense solve per
// channel); each atlas texel holds the weighted E + B of its points, packed RGB9E5 as the kit
// packs it and sampled bilinearly as the device samples the float texture. A surface pixel then
// shows albedo x (the sun's n.l + that irradiance to the power 1 / 2.2), the sphere's centre
// albedo x (the sun's n.l + its realtime harmonics at the normal, turned to gamma as the base
// pass turns them): the environment's harmonics plus each probe entry's point radiance
// rho (D + E + B) as a directional term, interpolated in the probes' cell.
#include "Tools/LitScene/LitSceneGI.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Probes/LightProbes.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/RGB9E5.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/TrelmPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Platform/Enlighten/PointVisibility.h"
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Tools/DataBuilder/GIBaker/RealtimeGISceneWriter.h"
#include "Tools/DataBuilder/LightBaker.h"
#include "Tools/DataBuilder/LightProbesWriter.h"
#include "Tools/DataBuilder/LightWriter.h"
#include "Tools/DataBuilder/LightmapSettingsWriter.h"
#include "Tools/DataBuilder/RenderSettingsWriter.h"
#include "Tools/LitScene/LitSceneLayout.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace
{
namespace TE = TrelmEngine;

// The first build scene ("Assets/Scenes/Level0.trelm") keeps its GI data in its folder's
// "GI/Level0", relative to the Data folder.
const char* const kGIDataFolder = "Assets/Scenes/GI/Level0";
constexpr float kRoomSize = 6.0f;
constexpr int kRoomDivisions = 6;
constexpr int32_t kTileTexels = 24;
// What the meta pass holds the albedo below (the albedo boost is 1).
constexpr double kMaxOutputValue = 0.97;
// Surface probes: every 12th pixel whose 5 x 5 neighbourhood lies on one surface.
constexpr int kProbeStep = 12;
constexpr int kTolerance = 3;

// One system of three renderers: the floor, the back wall and the red wall.
enum Surface
{
    kFloor,
    kBack,
    kRed,
    kSurfaceCount,
};

struct SurfaceLayout
{
    const char* name;
    Vector3f position;
    Quaternionf rotation;
    ColorRGBAf color;
    Vector3f normal;
};

const SurfaceLayout& SurfaceOf(int surface)
{
    static const SurfaceLayout surfaces[kSurfaceCount] = {
        { "Floor", Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), Vector3f(0.0f, 1.0f, 0.0f) },
        { "Back Wall", Vector3f(0.0f, 3.0f, 3.0f), LitAxisAngle(Vector3f(1, 0, 0), -90.0f), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), Vector3f(0.0f, 0.0f, -1.0f) },
        { "Red Wall", Vector3f(-3.0f, 3.0f, 0.0f), LitAxisAngle(Vector3f(0, 0, 1), -90.0f), ColorRGBAf(0.85f, 0.12f, 0.12f, 1.0f), Vector3f(1.0f, 0.0f, 0.0f) },
    };
    return surfaces[surface];
}

// The sphere, not in the system: lit by the realtime probes of the grid about it.
const Vector3f kSpherePosition(0.7f, 0.55f, -0.2f);
constexpr float kSphereRadius = 0.55f;
const ColorRGBAf kSphereColor(0.8f, 0.8f, 0.8f, 1.0f);

std::vector<Vector3f> ProbePositions()
{
    std::vector<Vector3f> positions;
    for (float z : { -1.2f, 0.8f })
        for (float y : { 0.2f, 1.4f })
            for (float x : { -0.6f, 2.0f })
                positions.push_back(Vector3f(x, y, z));
    return positions;
}

// The sun shines down to the left onto the red wall: 33.5 degrees down, turned 70.7 degrees
// towards -x.
const LitSceneLight& Sun()
{
    static const LitSceneLight sun = { "Sun", kLightDirectional, Vector3f(0.0f, 5.0f, 0.0f),
                                       LitAxisAngle(Vector3f(0, 1, 0), -70.7f) * LitAxisAngle(Vector3f(1, 0, 0), 33.5f), ColorRGBAf(1.0f, 0.96f, 0.9f, 1.0f),
                                       0.7f, 10.0f, 30.0f, 1 };
    return sun;
}

const LitSceneCamera& Camera()
{
    static const LitSceneCamera camera = { Vector3f(0.8f, 3.0f, -6.5f), LitAxisAngle(Vector3f(0, 1, 0), -8.0f) * LitAxisAngle(Vector3f(1, 0, 0), 18.0f), 60.0f,
                                           0.3f, 50.0f, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f) };
    return camera;
}

PrimitiveGeometry SurfaceGeometry() { return MakePlaneGeometry(kRoomSize, kRoomDivisions); }

// --- The bake ---------------------------------------------------------------------------------

RealtimeGIScene RoomScene()
{
    RealtimeGIScene scene;
    for (int s = 0; s < kSurfaceCount; ++s)
    {
        RealtimeGIRenderer renderer;
        renderer.geometry = SurfaceGeometry();
        renderer.rotation = SurfaceOf(s).rotation;
        renderer.position = SurfaceOf(s).position;
        const ColorRGBAf& c = SurfaceOf(s).color;
        renderer.albedo = Vector3f(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b));
        scene.renderers.push_back(renderer);
    }
    scene.probes = ProbePositions();
    scene.settings.tileTexels = kTileTexels;
    return scene;
}

struct Vec
{
    double x, y, z;
};
Vec operator+(Vec a, Vec b) { return { a.x + b.x, a.y + b.y, a.z + b.z }; }
Vec operator-(Vec a, Vec b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
Vec operator*(Vec a, double s) { return { a.x * s, a.y * s, a.z * s }; }
Vec Mul(Vec a, Vec b) { return { a.x * b.x, a.y * b.y, a.z * b.z }; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x }; }
Vec Normalized(Vec a) { return a * (1.0 / std::sqrt(Dot(a, a))); }
Vec Of(const Vector3f& v) { return { v.x, v.y, v.z }; }
Vec Of(const float* v) { return { v[0], v[1], v[2] }; }
double& At(Vec& v, int c) { return c == 0 ? v.x : c == 1 ? v.y : v.z; }
double At(const Vec& v, int c) { return c == 0 ? v.x : c == 1 ? v.y : v.z; }

Vec Linear(const ColorRGBAf& c) { return { GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b) }; }
// The meta pass's albedo as the kit reads it: linear, held below the maximum, in bytes.
Vec MetaAlbedo(const ColorRGBAf& c)
{
    const auto byte = [](double v) { return std::floor(std::clamp(v, 0.0, kMaxOutputValue) * 255.0 + 0.5) / 255.0; };
    const Vec linear = Linear(c);
    return { byte(linear.x), byte(linear.y), byte(linear.z) };
}
// The sun as the kit has it: its linear colour (intensity folded in before the conversion, as
// the GI's light record takes a gamma project's lights) and the way it shines.
Vec SunColorForGI()
{
    const ColorRGBAf& c = Sun().color;
    const float i = Sun().intensity;
    return Linear(ColorRGBAf(c.r * i, c.g * i, c.b * i, c.a * i));
}
Vec SunColor() { return Of(Vector3f(Sun().color.r, Sun().color.g, Sun().color.b)) * Sun().intensity; }
Vec SunDirection() { return Of(RotateVectorByQuat(Sun().rotation, Vector3f(0.0f, 0.0f, 1.0f))); }
Vec Sky() { const ColorRGBAf& c = RenderSettingsDef().ambientSkyColor; return { c.r, c.g, c.b }; }

// x of A x = b, A n x n by rows, by Gaussian elimination with partial pivoting.
std::vector<double> Solve(std::vector<double> a, std::vector<double> b)
{
    const size_t n = b.size();
    for (size_t k = 0; k < n; ++k)
    {
        size_t pivot = k;
        for (size_t i = k + 1; i < n; ++i)
            if (std::fabs(a[i * n + k]) > std::fabs(a[pivot * n + k]))
                pivot = i;
        if (pivot != k)
        {
            for (size_t j = 0; j < n; ++j)
                std::swap(a[k * n + j], a[pivot * n + j]);
            std::swap(b[k], b[pivot]);
        }
        for (size_t i = k + 1; i < n; ++i)
        {
            const double f = a[i * n + k] / a[k * n + k];
            if (f == 0.0)
                continue;
            for (size_t j = k; j < n; ++j)
                a[i * n + j] -= f * a[k * n + j];
            b[i] -= f * b[k];
        }
    }
    std::vector<double> x(n);
    for (size_t i = n; i-- > 0;)
    {
        double sum = b[i];
        for (size_t j = i + 1; j < n; ++j)
            sum -= a[i * n + j] * x[j];
        x[i] = sum / a[i * n + i];
    }
    return x;
}

struct Bake
{
    GIBaker baker { RoomScene().settings };
    std::vector<std::vector<Vector2f>> uvs;
    std::string error;
    // Per point of the one system: its surface, albedo, direct light, environment and bounce.
    std::vector<int> surface;
    std::vector<Vec> rho, direct, environment, bounce;
    // Per atlas texel (the system's output, the atlas of its own), the irradiance the kit
    // writes, as the device reads it back from the RGB9E5 texel.
    std::vector<Vec> irradiance;
    int32_t width = 0, height = 0;
};

int SurfaceOfNormal(Vec n)
{
    int best = 0;
    for (int s = 1; s < kSurfaceCount; ++s)
        if (Dot(n, Of(SurfaceOf(s).normal)) > Dot(n, Of(SurfaceOf(best).normal)))
            best = s;
    return best;
}

// Each point's surface, albedo, direct light and environment, the converged bounce of the
// system, and the atlas texels the kit writes from them.
void SolveRadiosity(Bake& bake, const GIBakedSystem& system)
{
    const size_t n = system.points.size();
    const Vec toSun = SunDirection() * -1.0;
    const float toSunFloat[3] = { float(toSun.x), float(toSun.y), float(toSun.z) };
    const Vec environment = Linear(RenderSettingsDef().ambientSkyColor);
    std::vector<float> table(size_t(system.directions) * 3);
    for (uint32_t k = 0; k < system.directions; ++k)
        Enlighten::VisibilityDirection(k, system.directions, &table[3 * k]);
    for (size_t i = 0; i < n; ++i)
    {
        const Enlighten::InputPoint& point = system.points[i];
        const Vec normal = Of(point.normal);
        const int s = SurfaceOfNormal(normal);
        const float* distances = system.distances.data() + i * system.directions;
        const bool sunlit = Enlighten::LightVisible(table.data(), distances, system.directions, toSunFloat, INFINITY);
        bake.surface.push_back(s);
        bake.rho.push_back(MetaAlbedo(SurfaceOf(s).color));
        bake.direct.push_back(SunColorForGI() * (sunlit ? std::max(0.0, Dot(normal, toSun)) : 0.0));
        bake.environment.push_back(environment * Enlighten::SkyVisibility(table.data(), distances, system.directions, point.normal));
    }
    bake.bounce.assign(n, Vec { 0, 0, 0 });
    for (int c = 0; c < 3; ++c)
    {
        std::vector<double> a(n * n, 0.0), b(n, 0.0);
        for (size_t i = 0; i < n; ++i)
        {
            a[i * n + i] = 1.0;
            for (const Enlighten::FormFactorPair& pair : system.pairs[i])
            {
                const size_t j = pair.point;
                const double rhoF = double(pair.formFactor) * At(bake.rho[j], c);
                a[i * n + j] -= rhoF;
                b[i] += rhoF * (At(bake.direct[j], c) + At(bake.environment[j], c));
            }
        }
        const std::vector<double> x = Solve(std::move(a), std::move(b));
        for (size_t i = 0; i < n; ++i)
            At(bake.bounce[i], c) = x[i];
    }
    bake.width = system.width;
    bake.height = system.height;
    for (const Enlighten::TexelWeights& texel : system.texels)
    {
        Vec value { 0, 0, 0 };
        for (int k = 0; k < 4; ++k)
            if (texel.point[k] >= 0)
                value = value + (bake.environment[size_t(texel.point[k])] + bake.bounce[size_t(texel.point[k])]) * double(texel.weight[k]);
        const ColorRGBAf read = UnpackRGB9E5(PackRGB9E5(float(value.x), float(value.y), float(value.z)));
        bake.irradiance.push_back(Vec { read.r, read.g, read.b });
    }
}

Bake MakeBake()
{
    Bake bake;
    if (!BakeRealtimeGISystems(RoomScene(), bake.baker, bake.uvs, bake.error))
        return bake;
    if (bake.baker.Systems().size() != 1 || bake.baker.ProbeSets().size() != 1)
    {
        bake.error = "the room did not bake into one system and one probe set";
        return bake;
    }
    SolveRadiosity(bake, bake.baker.Systems()[0]);
    return bake;
}

const Bake& GetBake()
{
    static const Bake bake = MakeBake();
    return bake;
}

// --- The writer -------------------------------------------------------------------------------

::GameObject& NativeOf(TE::GameObject* object) { return *static_cast<::GameObject*>(object->GetNativePointer()); }

template<class T>
T* ComponentOf(TE::GameObject* object)
{
    return static_cast<T*>(NativeOf(object).FindComponentByExactType(T::GetTypeStatic()));
}

KitTexel White(int, int) { return { 255, 255, 255, 255 }; }

MeshRenderer* AddShape(KitSceneBuilder& builder, const char* name, const PrimitiveGeometry& geometry, const Vector3f& position, const Quaternionf& rotation,
                       const ColorRGBAf& color, KitShader shader, Texture2D& white, Mesh*& mesh, std::string& error)
{
    Material* material = builder.AddMaterial(name, white, shader, error);
    if (material == nullptr)
        return nullptr;
    FastPropertyName colorName;
    colorName.Init("_Color");
    material->GetSavedProperties().m_Colors[colorName.index] = color;
    // No emission for the GI: it takes only the albedo of these surfaces.
    material->SetLightmapFlags(4);
    mesh = MakePrimitiveMesh(name, geometry);
    builder.AddAsset(*mesh);
    TE::GameObject* object = builder.AddGameObject(name, position, { "MeshFilter", "MeshRenderer" });
    MeshFilter* filter = object != nullptr ? ComponentOf<MeshFilter>(object) : nullptr;
    MeshRenderer* renderer = object != nullptr ? ComponentOf<MeshRenderer>(object) : nullptr;
    if (filter == nullptr || renderer == nullptr)
    {
        error = std::string("the shape ") + name + " could not be made";
        return nullptr;
    }
    NativeOf(object).GetTransformPtr()->SetLocalRotation(rotation);
    filter->SetSharedMesh(mesh->GetInstanceID());
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(material), 0);
    return renderer;
}

bool AddSun(KitSceneBuilder& builder, std::string& error)
{
    TE::GameObject* object = builder.AddGameObject(Sun().name, Sun().position);
    if (object == nullptr)
    {
        error = "the sun could not be made";
        return false;
    }
    NativeOf(object).GetTransformPtr()->SetLocalRotation(Sun().rotation);
    LightSettings settings;
    settings.type = kLightDirectional;
    settings.color = Sun().color;
    settings.intensity = Sun().intensity;
    settings.renderMode = Sun().renderMode;
    if (AddLight(NativeOf(object), settings) == nullptr)
    {
        error = "the sun was refused";
        return false;
    }
    return true;
}

// The probes' baked harmonics. With realtime lightmaps the environment is the realtime GI's, whose
// harmonics the probes add to the baked ones: nothing is baked. Without them the flat ambient is.
dynamic_array<SphericalHarmonicsL2> BakedProbes(bool realtime)
{
    BakedLightingInput input;
    const Vec sky = realtime ? Vec { 0, 0, 0 } : Sky();
    input.ambient = Vector3f(float(sky.x), float(sky.y), float(sky.z));
    const BakedLightingInput linear = LinearLightingInput(input);
    dynamic_array<SphericalHarmonicsL2> probes(kMemDefault);
    for (const Vector3f& position : ProbePositions())
        probes.push_back(BakeProbe(linear, position));
    return probes;
}

bool WriteRoom(KitSceneBuilder& builder, bool realtime, std::string& error)
{
    const Bake& bake = GetBake();
    if (!bake.error.empty())
    {
        error = "the GI bake failed: " + bake.error;
        return false;
    }
    const LitSceneCamera& layout = Camera();
    TE::GameObject* cameraObject = builder.AddGameObject("Camera", layout.position, { "Camera" });
    ::Camera* camera = cameraObject != nullptr ? ComponentOf<::Camera>(cameraObject) : nullptr;
    if (camera == nullptr)
    {
        error = "the camera could not be made";
        return false;
    }
    NativeOf(cameraObject).GetTransformPtr()->SetLocalRotation(layout.rotation);
    camera->SetOrthographic(false);
    camera->SetFieldOfView(layout.fieldOfView);
    camera->SetNear(layout.nearClip);
    camera->SetFar(layout.farClip);
    camera->SetClearFlags(2);
    camera->SetBackgroundColor(layout.background);

    Texture2D* white = builder.AddAtlasPage("gi white", 2, 2, &White, error);
    if (white == nullptr)
        return false;
    RealtimeGIScene scene = RoomScene();
    for (int s = 0; s < kSurfaceCount; ++s)
    {
        RealtimeGIRenderer& renderer = scene.renderers[size_t(s)];
        renderer.renderer = AddShape(builder, SurfaceOf(s).name, renderer.geometry, renderer.position, renderer.rotation, SurfaceOf(s).color,
                                     KitShader::Standard, *white, renderer.mesh, error);
        if (renderer.renderer == nullptr)
            return false;
        static_cast<MeshRenderer*>(renderer.renderer)->SetLightProbeUsage(0);
    }
    Mesh* sphereMesh = nullptr;
    MeshRenderer* sphere = AddShape(builder, "Sphere", MakeSphereGeometry(kSphereRadius, 24, 16), kSpherePosition, Quaternionf::identity, kSphereColor,
                                    KitShader::LitDiffuse, *white, sphereMesh, error);
    if (sphere == nullptr)
        return false;
    sphere->SetLightProbeUsage(1);
    if (!AddSun(builder, error))
        return false;

    EnlightenSceneMapping mapping;
    LightmapSettingsDef settings;
    const std::string folder = builder.DataDiskPath(kGIDataFolder);
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made)
    {
        error = "the GI data folder " + folder + " cannot be made: " + made.message();
        return false;
    }
    if (!BakeRealtimeGIScene(scene, folder, mapping, settings, error))
        return false;
    std::string probeError;
    LightProbes* probes = CreateLightProbes("LightProbes", ProbePositions(), BakedProbes(realtime), dynamic_array<LightProbeOcclusion>(kMemDefault), probeError);
    if (probes == nullptr)
    {
        error = "the light probes could not be cut: " + probeError;
        return false;
    }
    // The realtime GI's probe set covers every probe.
    LightProbeData data = probes->GetData();
    LightProbeSetInfo set;
    set.m_Hash = mapping.m_Probesets[0];
    set.m_Count = data.GetProbeCount();
    data.m_ProbeSets.push_back(set);
    probes->SetData(data, BakedProbes(realtime), dynamic_array<LightProbeOcclusion>(kMemDefault));
    builder.AddAsset(*probes);
    settings.lightProbes = probes;
    settings.enableRealtimeLightmaps = realtime;
    builder.SetLightmapSettings(settings);
    return true;
}

// --- The probes -------------------------------------------------------------------------------

struct Hit
{
    int shape = -1; // a surface, or kSurfaceCount for the sphere
    double distance = 1e30;
    Vec world { 0, 0, 0 }, normal { 0, 0, 0 };
    double u = 0.0, v = 0.0; // the realtime lightmap UVs
};

// The nearest front face the ray meets: a surface's triangles (their realtime UVs interpolated
// at the hit) or the sphere.
Hit CastRay(Vec origin, Vec direction)
{
    Hit hit;
    const PrimitiveGeometry geometry = SurfaceGeometry();
    for (int s = 0; s < kSurfaceCount; ++s)
    {
        const SurfaceLayout& surface = SurfaceOf(s);
        const std::vector<Vector2f>& uvs = GetBake().uvs[size_t(s)];
        for (size_t t = 0; t + 2 < geometry.indices.size(); t += 3)
        {
            Vec p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = Of(RotateVectorByQuat(surface.rotation, geometry.positions[geometry.indices[t + size_t(k)]]) + surface.position);
            const Vec e1 = p[1] - p[0], e2 = p[2] - p[0];
            const Vec h = Cross(direction, e2);
            const double det = Dot(e1, h);
            if (std::fabs(det) < 1e-12 || Dot(Of(surface.normal), direction) >= 0.0)
                continue;
            const Vec sv = origin - p[0];
            const double u = Dot(sv, h) / det;
            const Vec q = Cross(sv, e1);
            const double v = Dot(direction, q) / det;
            const double distance = Dot(e2, q) / det;
            if (u < 0.0 || v < 0.0 || u + v > 1.0 || distance <= 0.0 || distance >= hit.distance)
                continue;
            const double w[3] = { 1.0 - u - v, u, v };
            hit = Hit();
            hit.shape = s;
            hit.distance = distance;
            hit.world = origin + direction * distance;
            hit.normal = Of(surface.normal);
            for (int k = 0; k < 3; ++k)
            {
                const Vector2f& uv = uvs[geometry.indices[t + size_t(k)]];
                hit.u += uv.x * w[k];
                hit.v += uv.y * w[k];
            }
        }
    }
    const Vec toCentre = Of(kSpherePosition) - origin;
    const double along = Dot(toCentre, direction);
    const double d2 = Dot(toCentre, toCentre) - along * along;
    const double r2 = double(kSphereRadius) * kSphereRadius;
    if (d2 <= r2)
    {
        const double distance = along - std::sqrt(r2 - d2);
        if (distance > 0.0 && distance < hit.distance)
        {
            hit = Hit();
            hit.shape = kSurfaceCount;
            hit.distance = distance;
            hit.world = origin + direction * distance;
            hit.normal = Normalized(hit.world - Of(kSpherePosition));
        }
    }
    return hit;
}

// The atlas bilinearly at (u, v), edges clamped, as the device samples the float texture.
Vec SampleIrradiance(double u, double v)
{
    const Bake& bake = GetBake();
    const double s = u * bake.width - 0.5, t = v * bake.height - 0.5;
    const int x = int(std::floor(s)), y = int(std::floor(t));
    const double fx = s - x, fy = t - y;
    const auto texel = [&](int tx, int ty) {
        tx = std::clamp(tx, 0, bake.width - 1);
        ty = std::clamp(ty, 0, bake.height - 1);
        return bake.irradiance[size_t(ty) * size_t(bake.width) + size_t(tx)];
    };
    return (texel(x, y) * (1.0 - fx) + texel(x + 1, y) * fx) * (1.0 - fy) + (texel(x, y + 1) * (1.0 - fx) + texel(x + 1, y + 1) * fx) * fy;
}

// A radiance's directional term in the harmonics as the kit keeps them (the engine's order): each
// real basis function at the direction times its own constant and its band's cosine-lobe factor
// over pi (1, 2/3, 1/4), so that evaluating them gives irradiance over pi.
void CosineBasis(Vec d, double basis[9])
{
    const double c0 = 0.28209479, c1 = 0.48860251, c2 = 1.09254843, c20 = 0.31539157, c22 = 0.54627422;
    basis[0] = c0 * c0;
    basis[1] = c1 * c1 * (2.0 / 3.0) * d.y;
    basis[2] = c1 * c1 * (2.0 / 3.0) * d.z;
    basis[3] = c1 * c1 * (2.0 / 3.0) * d.x;
    basis[4] = c2 * c2 * 0.25 * (d.x * d.y);
    basis[5] = c2 * c2 * 0.25 * (d.y * d.z);
    basis[6] = c20 * c20 * 0.25 * (3.0 * d.z * d.z - 1.0);
    basis[7] = c2 * c2 * 0.25 * (d.x * d.z);
    basis[8] = c22 * c22 * 0.25 * (d.x * d.x - d.y * d.y);
}

// Each probe's realtime harmonics: the uniform environment's (its linear colour in the
// constant term) and every entry's point radiance rho (D + E + B) over its solid angle.
std::vector<SphericalHarmonicsL2> RealtimeProbes()
{
    const Bake& bake = GetBake();
    const GIBakedProbeSet& set = bake.baker.ProbeSets()[0];
    const Vec environment = Linear(RenderSettingsDef().ambientSkyColor);
    std::vector<SphericalHarmonicsL2> probes;
    for (size_t probe = 0; probe + 1 < set.offsets.size(); ++probe)
    {
        double sh[27] = {};
        for (int c = 0; c < 3; ++c)
            sh[c * 9] = At(environment, c);
        for (uint32_t e = set.offsets[probe]; e < set.offsets[probe + 1]; ++e)
        {
            const Enlighten::ProbeEntry& entry = set.entries[e];
            const size_t j = entry.point;
            double basis[9];
            CosineBasis(Of(entry.direction), basis);
            for (int c = 0; c < 3; ++c)
            {
                const double radiance = At(bake.rho[j], c) * (At(bake.direct[j], c) + At(bake.environment[j], c) + At(bake.bounce[j], c));
                for (int k = 0; k < 9; ++k)
                    sh[c * 9 + k] += basis[k] * radiance * entry.solidAngle;
            }
        }
        SphericalHarmonicsL2 harmonics;
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 9; ++k)
                harmonics.GetCoefficient(c, k) = float(sh[c * 9 + k]);
        probes.push_back(harmonics);
    }
    return probes;
}

// The probes' harmonics at the point: the weights of the inner cell holding it.
SphericalHarmonicsL2 InterpolatedProbe(const Vector3f& at, const std::vector<SphericalHarmonicsL2>& probes)
{
    static const LightProbeData cells = [] {
        LightProbeData data;
        std::string error;
        TetrahedralizeLightProbes(ProbePositions(), data, error);
        return data;
    }();
    SphericalHarmonicsL2 sum;
    sum.SetZero();
    const Vec p = Of(at);
    for (const LightProbeTetrahedron& cell : cells.m_Tetrahedra)
    {
        if (cell.indices[3] < 0)
            continue;
        Vec c[4];
        for (int k = 0; k < 4; ++k)
            c[k] = Of(cells.m_Positions[size_t(cell.indices[k])]);
        const Vec a = c[0] - c[3], b = c[1] - c[3], d = c[2] - c[3], r = p - c[3];
        const double det = Dot(a, Cross(b, d));
        const double w[3] = { Dot(r, Cross(b, d)) / det, Dot(a, Cross(r, d)) / det, Dot(a, Cross(b, r)) / det };
        const double w3 = 1.0 - w[0] - w[1] - w[2];
        if (w[0] < -1e-9 || w[1] < -1e-9 || w[2] < -1e-9 || w3 < -1e-9)
            continue;
        for (int k = 0; k < 4; ++k)
            sum.AddWeighted(probes[size_t(cell.indices[k])], float(k < 3 ? w[k] : w3));
        return sum;
    }
    return sum;
}

double ToGamma(double linear) { return std::max(1.055 * std::pow(std::max(linear, 0.0), 1.0 / 2.4) - 0.055, 0.0); }

// The base pass's ambient from the harmonics at n, turned to gamma as the shader does.
Vec ProbeLight(const SphericalHarmonicsL2& probe, Vec n)
{
    const SHShaderConstants c = probe.GetShaderConstants();
    const double b[4] = { n.x * n.y, n.y * n.z, n.z * n.z, n.z * n.x };
    Vec out;
    for (int k = 0; k < 3; ++k)
    {
        const Vector4f& linear = c.vectors[k];
        const Vector4f& quadratic = c.vectors[3 + k];
        const double last = (&c.vectors[6].x)[k];
        const double value = linear.x * n.x + linear.y * n.y + linear.z * n.z + linear.w + quadratic.x * b[0] + quadratic.y * b[1] +
            quadratic.z * b[2] + quadratic.w * b[3] + last * (n.x * n.x - n.y * n.y);
        At(out, k) = ToGamma(value);
    }
    return out;
}

uint8_t Byte(double value) { return uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * 255.0)); }

struct View
{
    Vec position, right, up, forward;
    double tanHalf, aspect;
};

View MakeView()
{
    const LitSceneCamera& layout = Camera();
    const auto axis = [&](float x, float y, float z) { return Of(RotateVectorByQuat(layout.rotation, Vector3f(x, y, z))); };
    return { Of(layout.position), axis(1, 0, 0), axis(0, 1, 0), axis(0, 0, 1), std::tan(layout.fieldOfView * 0.5 * 0.017453292519943295),
             double(kLitSceneWidth) / kLitSceneHeight };
}

Vec RayThrough(const View& view, int x, int y)
{
    const double ndcX = (x + 0.5) / kLitSceneWidth * 2.0 - 1.0, ndcY = (y + 0.5) / kLitSceneHeight * 2.0 - 1.0;
    return Normalized(view.forward + view.right * (ndcX * view.tanHalf * view.aspect) + view.up * (ndcY * view.tanHalf));
}

// The colour the pixel's hit shows, each channel 0..1; realtime: with the realtime GI's lightmap
// and probes, else the forward formula over the flat ambient.
Vec Shade(const Hit& hit, bool realtime)
{
    const Vec sun = SunColor() * std::max(0.0, Dot(hit.normal, SunDirection() * -1.0));
    const bool isSphere = hit.shape == kSurfaceCount;
    const ColorRGBAf& color = isSphere ? kSphereColor : SurfaceOf(hit.shape).color;
    const Vec albedo { color.r, color.g, color.b };
    Vec light;
    if (isSphere)
    {
        // The baked harmonics plus, with realtime lightmaps, the realtime ones.
        const dynamic_array<SphericalHarmonicsL2> baked = BakedProbes(realtime);
        std::vector<SphericalHarmonicsL2> probes(baked.begin(), baked.end());
        if (realtime)
        {
            static const std::vector<SphericalHarmonicsL2> realtimeProbes = RealtimeProbes();
            for (size_t k = 0; k < probes.size(); ++k)
                probes[k].AddWeighted(realtimeProbes[k], 1.0f);
        }
        light = ProbeLight(InterpolatedProbe(kSpherePosition, probes), hit.normal);
    }
    else if (realtime)
    {
        const float* so = GetBake().baker.Renderers()[size_t(hit.shape)].scaleOffset;
        const Vec irradiance = SampleIrradiance(hit.u * so[0] + so[2], hit.v * so[1] + so[3]);
        light = { std::pow(std::max(irradiance.x, 0.0), 1.0 / 2.2), std::pow(std::max(irradiance.y, 0.0), 1.0 / 2.2),
                  std::pow(std::max(irradiance.z, 0.0), 1.0 / 2.2) };
    }
    else
    {
        const Vec sky = Sky();
        light = { ToGamma(GammaToLinearSpace(float(sky.x))), ToGamma(GammaToLinearSpace(float(sky.y))), ToGamma(GammaToLinearSpace(float(sky.z))) };
    }
    // The shader clamps the lit colour into the target.
    return Mul(albedo, light + sun);
}

const char* const kShapeNames[] = { "floor", "back wall", "red wall", "sphere" };

std::vector<KitProbe> RoomProbes(bool realtime)
{
    std::vector<KitProbe> probes;
    const View view = MakeView();
    const int frame = kLitGIFrames;
    const char* const mode = realtime ? "realtime-lit " : "forward-lit ";
    // The floor's probes nearest to the red wall and furthest from it, and how much redder
    // than green each is.
    size_t nearest = 0, furthest = 0;
    double nearestX = 1e30, furthestX = -1e30;
    for (int y = 4; y < kLitSceneHeight - 4; y += kProbeStep)
        for (int x = 4; x < kLitSceneWidth - 4; x += kProbeStep)
        {
            const Hit hit = CastRay(view.position, RayThrough(view, x, y));
            if (hit.shape < 0 || hit.shape == kSurfaceCount)
                continue;
            bool inside = true;
            for (int dy = -2; dy <= 2 && inside; ++dy)
                for (int dx = -2; dx <= 2 && inside; ++dx)
                    inside = CastRay(view.position, RayThrough(view, x + dx, y + dy)).shape == hit.shape;
            if (!inside)
                continue;
            const Vec c = Shade(hit, realtime);
            if (hit.shape == kFloor && hit.world.x < nearestX)
            {
                nearestX = hit.world.x;
                nearest = probes.size();
            }
            if (hit.shape == kFloor && hit.world.x > furthestX)
            {
                furthestX = hit.world.x;
                furthest = probes.size();
            }
            probes.push_back(KitProbe { frame, x, y, Byte(c.x), Byte(c.y), Byte(c.z), 255, kTolerance,
                                        std::string("the ") + mode + kShapeNames[hit.shape] + " at pixel " + std::to_string(x) + ", " + std::to_string(y) });
        }
    // The bounce off the red wall must redden the floor beside it: a probe no capture can meet
    // (alpha 0) reports a layout that no longer shows it.
    const auto redness = [&](size_t k) { return int(probes[k].r) - int(probes[k].g); };
    if (realtime && !probes.empty() && redness(nearest) < redness(furthest) + 20)
        probes.push_back(KitProbe { frame, probes[nearest].x, probes[nearest].y, 0, 0, 0, 0, 0,
                                    "the floor beside the red wall is not redder than the floor far from it: the layout lost the bounce" });
    const Vec centre = Of(kSpherePosition) - view.position;
    const double depth = Dot(centre, view.forward);
    const int x = int(std::floor((Dot(centre, view.right) / (depth * view.tanHalf * view.aspect) + 1.0) * 0.5 * kLitSceneWidth));
    const int y = int(std::floor((Dot(centre, view.up) / (depth * view.tanHalf) + 1.0) * 0.5 * kLitSceneHeight));
    const Hit hit = CastRay(view.position, RayThrough(view, x, y));
    if (hit.shape == kSurfaceCount)
    {
        const Vec c = Shade(hit, realtime);
        probes.push_back(KitProbe { frame, x, y, Byte(c.x), Byte(c.y), Byte(c.z), 255, kTolerance, std::string("the ") + mode + "sphere's centre" });
    }
    return probes;
}
} // namespace

std::vector<KitProbe> LitGIProbes() { return RoomProbes(true); }
std::vector<KitProbe> LitGIOffProbes() { return RoomProbes(false); }
bool WriteLitGIScene(KitSceneBuilder& builder, std::string& error) { return WriteRoom(builder, true, error); }
bool WriteLitGIOffScene(KitSceneBuilder& builder, std::string& error) { return WriteRoom(builder, false, error); }
