// The lightmapped variant: the bake is made once here and shared by the writer and the probes,
// so what a probe expects is computed from the very texels the lightmaps hold. The probes
// sample those texels as the device does (bilinear over the stored bytes, clamped), decode
// them as "Lit/Diffuse" does (RGBM of range 5 in gamma space) and add the sun through the shadow
// mask's red channel; the sphere's are the base pass over the probes' harmonics, interpolated
// at its centre in the probes' cell, turned to gamma as the shader turns them.
#include "Tools/LitScene/LitSceneLightmapped.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Probes/LightProbes.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/TrelmPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Game/StepMover.h"
#include "Tools/DataBuilder/GIBaker/LightmapBounce.h"
#include "Tools/DataBuilder/LightBaker.h"
#include "Tools/DataBuilder/LightBakerOcclusion.h"
#include "Tools/DataBuilder/LightProbesWriter.h"
#include "Tools/DataBuilder/LightWriter.h"
#include "Tools/DataBuilder/LightmapSettingsWriter.h"
#include "Tools/DataBuilder/RenderSettingsWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"
#include "Tools/LitScene/LitSceneLayout.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace TE = TrelmEngine;

// One lightmap: the ground in its left half, the cube's six faces in 3 x 2 tiles beside it.
constexpr int32_t kLightmapWidth = 128, kLightmapHeight = 64;
constexpr int32_t kChartPadding = 2;
constexpr int kDilationRings = 2;
const LightmapRegion kRegions[2] = { { 0, 0, 64, 64 }, { 64, 0, 48, 32 } };
// The sphere's step along x each frame, and its colour.
constexpr float kSphereStep = -0.08f;
const ColorRGBAf kSphereColor(0.8f, 0.8f, 0.8f, 1.0f);
constexpr int kFrames = 14;
constexpr int kShadowMaskChannel = 0;
// The GI points of the first bounce: 20 x 20 a shape.
constexpr int32_t kBounceTileTexels = 40;

enum Shape
{
    kGround,
    kCube,
    kSphere,
};

const LitSceneObject& ObjectOf(Shape shape) { return GetLitSceneObjects()[size_t(shape)]; }

// The mixed sun behind the shapes (their shadows fall towards the camera) and the baked lamp
// in front of them.
const LitSceneLight& Sun()
{
    static const LitSceneLight sun = { "Sun", kLightDirectional, Vector3f(0.0f, 6.0f, 0.0f),
                                       LitAxisAngle(Vector3f(0, 1, 0), 200.0f) * LitAxisAngle(Vector3f(1, 0, 0), 50.0f), ColorRGBAf(1.0f, 0.95f, 0.85f, 1.0f),
                                       0.6f, 10.0f, 30.0f, 0 };
    return sun;
}
const LitSceneLight& BakedLamp()
{
    static const LitSceneLight lamp = { "Baked Lamp", kLightPoint, Vector3f(0.3f, 2.0f, -1.6f), Quaternionf::identity, ColorRGBAf(1.0f, 0.7f, 0.4f, 1.0f),
                                        1.0f, 6.0f, 30.0f, 0 };
    return lamp;
}

Vector3f Rgb(const ColorRGBAf& c) { return Vector3f(c.r, c.g, c.b); }

BakedLight ToBaked(const LitSceneLight& layout)
{
    BakedLight light;
    light.kind = layout.type == kLightDirectional ? BakedLight::Kind::Directional : BakedLight::Kind::Point;
    light.position = layout.position;
    light.direction = RotateVectorByQuat(layout.rotation, Vector3f(0.0f, 0.0f, 1.0f));
    light.color = Rgb(layout.color) * layout.intensity;
    light.range = layout.range;
    return light;
}

// The 4 x 2 x 4 grid the sphere moves through.
std::vector<Vector3f> ProbePositions()
{
    std::vector<Vector3f> positions;
    for (float z : { -3.0f, -1.0f, 1.0f, 3.0f })
        for (float y : { 0.2f, 2.6f })
            for (float x : { -3.0f, -1.0f, 1.0f, 3.0f })
                positions.push_back(Vector3f(x, y, z));
    return positions;
}

// What the lamp and the ambient bake into: the lightmap in gamma space, the probes in linear.
BakedLightingInput BakedInput()
{
    BakedLightingInput input;
    input.ambient = Rgb(RenderSettingsDef().ambientSkyColor);
    input.lights.push_back(ToBaked(BakedLamp()));
    return input;
}

struct Bake
{
    BakedLightmap color { kLightmapWidth, kLightmapHeight };
    BakedLightmap mask { kLightmapWidth, kLightmapHeight };
    std::vector<Vector2f> uvs[2];
    std::vector<uint8_t> colorBytes, maskBytes;
    dynamic_array<SphericalHarmonicsL2> probes { kMemDefault };
    std::string error;
};

Bake MakeBake()
{
    Bake bake;
    BakedOccluders occluders;
    for (Shape shape : { kGround, kCube })
        if (!occluders.Add(LitShapeGeometry(ObjectOf(shape).shape), ObjectOf(shape).rotation, ObjectOf(shape).position))
        {
            bake.error = std::string("the shape ") + ObjectOf(shape).name + " names a vertex it lacks";
            return bake;
        }
    // The static shapes shadow the lamp as they shadow the sun's mask.
    BakedLightingInput input = BakedInput();
    input.occluders = &occluders;
    // And bounce its light and the ambient onto each other: the first indirect bounce, through
    // the GI baker's form factors between their points (their colours as the gamma shader
    // multiplies the light).
    RealtimeGIScene bounceScene;
    bounceScene.settings.tileTexels = kBounceTileTexels;
    for (Shape shape : { kGround, kCube })
    {
        RealtimeGIRenderer renderer;
        renderer.geometry = LitShapeGeometry(ObjectOf(shape).shape);
        renderer.rotation = ObjectOf(shape).rotation;
        renderer.position = ObjectOf(shape).position;
        renderer.albedo = Rgb(ObjectOf(shape).color);
        bounceScene.renderers.push_back(renderer);
    }
    LightmapBounce bounce;
    if (!bounce.Bake(input, bounceScene, bake.error))
        return bake;
    const BakedLight sun = ToBaked(Sun());
    for (Shape shape : { kGround, kCube })
    {
        const LitSceneObject& object = ObjectOf(shape);
        const PrimitiveGeometry geometry = LitShapeGeometry(object.shape);
        const LightmapRegion& region = kRegions[shape];
        bake.uvs[shape] = LayOutLightmapUVs(geometry, region.width, region.height, kChartPadding);
        const auto visibility = [&](const Vector3f& world, const Vector3f& normal) {
            const float v = BakedLightVisibility(occluders, sun, world, normal);
            return Vector3f(v, 1.0f, 1.0f);
        };
        const auto irradiance = [&](const Vector3f& world, const Vector3f& normal) { return BakeIrradiance(input, world, normal) + bounce.At(world, normal); };
        if (!bake.color.BakeTexels(geometry, bake.uvs[shape], object.rotation, object.position, region, bake.error, irradiance) ||
            !bake.mask.BakeTexels(geometry, bake.uvs[shape], object.rotation, object.position, region, bake.error, visibility))
            return bake;
    }
    bake.color.Dilate(kDilationRings);
    bake.mask.Dilate(kDilationRings);
    bake.colorBytes = bake.color.EncodeRGBM();
    bake.maskBytes = bake.mask.EncodeUnorm();
    const BakedLightingInput linear = LinearLightingInput(input);
    for (const Vector3f& position : ProbePositions())
        bake.probes.push_back(BakeProbe(linear, position));
    return bake;
}

const Bake& GetBake()
{
    static const Bake bake = MakeBake();
    return bake;
}

// --- The writer -------------------------------------------------------------------------------

::GameObject& NativeOf(TE::GameObject* object)
{
    return *static_cast<::GameObject*>(object->GetNativePointer());
}

template<class T>
T* ComponentOf(TE::GameObject* object)
{
    return static_cast<T*>(NativeOf(object).FindComponentByExactType(T::GetTypeStatic()));
}

KitTexel White(int, int)
{
    return { 255, 255, 255, 255 };
}

Texture2D* AddLightmapTexture(KitSceneBuilder& builder, const char* name, const std::vector<uint8_t>& pixels, int32_t lightmapFormat)
{
    Texture2DDef def;
    def.name = name;
    def.width = kLightmapWidth;
    def.height = kLightmapHeight;
    def.filterMode = 1;
    def.wrapMode = 1;
    Texture2D* texture = Texture2DWriter::NewInlineTexture(def, pixels);
    if (texture == nullptr)
        return nullptr;
    texture->SetLightmapFormat(lightmapFormat);
    builder.AddAsset(*texture);
    return texture;
}

MeshRenderer* AddShape(KitSceneBuilder& builder, Shape shape, Texture2D& white, std::string& error)
{
    const LitSceneObject& layout = ObjectOf(shape);
    Material* material = builder.AddMaterial(layout.name, white, KitShader::LitDiffuse, error);
    if (material == nullptr)
        return nullptr;
    FastPropertyName color;
    color.Init("_Color");
    material->GetSavedProperties().m_Colors[color.index] = shape == kSphere ? kSphereColor : layout.color;
    PrimitiveGeometry geometry = LitShapeGeometry(layout.shape);
    if (shape != kSphere)
        geometry.uvs2 = GetBake().uvs[shape];
    Mesh* mesh = MakePrimitiveMesh(layout.name, geometry);
    builder.AddAsset(*mesh);
    TE::GameObject* object = builder.AddGameObject(layout.name, layout.position, { "MeshFilter", "MeshRenderer" });
    MeshFilter* filter = object != nullptr ? ComponentOf<MeshFilter>(object) : nullptr;
    MeshRenderer* renderer = object != nullptr ? ComponentOf<MeshRenderer>(object) : nullptr;
    if (filter == nullptr || renderer == nullptr)
    {
        error = std::string("the shape ") + layout.name + " could not be made";
        return nullptr;
    }
    NativeOf(object).GetTransformPtr()->SetLocalRotation(layout.rotation);
    filter->SetSharedMesh(mesh->GetInstanceID());
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(material), 0);
    return renderer;
}

bool AddLights(KitSceneBuilder& builder, std::string& error)
{
    for (const LitSceneLight* layout : { &Sun(), &BakedLamp() })
    {
        TE::GameObject* object = builder.AddGameObject(layout->name, layout->position);
        if (object == nullptr)
        {
            error = std::string("the light ") + layout->name + " could not be made";
            return false;
        }
        NativeOf(object).GetTransformPtr()->SetLocalRotation(layout->rotation);
        LightSettings settings;
        settings.type = layout->type;
        settings.color = layout->color;
        settings.intensity = layout->intensity;
        settings.range = layout->range;
        settings.bakingOutput.isBaked = true;
        if (layout == &Sun())
        {
            // Mixed, shadow-mask mixing: drawn in real time, shadowed by the mask's channel.
            settings.lightmapping = 1;
            settings.bakingOutput.lightmapBakeType = 1;
            settings.bakingOutput.mixedLightingMode = 2;
            settings.bakingOutput.occlusionMaskChannel = kShadowMaskChannel;
            settings.bakingOutput.probeOcclusionLightIndex = 0;
        }
        else
        {
            settings.lightmapping = 2;
            settings.bakingOutput.lightmapBakeType = 2;
        }
        if (AddLight(NativeOf(object), settings) == nullptr)
        {
            error = std::string("the light ") + layout->name + " was refused";
            return false;
        }
    }
    return true;
}
// --- The probes -------------------------------------------------------------------------------

struct Vec
{
    double x, y, z;
};
Vec operator+(Vec a, Vec b) { return { a.x + b.x, a.y + b.y, a.z + b.z }; }
Vec operator-(Vec a, Vec b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
Vec operator*(Vec a, double s) { return { a.x * s, a.y * s, a.z * s }; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x }; }
Vec Normalized(Vec a) { return a * (1.0 / std::sqrt(Dot(a, a))); }
Vec Of(const Vector3f& v) { return { v.x, v.y, v.z }; }

// Where the sphere stands in capture k: frame count k + 1 has run that many Updates of its mover.
Vector3f SphereAt(int capture)
{
    return ObjectOf(kSphere).position + Vector3f(kSphereStep * float(capture + 1), 0.0f, 0.0f);
}

struct Hit
{
    int shape = -1;
    // The cube's face (six indices a face); 0 elsewhere.
    int face = 0;
    double distance = 1e30;
    Vec world { 0, 0, 0 }, normal { 0, 0, 0 };
    double u2 = 0.0, v2 = 0.0; // the lightmap UVs
};

// A shape's triangles in the world (the sphere's about the origin), each corner with its
// normal and lightmap UV, and the sphere that bounds them.
struct WorldTriangle
{
    Vec p[3], n[3];
    double u2[3], v2[3];
};
struct WorldShape
{
    std::vector<WorldTriangle> triangles;
    Vec centre;
    double radius;
};

const WorldShape& WorldShapeOf(Shape shape)
{
    static const std::vector<WorldShape> shapes = [] {
        std::vector<WorldShape> all;
        for (Shape each : { kGround, kCube, kSphere })
        {
            const LitSceneObject& object = ObjectOf(each);
            const PrimitiveGeometry geometry = LitShapeGeometry(object.shape);
            const Vector3f position = each == kSphere ? Vector3f(0.0f, 0.0f, 0.0f) : object.position;
            WorldShape world { {}, Of(position), 0.0 };
            for (size_t t = 0; t + 2 < geometry.indices.size(); t += 3)
            {
                WorldTriangle triangle;
                for (int k = 0; k < 3; ++k)
                {
                    const size_t index = geometry.indices[t + size_t(k)];
                    triangle.p[k] = Of(RotateVectorByQuat(object.rotation, geometry.positions[index]) + position);
                    triangle.n[k] = Of(RotateVectorByQuat(object.rotation, geometry.normals[index]));
                    const Vector2f uv = each == kSphere ? Vector2f(0.0f, 0.0f) : GetBake().uvs[each][index];
                    triangle.u2[k] = uv.x;
                    triangle.v2[k] = uv.y;
                    const Vec d = triangle.p[k] - world.centre;
                    world.radius = std::max(world.radius, std::sqrt(Dot(d, d)) + 1e-6);
                }
                world.triangles.push_back(triangle);
            }
            all.push_back(std::move(world));
        }
        return all;
    }();
    return shapes[size_t(shape)];
}

// The nearest front-facing triangle of the three shapes (the sphere where capture puts it).
Hit CastRay(Vec origin, Vec direction, int capture)
{
    Hit hit;
    for (Shape shape : { kGround, kCube, kSphere })
    {
        const WorldShape& world = WorldShapeOf(shape);
        const Vec offset = shape == kSphere ? Of(SphereAt(capture)) : Vec { 0, 0, 0 };
        // Rays that pass the bounding sphere meet none of its triangles.
        const Vec toCentre = world.centre + offset - origin;
        const double along = Dot(toCentre, direction);
        if (Dot(toCentre, toCentre) - along * along > world.radius * world.radius)
            continue;
        for (size_t t = 0; t < world.triangles.size(); ++t)
        {
            const WorldTriangle& triangle = world.triangles[t];
            const Vec p[3] = { triangle.p[0] + offset, triangle.p[1] + offset, triangle.p[2] + offset };
            const Vec e1 = p[1] - p[0], e2 = p[2] - p[0];
            if (Dot(Cross(e1, e2), direction) >= 0.0)
                continue;
            const Vec h = Cross(direction, e2);
            const double det = Dot(e1, h);
            if (std::fabs(det) < 1e-12)
                continue;
            const Vec s = origin - p[0];
            const double u = Dot(s, h) / det;
            const Vec q = Cross(s, e1);
            const double v = Dot(direction, q) / det;
            const double distance = Dot(e2, q) / det;
            if (u < 0.0 || v < 0.0 || u + v > 1.0 || distance <= 0.0 || distance >= hit.distance)
                continue;
            const double w[3] = { 1.0 - u - v, u, v };
            hit = Hit();
            hit.shape = shape;
            hit.face = shape == kCube ? int(t / 2) : 0;
            hit.distance = distance;
            for (int k = 0; k < 3; ++k)
            {
                hit.world = hit.world + p[k] * w[k];
                hit.normal = hit.normal + triangle.n[k] * w[k];
                hit.u2 += triangle.u2[k] * w[k];
                hit.v2 += triangle.v2[k] * w[k];
            }
        }
    }
    return hit;
}

// The bytes bilinearly at (u, v) of the lightmap, edges clamped, each channel 0..1.
void Sample(const std::vector<uint8_t>& bytes, double u, double v, double out[4])
{
    const double s = u * kLightmapWidth - 0.5, t = v * kLightmapHeight - 0.5;
    const int x = int(std::floor(s)), y = int(std::floor(t));
    const double fx = s - x, fy = t - y;
    const auto texel = [&](int tx, int ty, int c) {
        tx = std::clamp(tx, 0, kLightmapWidth - 1);
        ty = std::clamp(ty, 0, kLightmapHeight - 1);
        return bytes[(size_t(ty) * kLightmapWidth + size_t(tx)) * 4 + size_t(c)] / 255.0;
    };
    for (int c = 0; c < 4; ++c)
        out[c] = (texel(x, y, c) * (1.0 - fx) + texel(x + 1, y, c) * fx) * (1.0 - fy) + (texel(x, y + 1, c) * (1.0 - fx) + texel(x + 1, y + 1, c) * fx) * fy;
}

// The probes' harmonics at the point: the weights of the inner cell holding it.
SphericalHarmonicsL2 InterpolatedProbe(const Vector3f& at)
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
            sum.AddWeighted(GetBake().probes[size_t(cell.indices[k])], float(k < 3 ? w[k] : w3));
        return sum;
    }
    return sum;
}

// The base pass's ambient from the harmonics at n, turned to gamma as the shader does.
Vec ProbeLight(const SphericalHarmonicsL2& probe, Vec n)
{
    const SHShaderConstants c = probe.GetShaderConstants();
    const double b[4] = { n.x * n.y, n.y * n.z, n.z * n.z, n.z * n.x };
    double out[3];
    for (int k = 0; k < 3; ++k)
    {
        const Vector4f& linear = c.vectors[k];
        const Vector4f& quadratic = c.vectors[3 + k];
        const double last = (&c.vectors[6].x)[k];
        const double value = linear.x * n.x + linear.y * n.y + linear.z * n.z + linear.w + quadratic.x * b[0] + quadratic.y * b[1] +
            quadratic.z * b[2] + quadratic.w * b[3] + last * (n.x * n.x - n.y * n.y);
        out[k] = std::max(1.055 * std::pow(std::max(value, 0.0), 1.0 / 2.4) - 0.055, 0.0);
    }
    return { out[0], out[1], out[2] };
}

uint8_t Byte(double value) { return uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * 255.0)); }

struct View
{
    Vec position, right, up, forward;
    double tanHalf, aspect;
};

View MakeView()
{
    const LitSceneCamera& layout = GetLitSceneCamera();
    const auto axis = [&](float x, float y, float z) { return Of(RotateVectorByQuat(layout.rotation, Vector3f(x, y, z))); };
    return { Of(layout.position), axis(1, 0, 0), axis(0, 1, 0), axis(0, 0, 1), std::tan(layout.fieldOfView * 0.5 * 0.017453292519943295),
             double(kLitSceneWidth) / kLitSceneHeight };
}

Vec RayThrough(const View& view, int x, int y)
{
    const double ndcX = (x + 0.5) / kLitSceneWidth * 2.0 - 1.0, ndcY = (y + 0.5) / kLitSceneHeight * 2.0 - 1.0;
    return Normalized(view.forward + view.right * (ndcX * view.tanHalf * view.aspect) + view.up * (ndcY * view.tanHalf));
}

// The colour the pixel's hit shows, each channel 0..1.
Vec Shade(const Hit& hit, int capture)
{
    const Vec n = Normalized(hit.normal);
    const Vec toSun = Of(ToBaked(Sun()).direction) * -1.0;
    const Vec sun = Of(Rgb(Sun().color) * Sun().intensity) * std::max(0.0, Dot(n, toSun));
    Vec light;
    Vec albedo;
    if (hit.shape == kSphere)
    {
        albedo = Of(Rgb(kSphereColor));
        light = ProbeLight(InterpolatedProbe(SphereAt(capture)), n) + sun;
    }
    else
    {
        albedo = Of(Rgb(ObjectOf(Shape(hit.shape)).color));
        const Vector4f st = GetBake().color.ScaleOffset(kRegions[hit.shape]);
        const double u = hit.u2 * st.x + st.z, v = hit.v2 * st.y + st.w;
        double lightmap[4], mask[4];
        Sample(GetBake().colorBytes, u, v, lightmap);
        Sample(GetBake().maskBytes, u, v, mask);
        const double scale = kBakedLightmapRange * lightmap[3];
        light = Vec { lightmap[0] * scale, lightmap[1] * scale, lightmap[2] * scale } + sun * mask[kShadowMaskChannel];
    }
    return { albedo.x * light.x, albedo.y * light.y, albedo.z * light.z };
}

const char* const kShapeNames[] = { "ground", "cube", "sphere" };
} // namespace

std::vector<KitProbe> LitLightmappedProbes()
{
    std::vector<KitProbe> probes;
    const View view = MakeView();
    // A grid of the ground's and the cube's pixels whose 5 x 5 neighbourhood meets the same
    // shape (and face), away from silhouettes and the cube's edges; the sphere's centre pixel
    // as it moves.
    for (int capture : { 1, 7, kFrames })
    {
        for (int y = 4; y < kLitSceneHeight - 4; y += 12)
            for (int x = 4; x < kLitSceneWidth - 4; x += 12)
            {
                const Hit hit = CastRay(view.position, RayThrough(view, x, y), capture);
                if (hit.shape != kGround && hit.shape != kCube)
                    continue;
                bool inside = true;
                for (int dy = -2; dy <= 2 && inside; ++dy)
                    for (int dx = -2; dx <= 2 && inside; ++dx)
                    {
                        const Hit near = CastRay(view.position, RayThrough(view, x + dx, y + dy), capture);
                        inside = near.shape == hit.shape && near.face == hit.face;
                    }
                if (!inside)
                    continue;
                const Vec c = Shade(hit, capture);
                probes.push_back(KitProbe { capture, x, y, Byte(c.x), Byte(c.y), Byte(c.z), 255, 3,
                                            std::string("the lightmapped ") + kShapeNames[hit.shape] + " at pixel " + std::to_string(x) + ", " + std::to_string(y) });
            }
        const Vec centre = Of(SphereAt(capture)) - view.position;
        const double depth = Dot(centre, view.forward);
        const int x = int(std::floor((Dot(centre, view.right) / (depth * view.tanHalf * view.aspect) + 1.0) * 0.5 * kLitSceneWidth));
        const int y = int(std::floor((Dot(centre, view.up) / (depth * view.tanHalf) + 1.0) * 0.5 * kLitSceneHeight));
        const Hit hit = CastRay(view.position, RayThrough(view, x, y), capture);
        if (hit.shape != kSphere)
            continue;
        const Vec c = Shade(hit, capture);
        probes.push_back(KitProbe { capture, x, y, Byte(c.x), Byte(c.y), Byte(c.z), 255, 3,
                                    "the probe-lit sphere's centre at x " + std::to_string(SphereAt(capture).x) });
    }
    return probes;
}

bool WriteLitLightmappedScene(KitSceneBuilder& builder, std::string& error)
{
    const Bake& bake = GetBake();
    if (!bake.error.empty())
    {
        error = "the bake failed: " + bake.error;
        return false;
    }
    const LitSceneCamera& layout = GetLitSceneCamera();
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

    Texture2D* white = builder.AddAtlasPage("lit white", 2, 2, &White, error);
    if (white == nullptr)
        return false;
    Texture2D* lightmap = AddLightmapTexture(builder, "Lightmap-0_comp_light", bake.colorBytes, kBakedLightmapFormat);
    Texture2D* mask = AddLightmapTexture(builder, "Lightmap-0_comp_shadowmask", bake.maskBytes, 0);
    if (lightmap == nullptr || mask == nullptr)
    {
        error = "the lightmap textures were refused";
        return false;
    }
    std::string probeError;
    LightProbes* probes = CreateLightProbes("LightProbes", ProbePositions(), bake.probes, dynamic_array<LightProbeOcclusion>(kMemDefault), probeError);
    if (probes == nullptr)
    {
        error = "the light probes could not be cut: " + probeError;
        return false;
    }
    builder.AddAsset(*probes);

    for (Shape shape : { kGround, kCube, kSphere })
    {
        MeshRenderer* renderer = AddShape(builder, shape, *white, error);
        if (renderer == nullptr)
            return false;
        if (shape == kSphere)
        {
            renderer->SetLightProbeUsage(1);
            auto* object = static_cast<TE::GameObject*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(&renderer->GetGameObject())));
            auto* mover = builder.AddScript<Game::StepMover>(object);
            if (mover == nullptr)
            {
                error = "the sphere's mover could not be added";
                return false;
            }
            mover->step = kSphereStep;
            continue;
        }
        renderer->SetLightProbeUsage(0);
        renderer->SetLightmapIndex(0);
        renderer->SetLightmapTilingOffset(bake.color.ScaleOffset(kRegions[shape]));
    }
    if (!AddLights(builder, error))
        return false;
    LightmapSettingsDef settings;
    settings.lightmaps = { { lightmap, nullptr, mask } };
    settings.lightProbes = probes;
    builder.SetLightmapSettings(settings);
    return true;
}
