// What the lit scene's pixels must show, worked out here from its layout and from the formulas
// of "Lit/Diffuse" (Tools/DataBuilder/LitShaderDescriptions.cpp), written again below: a ray
// through the pixel's centre finds the nearest triangle, whose vertex values are interpolated
// by the hit's barycentric weights as the rasteriser interpolates them (perspective-correct),
// and the fragment's formula is applied to them. The scene renders in gamma colour space: a
// light's colour is its colour times its intensity; the flat ambient's harmonics hold the sky
// colour in linear space, which the base pass turns back to gamma by the power 1 / 2.4 (so both
// ambients show about the sky colour itself), the light model's ambient the sky colour itself.
#include "Tools/LitScene/LitSceneProbes.h"

#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Tools/DataBuilder/RenderSettingsWriter.h"
#include "Tools/LitScene/LitSceneLayout.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
    struct Vec
    {
        double x, y, z;
    };
    Vec operator+(Vec a, Vec b) { return { a.x + b.x, a.y + b.y, a.z + b.z }; }
    Vec operator-(Vec a, Vec b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
    Vec operator*(Vec a, double s) { return { a.x * s, a.y * s, a.z * s }; }
    Vec operator*(Vec a, Vec b) { return { a.x * b.x, a.y * b.y, a.z * b.z }; }
    double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    Vec Cross(Vec a, Vec b) { return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x }; }
    Vec Normalized(Vec a) { return a * (1.0 / std::sqrt(Dot(a, a))); }
    Vec Of(const Vector3f& v) { return { v.x, v.y, v.z }; }
    Vec Rgb(const ColorRGBAf& c) { return { c.r, c.g, c.b }; }

    // The quaternion's rotation of v.
    Vec Rotate(const Quaternionf& q, Vec v)
    {
        const Vec u { q.x, q.y, q.z };
        const Vec t = Cross(u, v) * 2.0;
        return v + t * q.w + Cross(u, t);
    }

    double SrgbToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
    // The base pass's approximation of the way back.
    double LinearToGamma(double c) { return std::max(0.0, 1.055 * std::pow(std::max(c, 0.0), 1.0 / 2.4) - 0.055); }

    // The attenuation curve and the generated ramp of it: 1024 texels of Falloff(i / 1024), the
    // last 0, sampled linearly with clamped ends.
    double Falloff(double x)
    {
        const double a = 1.0 / (1.0 + 25.0 * x);
        return x < 0.64000005 ? a : (x > 1.0 ? 0.0 : a * (1.0 - (x - 0.64000005) / 0.35999995));
    }
    double RampTexel(int i)
    {
        constexpr int kWidth = 1024;
        i = std::clamp(i, 0, kWidth - 1);
        return i == kWidth - 1 ? 0.0 : Falloff(double(i) / kWidth);
    }
    double Ramp(double u)
    {
        const double t = std::clamp(u, 0.0, 1.0) * 1024.0 - 0.5;
        const int i = int(std::floor(t));
        const double f = t - i;
        return RampTexel(i) * (1.0 - f) + RampTexel(i + 1) * f;
    }

    struct SceneLight
    {
        const LitSceneLight* layout;
        Vec color;
        Vec position;
        Vec forward;
    };

    // The spot lights' default cookie ("Soft" in the built-in resources, 32 x 32): alpha
    // t² (3 - 2t) in bytes, t falling from 1 at the centre to 0 at the inscribed circle, sampled
    // bilinearly with clamped edges.
    double SoftCookieTexel(int x, int y)
    {
        constexpr int kSize = 32;
        x = std::clamp(x, 0, kSize - 1);
        y = std::clamp(y, 0, kSize - 1);
        const double half = kSize * 0.5;
        const double dx = (x + 0.5 - half) / half, dy = (y + 0.5 - half) / half;
        const double t = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy));
        return double(uint8_t(float(t * t * (3.0 - 2.0 * t)) * 255.0f + 0.5f)) / 255.0;
    }
    double SoftCookie(double u, double v)
    {
        const double s = u * 32.0 - 0.5, t = v * 32.0 - 0.5;
        const int x = int(std::floor(s)), y = int(std::floor(t));
        const double fx = s - x, fy = t - y;
        return (SoftCookieTexel(x, y) * (1.0 - fx) + SoftCookieTexel(x + 1, y) * fx) * (1.0 - fy) +
            (SoftCookieTexel(x, y + 1) * (1.0 - fx) + SoftCookieTexel(x + 1, y + 1) * fx) * fy;
    }

    std::vector<SceneLight> LightsOn(bool dimmed, bool shadows, bool particleLight = false, bool pixelLights = false)
    {
        std::vector<SceneLight> lights;
        const std::vector<LitSceneLight>& layout = pixelLights ? GetLitScenePixelLights(shadows) : GetLitSceneLights(shadows);
        for (const LitSceneLight& light : layout)
        {
            // The dimmer turns the directional light (the first) to 0.
            const double intensity = dimmed && &light == &layout.front() ? 0.0 : light.intensity;
            lights.push_back({ &light, Rgb(light.color) * intensity, Of(light.position), Rotate(light.rotation, { 0, 0, 1 }) });
        }
        if (particleLight)
        {
            const LitSceneLight& light = GetLitSceneParticleLight();
            lights.push_back({ &light, Rgb(light.color) * light.intensity, Of(light.position), Vec { 0, 0, 1 } });
        }
        return lights;
    }

    // The base pass's four vertex lights (the lights never drawn per pixel): n.l over
    // 1 + 25 d² / r², no cone, no cut.
    Vec FourVertexLights(const std::vector<SceneLight>& lights, Vec world, Vec normal)
    {
        Vec sum { 0, 0, 0 };
        for (const SceneLight& light : lights)
        {
            if (light.layout->renderMode != 2)
                continue;
            const Vec to = light.position - world;
            const double lengthSq = std::max(Dot(to, to), 1e-6);
            const double ndotl = std::max(0.0, Dot(to, normal) / std::sqrt(lengthSq));
            const double range = light.layout->range;
            sum = sum + light.color * (ndotl / (1.0 + lengthSq * 25.0 / (range * range)));
        }
        return sum;
    }

    // The fallback's eight lights in view space, where lengths and angles are those of world
    // space: directional lights unattenuated, the others by 1 / (1 + 25 d² / r²) cut beyond
    // the range, spot lights by their cone between the quarter and the half angle.
    Vec VertexLitLights(const std::vector<SceneLight>& lights, Vec world, Vec normal)
    {
        Vec sum { 0, 0, 0 };
        for (const SceneLight& light : lights)
        {
            const LitSceneLight& layout = *light.layout;
            if (layout.type == kLightDirectional)
            {
                sum = sum + light.color * std::max(0.0, Dot(normal, light.forward * -1.0));
                continue;
            }
            const Vec to = light.position - world;
            const double lengthSq = Dot(to, to);
            const Vec direction = to * (1.0 / std::sqrt(std::max(lengthSq, 1e-6)));
            double a = 1.0 / (1.0 + lengthSq * 25.0 / (layout.range * layout.range));
            if (lengthSq > layout.range * layout.range)
                a = 0.0;
            if (layout.type == kLightSpot)
            {
                const double angle = layout.spotAngle * 0.017453292519943295;
                const double outer = std::cos(angle * 0.5), inner = std::cos(angle * 0.25);
                const double rho = std::max(Dot(direction, light.forward * -1.0), 0.0);
                a *= std::clamp((rho - outer) / (inner - outer), 0.0, 1.0);
            }
            sum = sum + light.color * (std::max(Dot(normal, direction), 0.0) * a);
        }
        return sum;
    }

    struct Vertex
    {
        Vec world;
        Vec normal;
        // The vertex stage's light: the four vertex lights, or the fallback's whole colour.
        Vec light;
    };

    struct Hit
    {
        const LitSceneObject* object = nullptr;
        double distance = 1e30;
        Vertex vertex[3];
        double weights[3];
    };

    Vertex MakeVertex(const LitSceneObject& object, const PrimitiveGeometry& geometry, int index, const std::vector<SceneLight>& lights, bool vertexLit)
    {
        Vertex vertex;
        vertex.world = Of(object.position) + Rotate(object.rotation, Of(geometry.positions[size_t(index)]));
        vertex.normal = Rotate(object.rotation, Of(geometry.normals[size_t(index)]));
        const Vec normal = Normalized(vertex.normal);
        if (vertexLit)
        {
            const RenderSettingsDef settings;
            vertex.light = Rgb(settings.ambientSkyColor) + VertexLitLights(lights, vertex.world, normal);
        }
        else
            vertex.light = FourVertexLights(lights, vertex.world, normal);
        return vertex;
    }

    // The nearest front-facing triangle the ray meets (Moller-Trumbore), the cube moved by
    // cubeOffset.
    Hit CastRay(Vec origin, Vec direction, const std::vector<SceneLight>& lights, bool vertexLit, Vec cubeOffset = { 0, 0, 0 })
    {
        Hit hit;
        for (const LitSceneObject& object : GetLitSceneObjects())
        {
            const PrimitiveGeometry geometry = LitShapeGeometry(object.shape);
            const Vec position = Of(object.position) + (object.shape == LitShape::Cube ? cubeOffset : Vec { 0, 0, 0 });
            for (size_t t = 0; t + 2 < geometry.indices.size(); t += 3)
            {
                Vec p[3];
                for (int k = 0; k < 3; ++k)
                    p[k] = position + Rotate(object.rotation, Of(geometry.positions[geometry.indices[t + size_t(k)]]));
                const Vec e1 = p[1] - p[0], e2 = p[2] - p[0];
                // Back faces are culled.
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
                hit.object = &object;
                hit.distance = distance;
                hit.weights[0] = 1.0 - u - v;
                hit.weights[1] = u;
                hit.weights[2] = v;
                for (int k = 0; k < 3; ++k)
                    hit.vertex[k] = MakeVertex(object, geometry, geometry.indices[t + size_t(k)], lights, vertexLit);
            }
        }
        return hit;
    }

    // A shape stands between the point and the directional light.
    bool InShadow(Vec point, const std::vector<SceneLight>& lights)
    {
        const Vec toLight = lights.front().forward * -1.0;
        return CastRay(point + toLight * 1e-3, toLight, lights, false).object != nullptr;
    }

    // The colour of the hit pixel, each channel 0..1.
    Vec Shade(const Hit& hit, const std::vector<SceneLight>& lights, bool vertexLit, bool shadows)
    {
        Vec world { 0, 0, 0 }, normal { 0, 0, 0 }, light { 0, 0, 0 };
        for (int k = 0; k < 3; ++k)
        {
            world = world + hit.vertex[k].world * hit.weights[k];
            normal = normal + hit.vertex[k].normal * hit.weights[k];
            light = light + hit.vertex[k].light * hit.weights[k];
        }
        const Vec n = Normalized(normal);
        const Vec albedo = Rgb(hit.object->color);
        const auto clamp01 = [](Vec c) { return Vec { std::clamp(c.x, 0.0, 1.0), std::clamp(c.y, 0.0, 1.0), std::clamp(c.z, 0.0, 1.0) }; };
        if (vertexLit)
            return clamp01(albedo * light);
        // The base pass: the flat ambient's harmonics, the main directional light, the vertex
        // lights.
        const RenderSettingsDef settings;
        const Vec sky = Rgb(settings.ambientSkyColor);
        Vec base = Vec { LinearToGamma(SrgbToLinear(sky.x)), LinearToGamma(SrgbToLinear(sky.y)), LinearToGamma(SrgbToLinear(sky.z)) } + light;
        Vec add { 0, 0, 0 };
        for (const SceneLight& each : lights)
        {
            if (each.layout->type == kLightDirectional)
            {
                const double shadow = shadows && InShadow(world, lights) ? 1.0 - kLitSceneShadowStrength : 1.0;
                base = base + each.color * (std::max(0.0, Dot(n, each.forward * -1.0)) * shadow);
            }
            else if (each.layout->renderMode == 1 && (each.layout->cullingMask & (1u << hit.object->layer)) != 0)
            {
                // The additional pass: n.l times, for a point light, the ramp at d² / r²; for a
                // spot, the cookie where its projection puts the point (in front only) and the
                // falloff at d² / r².
                const Vec to = each.position - world;
                const double range = each.layout->range;
                const double distance = Dot(to, to) / (range * range);
                double attenuation = Ramp(distance);
                if (each.layout->type == kLightSpot)
                {
                    const Quaternionf& q = each.layout->rotation;
                    const Vec local = Rotate(Quaternionf(-q.x, -q.y, -q.z, q.w), to * -1.0);
                    const double cotangent = 1.0 / std::tan(each.layout->spotAngle * 0.5 * 0.017453292519943295);
                    attenuation = local.z > 0.0
                        ? SoftCookie(local.x * cotangent / (2.0 * local.z) + 0.5, local.y * cotangent / (2.0 * local.z) + 0.5) * Falloff(distance)
                        : 0.0;
                }
                add = add + each.color * (std::max(0.0, Dot(n, Normalized(to))) * attenuation);
            }
        }
        return clamp01(clamp01(albedo * base) + clamp01(albedo * add));
    }

    struct Camera
    {
        Vec position, right, up, forward;
        double tanHalf, aspect;
    };

    Camera MakeCamera(const LitSceneCamera& layout)
    {
        return { Of(layout.position), Rotate(layout.rotation, { 1, 0, 0 }), Rotate(layout.rotation, { 0, 1, 0 }), Rotate(layout.rotation, { 0, 0, 1 }),
                 std::tan(layout.fieldOfView * 0.5 * 0.017453292519943295), double(kLitSceneWidth) / kLitSceneHeight };
    }

    // The pixel (from the lower left) a world point shows in.
    void PixelOf(const Camera& camera, Vec point, int& x, int& y)
    {
        const Vec p = point - camera.position;
        const double depth = Dot(p, camera.forward);
        const double ndcX = Dot(p, camera.right) / (depth * camera.tanHalf * camera.aspect);
        const double ndcY = Dot(p, camera.up) / (depth * camera.tanHalf);
        x = int(std::floor((ndcX + 1.0) * 0.5 * kLitSceneWidth));
        y = int(std::floor((ndcY + 1.0) * 0.5 * kLitSceneHeight));
    }

    Vec RayThrough(const Camera& camera, int x, int y)
    {
        const double ndcX = (x + 0.5) / kLitSceneWidth * 2.0 - 1.0;
        const double ndcY = (y + 0.5) / kLitSceneHeight * 2.0 - 1.0;
        return Normalized(camera.forward + camera.right * (ndcX * camera.tanHalf * camera.aspect) + camera.up * (ndcY * camera.tanHalf));
    }

    uint8_t Byte(double value) { return uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * 255.0)); }

    // The point's place in texture units (0..1 over the view).
    void TextureUnitsOf(const Camera& camera, Vec point, double& u, double& v)
    {
        const Vec p = point - camera.position;
        const double depth = Dot(p, camera.forward);
        u = (Dot(p, camera.right) / (depth * camera.tanHalf * camera.aspect) + 1.0) * 0.5;
        v = (Dot(p, camera.up) / (depth * camera.tanHalf) + 1.0) * 0.5;
    }

    Vec HitPoint(const Hit& hit)
    {
        Vec world { 0, 0, 0 };
        for (int k = 0; k < 3; ++k)
            world = world + hit.vertex[k].world * hit.weights[k];
        return world;
    }

    // Points the probes look at: on the ground, the sphere's side facing the camera and the
    // cube's faces.
    struct Target
    {
        const char* object;
        Vec point;
    };

    std::vector<Target> Targets(bool shadows, bool particleLight = false, bool pixelLights = false)
    {
        std::vector<Target> targets;
        // Under the rim light and about it, and the sphere's side turned to it, which it leaves
        // out.
        if (pixelLights)
        {
            for (Vec p : { Vec { 2.6, 0, -0.6 }, Vec { 3.3, 0, -1.1 }, Vec { 2.2, 0, -1.3 } })
                targets.push_back({ "Ground", p });
            const LitSceneLight& rim = GetLitScenePixelLights().back();
            const Vec centre = Of(GetLitSceneObjects()[2].position);
            targets.push_back({ "Sphere", centre + Normalized(Of(rim.position) - centre) * 0.8 });
        }
        // Under the particle's light and about it.
        if (particleLight)
            for (Vec p : { Vec { -1.5, 0, -2.3 }, Vec { -2.2, 0, -2.6 }, Vec { -0.8, 0, -1.7 } })
                targets.push_back({ "Ground", p });
        // In front of the cube and the sphere, where the shadows of the light behind them fall.
        if (shadows)
            for (Vec p : { Vec { -1.5, 0, -0.75 }, Vec { -1.65, 0, -0.9 }, Vec { -1.35, 0, -0.6 }, Vec { 1.15, 0, -0.35 }, Vec { 0.95, 0, -0.7 } })
                targets.push_back({ "Ground", p });
        for (Vec p : { Vec { 0, 0, -2.5 }, Vec { -2.8, 0, 1.5 }, Vec { 2.8, 0, -1.2 }, Vec { 0.3, 0, 2.8 }, Vec { -1.5, 0, -2.0 }, Vec { 3.5, 0, 2.5 } })
            targets.push_back({ "Ground", p });
        const LitSceneObject& sphere = GetLitSceneObjects()[2];
        const Vec centre = Of(sphere.position);
        const Vec toCamera = Normalized(Of(GetLitSceneCamera().position) - centre);
        for (Vec offset : { Vec { 0, 0, 0 }, Vec { 0.5, 0, 0 }, Vec { -0.5, 0, 0 }, Vec { 0, 0.5, 0 }, Vec { 0, -0.4, 0 }, Vec { 0.4, 0.3, 0.2 } })
            targets.push_back({ "Sphere", centre + Normalized(toCamera + offset) * 0.8 });
        const LitSceneObject& cube = GetLitSceneObjects()[1];
        for (Vec normal : { Vec { 0, 0, -1 }, Vec { 1, 0, 0 }, Vec { 0, 1, 0 } })
            targets.push_back({ "Cube", Of(cube.position) + Rotate(cube.rotation, normal) * 0.5 });
        return targets;
    }

    std::vector<KitProbe> ProbesOf(bool vertexLit, bool shadows, const std::vector<int>& litFrames, const std::vector<int>& dimmedFrames,
                                   const LitSceneCamera* seenBy, bool particleLight, bool pixelLights, int tolerance)
    {
        const Camera camera = MakeCamera(seenBy != nullptr ? *seenBy : GetLitSceneCamera());
        std::vector<KitProbe> probes;
        for (const bool dimmed : { false, true })
        {
            const std::vector<SceneLight> lights = LightsOn(dimmed, shadows, particleLight, pixelLights);
            for (const Target& target : Targets(shadows, particleLight, pixelLights))
            {
                int x = 0, y = 0;
                PixelOf(camera, target.point, x, y);
                const bool inPicture = x >= 0 && y >= 0 && x < kLitSceneWidth && y < kLitSceneHeight && Dot(target.point - camera.position, camera.forward) > 0.0;
                if (seenBy != nullptr && !inPicture)
                    continue;
                const Hit hit = CastRay(camera.position, RayThrough(camera, x, y), lights, vertexLit);
                if (seenBy != nullptr && (hit.object == nullptr || std::string(hit.object->name) != target.object))
                    continue;
                // Near a shadow's edge the map's texels and filtering decide: not probed.
                if (shadows && hit.object != nullptr && std::string(hit.object->name) == "Ground")
                {
                    Vec world { 0, 0, 0 };
                    for (int k = 0; k < 3; ++k)
                        world = world + hit.vertex[k].world * hit.weights[k];
                    const bool shadowed = InShadow(world, lights);
                    bool edge = false;
                    for (Vec offset : { Vec { 0.15, 0, 0 }, Vec { -0.15, 0, 0 }, Vec { 0, 0, 0.15 }, Vec { 0, 0, -0.15 } })
                        edge = edge || InShadow(world + offset, lights) != shadowed;
                    if (edge)
                        continue;
                }
                // A pixel that shows another object than the one aimed at fails as background.
                std::string what = std::string(dimmed ? "without the sun: " : "") + target.object + " at pixel " + std::to_string(x) + ", " + std::to_string(y);
                Vec color = Rgb(GetLitSceneCamera().background);
                if (hit.object != nullptr && std::string(hit.object->name) == target.object)
                    color = Shade(hit, lights, vertexLit, shadows);
                else
                    what += " (the ray meets " + std::string(hit.object != nullptr ? hit.object->name : "nothing") + ")";
                for (int frame : dimmed ? dimmedFrames : litFrames)
                    probes.push_back(KitProbe { frame, x, y, Byte(color.x), Byte(color.y), Byte(color.z), 255, tolerance, what });
            }
        }
        return probes;
    }
}

std::vector<KitProbe> LitSceneProbes(bool vertexLit, bool shadows, const std::vector<int>& litFrames, const std::vector<int>& dimmedFrames,
                                     const LitSceneCamera* seenBy, bool particleLight)
{
    return ProbesOf(vertexLit, shadows, litFrames, dimmedFrames, seenBy, particleLight, false, 2);
}

std::vector<KitProbe> LitScenePixelLightProbes(const std::vector<int>& litFrames, const std::vector<int>& dimmedFrames, int tolerance, bool shadows)
{
    return ProbesOf(false, shadows, litFrames, dimmedFrames, nullptr, false, true, tolerance);
}

std::vector<KitProbe> LitSceneDepthProbes(const std::vector<int>& frames)
{
    const Camera camera = MakeCamera(GetLitSceneCamera());
    const std::vector<SceneLight> lights = LightsOn(false, false);
    std::vector<KitProbe> probes;
    for (const Target& target : Targets(false))
    {
        int x = 0, y = 0;
        PixelOf(camera, target.point, x, y);
        const Vec ray = RayThrough(camera, x, y);
        const Hit hit = CastRay(camera.position, ray, lights, false);
        if (hit.object == nullptr || std::string(hit.object->name) != target.object)
            continue;
        const double depth = hit.distance * Dot(ray, camera.forward) / kLitDepthFarClip;
        const uint8_t grey = Byte(depth);
        for (int frame : frames)
            probes.push_back(KitProbe { frame, x, y, grey, grey, grey, 255, 2,
                                        std::string("the linear depth of ") + target.object + " at pixel " + std::to_string(x) + ", " + std::to_string(y) });
    }
    return probes;
}

std::vector<KitProbe> LitSceneMotionProbes(int frame, int moves)
{
    const Camera camera = MakeCamera(GetLitSceneCamera());
    const std::vector<SceneLight> lights = LightsOn(false, false);
    const Vec step { kLitMotionStep, 0, 0 };
    const Vec offset = step * double(moves);
    std::vector<KitProbe> probes;
    for (Target target : Targets(false))
    {
        const bool cube = std::string(target.object) == "Cube";
        if (cube)
            target.point = target.point + offset;
        int x = 0, y = 0;
        PixelOf(camera, target.point, x, y);
        const Hit hit = CastRay(camera.position, RayThrough(camera, x, y), lights, false, offset);
        // A ground point the moved cube now hides is not probed.
        if (hit.object == nullptr || std::string(hit.object->name) != target.object)
            continue;
        double mu = 0.0, mv = 0.0;
        if (cube)
        {
            const Vec now = HitPoint(hit);
            double u0 = 0.0, v0 = 0.0, u1 = 0.0, v1 = 0.0;
            TextureUnitsOf(camera, now - step, u0, v0);
            TextureUnitsOf(camera, now, u1, v1);
            mu = u1 - u0;
            mv = v1 - v0;
        }
        probes.push_back(KitProbe { frame, x, y, Byte(0.5 + 8.0 * mu), Byte(0.5 + 8.0 * mv), 0, 255, 2,
                                    std::string("the motion of ") + target.object + " at pixel " + std::to_string(x) + ", " + std::to_string(y) });
    }
    return probes;
}

std::vector<KitProbe> LitSkyProbes(bool sixSided, const std::vector<int>& frames)
{
    const Camera camera = MakeCamera(GetLitSkyCamera());
    const std::vector<SceneLight> none;
    const auto seesSky = [&](int x, int y) {
        for (int dx : { -3, 0, 3 })
            for (int dy : { -3, 0, 3 })
                if (CastRay(camera.position, RayThrough(camera, x + dx, y + dy), none, false).object != nullptr)
                    return false;
        return true;
    };
    std::vector<std::pair<int, int>> pixels;
    int axisX = 0, axisY = 0;
    PixelOf(camera, camera.position + Vec { 0, 0, 10 }, axisX, axisY);
    pixels.push_back({ axisX, axisY });
    for (int y = 6; y < kLitSceneHeight; y += 12)
        for (int x = 6; x < kLitSceneWidth; x += 12)
            pixels.push_back({ x, y });
    // Faces in the skybox's pass order: +z, -z, +x, -x, +y, -y.
    const char* const kFaceNames[kLitSkyboxFaces] = { "+z", "-z", "+x", "-x", "+y", "-y" };
    std::vector<KitProbe> probes;
    for (const auto& [x, y] : pixels)
    {
        if (!seesSky(x, y))
            continue;
        const Vec d = RayThrough(camera, x, y);
        const double a[3] = { std::fabs(d.x), std::fabs(d.y), std::fabs(d.z) };
        const int axis = a[2] >= a[0] && a[2] >= a[1] ? 2 : a[0] >= a[1] ? 0 : 1;
        const double other = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
        const double component = axis == 0 ? d.x : axis == 1 ? d.y : d.z;
        const int face = (axis == 2 ? 0 : axis == 0 ? 2 : 4) + (component < 0.0 ? 1 : 0);
        std::string what = "the sky at pixel " + std::to_string(x) + ", " + std::to_string(y);
        Vec color;
        int tolerance = 0;
        if (sixSided)
        {
            if (a[axis] < other * 1.08)
                continue;
            color = Rgb(GetLitSkyboxFaceColors()[face]);
            what += std::string(", the skybox's ") + kFaceNames[face] + " face";
        }
        else
        {
            color = d * 0.5 + Vec { 0.5, 0.5, 0.5 };
            tolerance = 6;
            what += ", its direction's colour";
        }
        for (int frame : frames)
            probes.push_back(KitProbe { frame, x, y, Byte(color.x), Byte(color.y), Byte(color.z), 255, tolerance, what });
    }
    return probes;
}
