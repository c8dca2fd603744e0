/*
 * Turns renderer meshes into precomputed lighting data: surface points, the form factors between
 * them, distances seen from them, and probe entries, written as hash-named files and listed in a
 * scene mapping. Bake gives each renderer group one square atlas with at most one point per 2 x 2
 * texel block, then traces a single ray scene over all meshes for the rest. A system's points lie
 * renderer after renderer, and m_RendererFirstPoint marks where each run starts; probe baking and
 * material output rely on that order. WriteFiles and FillSceneMapping read Bake's results, so Bake
 * must run first.
 */
#include "Tools/DataBuilder/GIBaker/GIBaker.h"

#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/GeoRGBXTexture.h"
#include "Platform/Enlighten/PointVisibility.h"
#include "Runtime/GI/HashFile.h"
#include "Tools/DataBuilder/GIBaker/GIRayScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace
{
    constexpr float kPi = 3.14159265358979f;
    // Rays start this far off their surfaces.
    constexpr float kSurfaceOffset = 1e-3f;

    float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

    Geo::GeoGuid Guid(const Hash128& hash) { return Geo::GeoGuid::Make(hash.first, hash.second); }

    // Clamps to 0..1 and rounds to nearest, so 0.5 gives 128. A NaN fails the comparison and
    // becomes 0.
    uint32_t ToByte(float value) { return value > 0.0f ? uint32_t(std::min(value, 1.0f) * 255.0f + 0.5f) : 0u; }

    // Barycentric weights of p in the 2-D triangle (a, b, c); false outside (or degenerate).
    bool Barycentric(const float* a, const float* b, const float* c, const float p[2], float w[3])
    {
        // Twice the triangle's signed area. The weights are divided by it, so its sign cancels and
        // either winding works.
        const float d = (b[1] - c[1]) * (a[0] - c[0]) + (c[0] - b[0]) * (a[1] - c[1]);
        if (std::fabs(d) < 1e-12f)
            return false;
        w[0] = ((b[1] - c[1]) * (p[0] - c[0]) + (c[0] - b[0]) * (p[1] - c[1])) / d;
        w[1] = ((c[1] - a[1]) * (p[0] - c[0]) + (a[0] - c[0]) * (p[1] - c[1])) / d;
        w[2] = 1.0f - w[0] - w[1];
        // A slight tolerance, so that a point on an edge shared by two triangles is not lost to
        // rounding in both.
        const float e = -1e-6f;
        return w[0] >= e && w[1] >= e && w[2] >= e;
    }

    float TriangleArea3(const float* a, const float* b, const float* c)
    {
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
        return 0.5f * std::sqrt(x * x + y * y + z * z);
    }

    float TriangleArea2(const float* a, const float* b, const float* c)
    {
        // The absolute value makes mirrored UVs count like any others.
        return 0.5f * std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]));
    }

    // Creates the folder and the subfolder named by the path's first two characters, then writes
    // the file over any old one. The mkdir results are ignored because an existing folder is
    // normal; a folder that could not be made shows up as a file that fails to open. Only one
    // level is made each time, so the parent of folder must exist.
    bool WriteBytes(const std::string& folder, const Hash128& hash, const char* extension, const Geo::MemoryStream& stream)
    {
        const std::string relative = BuildHashFileRelativePath(hash, extension).c_str();
        mkdir(folder.c_str(), 0755);
        mkdir((folder + "/" + relative.substr(0, 2)).c_str(), 0755);
        std::ofstream file(folder + "/" + relative, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(stream.GetData()), std::streamsize(stream.GetSize()));
        return bool(file);
    }

    // Hashes the elements' raw memory, so T has to be plain data without pointers for equal input
    // to hash equally from run to run.
    template<typename T>
    void Append(Hash128& hash, const std::vector<T>& values)
    {
        if (!values.empty())
            hash.Append(values.data(), values.size() * sizeof(T));
    }
}

void GIBaker::Bake()
{
    // Earlier results are dropped, so baking again starts afresh from the current inputs.
    m_Systems.clear();
    m_ProbeSets.clear();
    m_BakedRenderers.clear();
    m_RendererSystem.assign(m_Renderers.size(), -1);
    m_RendererFirstPoint.assign(m_Renderers.size(), 0);

    // Groups in ascending order, renderers in the order added.
    std::vector<int32_t> groups;
    for (const GIBakeRenderer& r : m_Renderers)
        groups.push_back(r.group);
    // Each distinct group number becomes one system: groups 5, 2, 5 give system 0 for group 2 and
    // system 1 for group 5.
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    for (const int32_t group : groups)
    {
        GIBakedSystem system;
        for (size_t i = 0; i < m_Renderers.size(); ++i)
            if (m_Renderers[i].group == group)
            {
                // The index this system will take once it is pushed below. LayOutSystem reads the
                // same count, so the push has to stay after it.
                m_RendererSystem[i] = int32_t(m_Systems.size());
                system.renderers.push_back(int32_t(i));
            }
        LayOutSystem(system);
        m_Systems.push_back(std::move(system));
    }

    GIRayScene scene;
    // Maps the ray scene's mesh index back to a renderer, so an entry is pushed for each mesh in
    // the order it is added. Occluders get ~0u: they block rays but have no points.
    std::vector<uint32_t> meshRenderer;
    for (size_t i = 0; i < m_Renderers.size(); ++i)
    {
        scene.AddMesh(m_Renderers[i].mesh.positions, m_Renderers[i].mesh.indices);
        meshRenderer.push_back(uint32_t(i));
    }
    for (const GIBakeMesh& occluder : m_Occluders)
    {
        scene.AddMesh(occluder.positions, occluder.indices);
        meshRenderer.push_back(~0u);
    }
    // Follows the last mesh and precedes the first ray.
    scene.Commit();

    for (GIBakedSystem& system : m_Systems)
    {
        ComputeFormFactors(system, scene);
        ComputePointVisibility(system, scene);
        Hash128 radiosity;
        // Taken after the form factors and distances are known, so the hash follows the baked
        // result. It names the system's files, and a changed result therefore gets new names.
        radiosity.Append("radiosity", 9);
        Append(radiosity, system.points);
        for (const auto& list : system.pairs)
            Append(radiosity, list);
        Append(radiosity, system.distances);
        Append(radiosity, system.texels);
        Append(radiosity, system.albedo);
        system.radiositySystemHash = radiosity;
    }
    // Probes come last, as their entries refer to the finished points and input hashes of the
    // systems.
    for (const std::vector<float>& positions : m_ProbeSetInputs)
        BakeProbeSet(positions, scene, meshRenderer);
}

void GIBaker::LayOutSystem(GIBakedSystem& system)
{
    // Rounded down to an even size of at least 2, since a point owns a 2 x 2 block: 7 becomes 6,
    // and 1 becomes 2.
    const int32_t tile = std::max(2, m_Settings.tileTexels & ~1);
    const int32_t count = int32_t(system.renderers.size());
    // The smallest square grid that holds every tile: 5 renderers need 3 columns, so tiles of 16
    // make a 48 x 48 atlas. Tiles left over stay empty.
    const int32_t columns = int32_t(std::ceil(std::sqrt(double(count))));
    system.width = system.height = columns * tile;
    const size_t texels = size_t(system.width) * size_t(system.height);
    // Texels start out with no point (-1), no chart (0) and no albedo, and those no block claims
    // keep these values.
    system.texels.assign(texels, Enlighten::TexelWeights {{-1, -1, -1, -1}, {0, 0, 0, 0}});
    system.charts.assign(texels, 0);
    system.albedo.assign(texels, 0);

    Hash128 input;
    input.Append("input", 5);
    for (int32_t k = 0; k < count; ++k)
    {
        const int32_t index = system.renderers[size_t(k)];
        const GIBakeRenderer& renderer = m_Renderers[size_t(index)];
        // The input hash identifies the system by its renderers' instance identifiers in order,
        // not by their geometry.
        input.Append(&renderer.instanceID, sizeof(renderer.instanceID));
        // With 3 columns and tiles of 16, renderer 4 starts at (16, 16).
        const int32_t x0 = (k % columns) * tile, y0 = (k / columns) * tile;
        // Scale in the first two values, offset in the last two, taking the mesh's 0..1 UVs to its
        // tile: renderer 4 of that 48-wide atlas gets 1/3 for all four.
        GIBakedRenderer baked = {renderer.instanceID, int32_t(m_Systems.size()),
                                 {float(tile) / float(system.width), float(tile) / float(system.height), float(x0) / float(system.width), float(y0) / float(system.height)}};
        m_BakedRenderers.push_back(baked);
        // Noted before any of this renderer's points are added. A renderer that yields none shares
        // its start with the next one.
        m_RendererFirstPoint[size_t(index)] = int32_t(system.points.size());

        const GIBakeMesh& mesh = renderer.mesh;
        // Red sits in the lowest byte, and alpha is fully opaque.
        const uint32_t colour = ToByte(renderer.albedo[0]) | ToByte(renderer.albedo[1]) << 8 | ToByte(renderer.albedo[2]) << 16 | 0xFF000000u;
        for (int32_t by = 0; by < tile / 2; ++by)
            for (int32_t bx = 0; bx < tile / 2; ++bx)
            {
                // One point where the block's centre lies on the mesh in its UVs.
                const float uv[2] = {(2.0f * float(bx) + 1.0f) / float(tile), (2.0f * float(by) + 1.0f) / float(tile)};
                // Triangles are tried in index order and the first that contains the block's
                // centre wins, so overlapping UVs still give one point.
                for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
                {
                    const uint32_t i0 = mesh.indices[t], i1 = mesh.indices[t + 1], i2 = mesh.indices[t + 2];
                    float w[3];
                    if (!Barycentric(&mesh.uvs[2 * i0], &mesh.uvs[2 * i1], &mesh.uvs[2 * i2], uv, w))
                        continue;
                    Enlighten::InputPoint point = {};
                    float length = 0.0f;
                    for (int a = 0; a < 3; ++a)
                    {
                        point.position[a] = w[0] * mesh.positions[3 * i0 + a] + w[1] * mesh.positions[3 * i1 + a] + w[2] * mesh.positions[3 * i2 + a];
                        point.normal[a] = w[0] * mesh.normals[3 * i0 + a] + w[1] * mesh.normals[3 * i1 + a] + w[2] * mesh.normals[3 * i2 + a];
                        length += point.normal[a] * point.normal[a];
                    }
                    // Interpolated normals are shorter than 1 and need rescaling. A zero normal
                    // stays zero; its cosines are then never positive, so it gets no form factors
                    // and no distances.
                    length = std::sqrt(length);
                    for (float& n : point.normal)
                        n = length > 0.0f ? n / length : 0.0f;
                    // Surface per unit of UV, times the block's share of the UV square. With a
                    // tile of 16 a block covers 1/64, so a triangle of area 2 over UV area 0.5
                    // gives 4 / 64 = 0.0625. The division is sound because Barycentric refuses
                    // triangles with almost no UV area.
                    const float uvArea = TriangleArea2(&mesh.uvs[2 * i0], &mesh.uvs[2 * i1], &mesh.uvs[2 * i2]);
                    const float blockArea = (2.0f / float(tile)) * (2.0f / float(tile));
                    point.area = TriangleArea3(&mesh.positions[3 * i0], &mesh.positions[3 * i1], &mesh.positions[3 * i2]) / uvArea * blockArea;
                    // Albedo is addressed at half resolution, one cell a block: in a 48-wide
                    // atlas, x0 = y0 = 16 with bx = 3 and by = 0 gives cell (11, 8), index 8 * 24
                    // + 11 = 203.
                    const int32_t ax = x0 / 2 + bx, ay = y0 / 2 + by;
                    point.albedoTexel = uint32_t(ay * (system.width / 2) + ax);
                    const int32_t pointIndex = int32_t(system.points.size());
                    system.points.push_back(point);
                    for (int32_t dy = 0; dy < 2; ++dy)
                        for (int32_t dx = 0; dx < 2; ++dx)
                        {
                            // All four texels of the block take their light from this one point at
                            // full weight. Charts count from 1, so 0 keeps meaning an empty texel.
                            const size_t texel = size_t(y0 + 2 * by + dy) * size_t(system.width) + size_t(x0 + 2 * bx + dx);
                            system.texels[texel] = Enlighten::TexelWeights {{pointIndex, -1, -1, -1}, {1, 0, 0, 0}};
                            system.charts[texel] = uint32_t(k + 1);
                            system.albedo[texel] = colour;
                        }
                    break;
                }
            }
    }
    system.inputSystemHash = input;
}

void GIBaker::ComputeFormFactors(GIBakedSystem& system, const GIRayScene& scene)
{
    const size_t count = system.points.size();
    // One list for each point, holding the points it receives light from. The two directions of a
    // pair are worked out separately, because the factor depends on the sender's area.
    system.pairs.assign(count, {});
    for (size_t i = 0; i < count; ++i)
    {
        const Enlighten::InputPoint& p = system.points[i];
        std::vector<Enlighten::FormFactorPair>& list = system.pairs[i];
        for (size_t j = 0; j < count; ++j)
        {
            if (j == i)
                continue;
            const Enlighten::InputPoint& q = system.points[j];
            const float d[3] = {q.position[0] - p.position[0], q.position[1] - p.position[1], q.position[2] - p.position[2]};
            const float r2 = Dot(d, d);
            // Points in the same place have no direction between them and would divide by zero.
            // Written as a negation, the test drops NaN distances too.
            if (!(r2 > 0.0f))
                continue;
            const float r = std::sqrt(r2);
            // d runs from p to q, hence the minus for q. Both cosines are positive only when each
            // point lies in front of the other.
            const float cosI = Dot(p.normal, d) / r, cosJ = -Dot(q.normal, d) / r;
            if (cosI <= 0.0f || cosJ <= 0.0f)
                continue;
            float from[3], to[3];
            for (int a = 0; a < 3; ++a)
            {
                // Both ends are lifted off their surfaces, so that the segment is not blocked by
                // the triangles the points lie on.
                from[a] = p.position[a] + p.normal[a] * kSurfaceOffset;
                to[a] = q.position[a] + q.normal[a] * kSurfaceOffset;
            }
            if (!scene.Visible(from, to))
                continue;
            // The point-to-disc approximation: finite where the points come close.
            const float factor = cosI * cosJ * q.area / (kPi * r2 + q.area);
            // Two facing points at distance 1, with a sender of area 1, give 1 / (3.14 + 1), about
            // 0.24; as the distance shrinks the factor tends to 1 instead of growing without
            // limit.
            list.push_back(Enlighten::FormFactorPair {uint32_t(j), factor});
        }
        // KeepStrongestPairs takes the front of the list as the strongest pairs, so the sort must
        // come first. Being stable, it leaves equal factors in point order and the result
        // repeatable.
        std::stable_sort(list.begin(), list.end(), [](const Enlighten::FormFactorPair& a, const Enlighten::FormFactorPair& b) { return a.formFactor > b.formFactor; });
        KeepStrongestPairs(system.points, list, size_t(std::max(1, m_Settings.maxPairsPerPoint)));
    }
}

void GIBaker::ComputePointVisibility(GIBakedSystem& system, const GIRayScene& scene) const
{
    // Zero directions are allowed: the table and the distances are then empty, and the loops below
    // do nothing.
    const uint32_t directions = uint32_t(std::clamp(m_Settings.visibilityDirections, 0, int32_t(Enlighten::kMaxVisibilityDirections)));
    system.directions = directions;
    // One row of directions for each point: the value for point i and direction k is at i *
    // directions + k.
    system.distances.assign(system.points.size() * directions, 0.0f);
    std::vector<float> table(size_t(directions) * 3);
    for (uint32_t k = 0; k < directions; ++k)
        Enlighten::VisibilityDirection(k, directions, &table[3 * k]);
    for (size_t i = 0; i < system.points.size(); ++i)
    {
        const Enlighten::InputPoint& p = system.points[i];
        float from[3];
        for (int a = 0; a < 3; ++a)
            from[a] = p.position[a] + p.normal[a] * kSurfaceOffset;
        for (uint32_t k = 0; k < directions; ++k)
        {
            const float* direction = &table[3 * k];
            // Below the surface stays 0: nothing there reaches the point.
            if (Dot(direction, p.normal) <= 0.0f)
                continue;
            GIRayScene::Hit hit;
            // A ray that meets nothing stores infinity, which keeps open directions apart from the
            // 0 of those below the surface.
            system.distances[i * directions + k] = scene.Intersect(from, direction, hit) ? hit.distance : INFINITY;
        }
    }
}

// Expects the list sorted strongest first and keep to be at least 1, as a cut pair needs a kept
// one to join. A list within the limit is left as it is.
void KeepStrongestPairs(const std::vector<Enlighten::InputPoint>& points, std::vector<Enlighten::FormFactorPair>& list, size_t keep)
{
    if (list.size() <= keep)
        return;
    // Each cut pair's light arrives through the kept pair nearest it, one facing the same way
    // where there is one: a point's form factors keep their sum, so the bounce its energy.
    for (size_t cut = keep; cut < list.size(); ++cut)
    {
        const Enlighten::InputPoint& q = points[list[cut].point];
        size_t best = 0;
        float bestDistance = INFINITY;
        bool bestFacing = false;
        for (size_t k = 0; k < keep; ++k)
        {
            const Enlighten::InputPoint& r = points[list[k].point];
            const float d[3] = {r.position[0] - q.position[0], r.position[1] - q.position[1], r.position[2] - q.position[2]};
            const float distance = Dot(d, d);
            const bool facing = Dot(r.normal, q.normal) > 0.9f;
            // Facing outranks distance: a kept point turned the same way, within about 26 degrees,
            // beats a closer one that is not. Among equals the nearer wins, and on a tie the
            // stronger, which comes first.
            if ((facing && !bestFacing) || (facing == bestFacing && distance < bestDistance))
            {
                best = k;
                bestDistance = distance;
                bestFacing = facing;
            }
        }
        // With factors 0.4, 0.3, 0.2, 0.1 and keep 2, both cut pairs might join the second, giving
        // 0.4 and 0.6; the sum stays 1.
        list[best].formFactor += list[cut].formFactor;
    }
    list.resize(keep);
    // A pair that took in others can now outweigh those before it, so the order is restored.
    std::stable_sort(list.begin(), list.end(), [](const Enlighten::FormFactorPair& a, const Enlighten::FormFactorPair& b) { return a.formFactor > b.formFactor; });
}

// Sends rays evenly in all directions from each probe and records, for each hit on a renderer, the
// surface point that will light the probe from there. Positions come as x, y, z triples.
void GIBaker::BakeProbeSet(const std::vector<float>& input, const GIRayScene& scene, const std::vector<uint32_t>& meshRenderer)
{
    GIBakedProbeSet set;
    const size_t probes = input.size() / 3;
    const int rays = std::max(1, m_Settings.probeRays);
    // Turning by the golden angle while y falls in equal steps spreads the directions evenly over
    // the sphere; 4 rays get y = 0.75, 0.25, -0.25, -0.75.
    const float goldenAngle = kPi * (3.0f - std::sqrt(5.0f));
    // Entries number systems within this probe set, not within the bake; -1 marks a system that no
    // ray of the set has met yet.
    std::vector<int32_t> systemSlot(m_Systems.size(), -1);
    for (size_t p = 0; p < probes; ++p)
    {
        const float* origin = &input[3 * p];
        set.positions.insert(set.positions.end(), {origin[0], origin[1], origin[2], 1.0f});
        // Taken before the probe's rays, so probe p owns the entries from offsets[p] up to
        // offsets[p + 1]. The offset pushed after the loop closes the last range.
        set.offsets.push_back(uint32_t(set.entries.size()));
        for (int k = 0; k < rays; ++k)
        {
            const float y = 1.0f - (2.0f * float(k) + 1.0f) / float(rays);
            const float radius = std::sqrt(std::max(0.0f, 1.0f - y * y));
            const float phi = goldenAngle * float(k);
            const float direction[3] = {radius * std::cos(phi), y, radius * std::sin(phi)};
            GIRayScene::Hit hit;
            // A miss or an occluder adds no entry, and the other rays keep their weight, so a
            // partly blocked probe gathers less light.
            if (!scene.Intersect(origin, direction, hit) || meshRenderer[hit.mesh] == ~0u)
                continue;
            const uint32_t renderer = meshRenderer[hit.mesh];
            const int32_t systemIndex = m_RendererSystem[renderer];
            const GIBakedSystem& system = m_Systems[size_t(systemIndex)];
            // The renderer's point nearest the hit.
            const float at[3] = {origin[0] + direction[0] * hit.distance, origin[1] + direction[1] * hit.distance, origin[2] + direction[2] * hit.distance};
            const size_t first = size_t(m_RendererFirstPoint[renderer]);
            // The renderer's points end where the next renderer of the same system begins, or at
            // the end of the system. If renderers 0 and 2 share a system of 30 points and start at
            // 0 and 18, a hit on renderer 0 searches 0 to 17.
            size_t end = system.points.size();
            for (size_t r = renderer + 1; r < m_Renderers.size(); ++r)
                if (m_RendererSystem[r] == systemIndex)
                {
                    end = size_t(m_RendererFirstPoint[r]);
                    break;
                }
            // A renderer whose UVs covered no block centre has no point to offer, so the ray is
            // dropped.
            if (first == end)
                continue;
            size_t nearest = first;
            float best = INFINITY;
            for (size_t i = first; i < end; ++i)
            {
                const float d[3] = {system.points[i].position[0] - at[0], system.points[i].position[1] - at[1], system.points[i].position[2] - at[2]};
                const float d2 = Dot(d, d);
                if (d2 < best)
                {
                    best = d2;
                    nearest = i;
                }
            }
            if (systemSlot[size_t(systemIndex)] < 0)
            {
                systemSlot[size_t(systemIndex)] = int32_t(set.systems.size());
                set.systems.push_back(system.inputSystemHash);
            }
            // Every ray stands for an equal part of the sphere: with 64 rays the weight is 4 * pi
            // / 64, about 0.196.
            set.entries.push_back(Enlighten::ProbeEntry {uint32_t(systemSlot[size_t(systemIndex)]), uint32_t(nearest), 4.0f * kPi / float(rays),
                                                          {direction[0], direction[1], direction[2]}});
        }
    }
    set.offsets.push_back(uint32_t(set.entries.size()));
    Hash128 hash;
    hash.Append("probes", 6);
    Append(hash, set.positions);
    Append(hash, set.entries);
    set.hash = hash;
    m_ProbeSets.push_back(std::move(set));
}

// Writes six files for each system and two for each probe set. The running ok is tested last in
// each expression, so one failure does not stop the remaining files from being attempted, yet the
// result is still false.
bool GIBaker::WriteFiles(const std::string& folder) const
{
    bool ok = true;
    for (const GIBakedSystem& system : m_Systems)
    {
        const Hash128& name = system.radiositySystemHash;
        {
            Enlighten::InputWorkspace workspace = {};
            // The data inside carries the input hash as the system's identity, while the file name
            // comes from the radiosity hash.
            workspace.m_SystemId = Guid(system.inputSystemHash);
            Enlighten::SetBlockData(workspace.m_Points, system.points.data(), int32_t(system.points.size() * sizeof(Enlighten::InputPoint)));
            Geo::MemoryStream out;
            ok = Enlighten::WriteInputWorkspace(out, workspace) && WriteBytes(folder, name, "iws.neo", out) && ok;
            // The block made by SetBlockData has to be freed here, whether or not the write
            // succeeded.
            Enlighten::FreeBlock(workspace.m_Points);
        }
        {
            std::vector<uint32_t> offsets;
            std::vector<Enlighten::FormFactorPair> pairs;
            for (const auto& list : system.pairs)
            {
                // Start of each point's pairs in one flat array, closed by the total: lists of 3,
                // 0 and 2 pairs give 0, 3, 3, 5.
                offsets.push_back(uint32_t(pairs.size()));
                pairs.insert(pairs.end(), list.begin(), list.end());
            }
            offsets.push_back(uint32_t(pairs.size()));
            const size_t pairBytes = pairs.size() * sizeof(Enlighten::FormFactorPair);
            // Header, offsets, pairs and distances follow one another without gaps; the copies
            // below repeat these sizes as their positions, so a change to one part must be made in
            // both.
            const size_t bytes = sizeof(Enlighten::VisibilityHeader) + offsets.size() * 4 + pairBytes + system.distances.size() * 4;
            std::vector<uint8_t> data(bytes);
            const Enlighten::VisibilityHeader header = {uint32_t(bytes), uint32_t(system.points.size()), uint32_t(pairs.size()), system.directions};
            memcpy(data.data(), &header, sizeof(header));
            memcpy(data.data() + sizeof(header), offsets.data(), offsets.size() * 4);
            if (!pairs.empty())
                memcpy(data.data() + sizeof(header) + offsets.size() * 4, pairs.data(), pairBytes);
            if (!system.distances.empty())
                memcpy(data.data() + sizeof(header) + offsets.size() * 4 + pairBytes, system.distances.data(), system.distances.size() * 4);
            Geo::MemoryStream out;
            ok = Enlighten::WriteVisibilityData(out, data.data()) && WriteBytes(folder, name, "vis", out) && ok;
        }
        {
            Enlighten::RadSystemCore core = {};
            core.m_SystemId = Guid(system.inputSystemHash);
            core.m_OutputWidth = system.width;
            core.m_OutputHeight = system.height;
            core.m_PointCount = int32_t(system.points.size());
            Enlighten::SetBlockData(core.m_TexelWeights, system.texels.data(), int32_t(system.texels.size() * sizeof(Enlighten::TexelWeights)));
            std::vector<uint32_t> albedoTexels;
            for (const Enlighten::InputPoint& p : system.points)
                albedoTexels.push_back(p.albedoTexel);
            Enlighten::SetBlockData(core.m_AlbedoTexels, albedoTexels.data(), int32_t(albedoTexels.size() * 4));
            Geo::MemoryStream out;
            ok = Enlighten::WriteRadSystemCore(out, core) && WriteBytes(folder, name, "rsc.neo", out) && ok;
            Enlighten::FreeBlock(core.m_TexelWeights);
            Enlighten::FreeBlock(core.m_AlbedoTexels);
        }
        {
            Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
            texture->SetSize(system.width, system.height);
            // The size is set first so that the texels exist; albedo holds exactly width * height
            // four-byte values.
            memcpy(texture->GetTexels(), system.albedo.data(), system.albedo.size() * 4);
            Geo::MemoryStream out;
            ok = texture->Write(out) && WriteBytes(folder, name, "rgb", out) && ok;
            texture->Release();
        }
        {
            Geo::MemoryStream out;
            // The file is the two dimensions, then one chart number for each texel.
            const int32_t size[2] = {system.width, system.height};
            out.Write(size, 4, 2);
            out.Write(system.charts.data(), 4, system.charts.size());
            ok = WriteBytes(folder, name, "ecm", out) && ok;
        }
        {
            Enlighten::ClusterAlbedoWorkspaceMaterialData materials = {};
            materials.m_SystemId = Guid(system.inputSystemHash);
            std::vector<uint32_t> pointMaterials;
            std::vector<Enlighten::MaterialKey> keys;
            for (size_t k = 0; k < system.renderers.size(); ++k)
            {
                const int32_t id = m_Renderers[size_t(system.renderers[k])].instanceID;
                // Three identifiers are drawn from one instance identifier and told apart by their
                // second half. The cast through uint32_t keeps a negative identifier from filling
                // the upper 32 bits: -2 becomes 4294967294.
                keys.push_back(Enlighten::MaterialKey {Geo::GeoGuid::Make(uint64_t(uint32_t(id)), 1), Geo::GeoGuid::Make(uint64_t(uint32_t(id)), 2), Geo::GeoGuid::Make(uint64_t(uint32_t(id)), 3)});
            }
            // Each point's material is its renderer's.
            pointMaterials.assign(system.points.size(), 0);
            for (size_t k = 0; k < system.renderers.size(); ++k)
            {
                const size_t first = size_t(m_RendererFirstPoint[size_t(system.renderers[k])]);
                // A run ends where the next renderer's starts. A renderer without points gets an
                // empty run, and its key stays in the list so that later indices still match.
                const size_t end = k + 1 < system.renderers.size() ? size_t(m_RendererFirstPoint[size_t(system.renderers[k + 1])]) : system.points.size();
                for (size_t i = first; i < end; ++i)
                    pointMaterials[i] = uint32_t(k);
            }
            Enlighten::SetBlockData(materials.m_PointMaterials, pointMaterials.data(), int32_t(pointMaterials.size() * 4));
            Enlighten::SetBlockData(materials.m_MaterialKeys, keys.data(), int32_t(keys.size() * sizeof(Enlighten::MaterialKey)));
            Geo::MemoryStream out;
            ok = Enlighten::WriteClusterAlbedoWorkspaceMaterialData(out, materials) && WriteBytes(folder, name, "caw", out) && ok;
            Enlighten::FreeBlock(materials.m_PointMaterials);
            Enlighten::FreeBlock(materials.m_MaterialKeys);
        }
    }
    for (const GIBakedProbeSet& set : m_ProbeSets)
    {
        {
            Enlighten::RadProbeSetCore core = {};
            core.m_ProbeSetId = Guid(set.hash);
            core.m_ProbeCount = int32_t(set.positions.size() / 4);
            std::vector<uint32_t> offsets = set.offsets;
            // Zeros pad the offsets to a multiple of 16 bytes, so the entries start on such a
            // boundary: 6 offsets (24 bytes) grow to 8 (32 bytes). The padding goes into a copy
            // and leaves the set unchanged.
            while ((offsets.size() * 4) % 16 != 0)
                offsets.push_back(0);
            std::vector<uint8_t> entries(offsets.size() * 4 + set.entries.size() * sizeof(Enlighten::ProbeEntry));
            memcpy(entries.data(), offsets.data(), offsets.size() * 4);
            if (!set.entries.empty())
                memcpy(entries.data() + offsets.size() * 4, set.entries.data(), set.entries.size() * sizeof(Enlighten::ProbeEntry));
            Enlighten::SetBlockData(core.m_Entries, entries.data(), int32_t(entries.size()));
            std::vector<Geo::GeoGuid> systems;
            // Kept in slot order, because the entries refer to systems by their position in this
            // list.
            for (const Hash128& hash : set.systems)
                systems.push_back(Guid(hash));
            Enlighten::SetBlockData(core.m_Systems, systems.data(), int32_t(systems.size() * sizeof(Geo::GeoGuid)));
            Geo::MemoryStream out;
            ok = Enlighten::WriteRadProbeSetCore(out, core) && WriteBytes(folder, set.hash, "rpc.neo", out) && ok;
            Enlighten::FreeBlock(core.m_Entries);
            Enlighten::FreeBlock(core.m_Systems);
        }
        {
            Geo::MemoryStream out;
            const uint32_t count = uint32_t(set.positions.size() / 4);
            out.Write(&count, 4, 1);
            if (count)
                out.Write(set.positions.data(), 16, count);
            ok = WriteBytes(folder, set.hash, "pos", out) && ok;
        }
    }
    return ok;
}

// Replaces the mapping's contents with the baked systems, their renderers, one atlas for each
// system and the probe set hashes. System s also uses atlas s.
void GIBaker::FillSceneMapping(EnlightenSceneMapping& mapping) const
{
    mapping.Clear();
    for (size_t s = 0; s < m_Systems.size(); ++s)
    {
        const GIBakedSystem& system = m_Systems[s];
        EnlightenSystemInformation info;
        // Read before this system's renderers are appended, so it is the start of their range in
        // the mapping.
        info.rendererIndex = uint32_t(mapping.m_Renderers.size());
        info.rendererSize = uint32_t(system.renderers.size());
        info.atlasIndex = int32_t(s);
        info.inputSystemHash = system.inputSystemHash;
        info.radiositySystemHash = system.radiositySystemHash;
        mapping.m_Systems.push_back(info);
        for (const int32_t index : system.renderers)
        {
            // Found by instance identifier. LayOutSystem adds an entry for each renderer it
            // places, so after Bake the search finds one and baked is set.
            const GIBakedRenderer* baked = nullptr;
            for (const GIBakedRenderer& r : m_BakedRenderers)
                if (r.instanceID == m_Renderers[size_t(index)].instanceID)
                    baked = &r;
            EnlightenRendererInformation renderer;
            renderer.renderer = PPtr<Object>(m_Renderers[size_t(index)].instanceID);
            renderer.dynamicLightmapSTInSystem = Vector4f(baked->scaleOffset[0], baked->scaleOffset[1], baked->scaleOffset[2], baked->scaleOffset[3]);
            renderer.systemId = int32_t(s);
            renderer.instanceHash.Append(&m_Renderers[size_t(index)].instanceID, sizeof(int32_t));
            mapping.m_Renderers.push_back(renderer);
        }
        EnlightenSystemAtlasInformation atlas;
        // Atlases are square, so the width alone gives the size.
        atlas.atlasSize = system.width;
        atlas.atlasHash = system.radiositySystemHash;
        // Extends the system's hash, so the atlas follows every change to the system without
        // sharing its hash.
        atlas.atlasHash.Append("atlas", 5);
        atlas.firstSystemId = int32_t(s);
        mapping.m_SystemAtlases.push_back(atlas);
    }
    for (const GIBakedProbeSet& set : m_ProbeSets)
        mapping.m_Probesets.push_back(set.hash);
    // Done last, once all renderers are in the mapping.
    mapping.RebuildRendererIndex();
}
