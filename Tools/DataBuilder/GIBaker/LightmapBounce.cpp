/*
 * Turns direct lighting into one bounce of indirect light at the GI baker's points, then
 * interpolates it for any surface position. Bake makes two passes over the systems: the first
 * works out what each point sends out, the second gathers that through the form factors. The
 * results land in three parallel arrays of position, normal and bounce, which At searches from end
 * to end on each call. At therefore needs a successful Bake before it; otherwise it returns black.
 */
#include "Tools/DataBuilder/GIBaker/LightmapBounce.h"

#include <cmath>
#include <utility>

bool LightmapBounce::Bake(const BakedLightingInput& input, const RealtimeGIScene& scene, std::string& error)
{
    // Cleared before anything can fail, so a refused bake leaves no points of an earlier one
    // behind.
    m_Positions.clear();
    m_Normals.clear();
    m_Bounce.clear();
    GIBaker baker(scene.settings);
    std::vector<std::vector<Vector2f>> uvs;
    RealtimeGIScene points = scene;
    // The bounce is solved at surface points alone, so the copy drops the probes and the baker
    // gets no probe set.
    points.probes.clear();
    if (!BakeRealtimeGISystems(points, baker, uvs, error))
        return false;
    const std::vector<GIBakedSystem>& systems = baker.Systems();
    // Each point's exitance: its renderer's albedo (found through the texels it weighs) times
    // the irradiance there.
    std::vector<std::vector<Vector3f>> exitance(systems.size());
    // This pass must finish for all systems before the gathering starts, since remote pairs read
    // the exitance of other systems, including later ones.
    for (size_t s = 0; s < systems.size(); ++s)
    {
        const GIBakedSystem& system = systems[s];
        std::vector<int32_t> renderer(system.points.size(), -1);
        // Chart numbers start at 1, with 0 for a texel in no chart, hence the - 1: chart 3 is
        // system.renderers[2]. Where several texels name the same point, the last one decides.
        for (size_t t = 0; t < system.texels.size(); ++t)
            if (system.texels[t].point[0] >= 0 && system.charts[t] > 0)
                renderer[size_t(system.texels[t].point[0])] = system.renderers[system.charts[t] - 1];
        for (size_t i = 0; i < system.points.size(); ++i)
        {
            const Enlighten::InputPoint& p = system.points[i];
            const Vector3f position(p.position[0], p.position[1], p.position[2]), normal(p.normal[0], p.normal[1], p.normal[2]);
            // A point that no texel names has no known renderer and counts as black: it still
            // receives light but sends none on.
            const Vector3f albedo = renderer[i] >= 0 ? scene.renderers[size_t(renderer[i])].albedo : Vector3f(0.0f, 0.0f, 0.0f);
            const Vector3f irradiance = BakeIrradiance(input, position, normal);
            exitance[s].push_back(Vector3f(albedo.x * irradiance.x, albedo.y * irradiance.y, albedo.z * irradiance.z));
        }
    }
    for (size_t s = 0; s < systems.size(); ++s)
    {
        const GIBakedSystem& system = systems[s];
        // The remote systems by the hash the pairs name (another system's: renderers without
        // instance IDs give equal hashes).
        std::vector<size_t> remote;
        for (const Hash128& hash : system.remoteSystems)
            for (size_t o = 0; o < systems.size(); ++o)
                if (o != s && systems[o].inputSystemHash == hash)
                {
                    remote.push_back(o);
                    break;
                }
        // For example, a point of albedo 0.5 under an irradiance of 1 has an exitance of 0.5; seen
        // with a form factor of 0.2, it adds 0.1 here.
        for (size_t i = 0; i < system.points.size(); ++i)
        {
            Vector3f sum(0.0f, 0.0f, 0.0f);
            for (const Enlighten::FormFactorPair& pair : system.pairs[i])
                sum += exitance[s][pair.point] * pair.formFactor;
            for (const Enlighten::RemoteFormFactorPair& pair : system.remotePairs[i])
                if (pair.system < remote.size())
                    sum += exitance[remote[pair.system]][pair.point] * pair.formFactor;
            const Enlighten::InputPoint& p = system.points[i];
            m_Positions.push_back(Vector3f(p.position[0], p.position[1], p.position[2]));
            m_Normals.push_back(Vector3f(p.normal[0], p.normal[1], p.normal[2]));
            m_Bounce.push_back(sum);
        }
    }
    return true;
}

Vector3f LightmapBounce::At(const Vector3f& world, const Vector3f& normal) const
{
    // The four nearest points facing the normal's way, by inverse squared distance: the points'
    // steps do not show as bands.
    constexpr size_t kNearest = 4;
    std::pair<float, size_t> nearest[kNearest];
    size_t found = 0;
    for (size_t i = 0; i < m_Positions.size(); ++i)
    {
        if (Dot(m_Normals[i], normal) <= 0.9f)
            continue;
        // Pairs compare by distance, then by index, so equally distant points are ranked the same
        // way on each run.
        const std::pair<float, size_t> candidate(SqrMagnitude(m_Positions[i] - world), i);
        size_t slot;
        if (found < kNearest)
            slot = found++;
        else if (candidate < nearest[kNearest - 1])
            slot = kNearest - 1;
        else
            continue;
        // Into its place among the kept ones, which stay in order.
        for (; slot > 0 && candidate < nearest[slot - 1]; --slot)
            nearest[slot] = nearest[slot - 1];
        // With 1, 4, 9 and 16 kept, a candidate of 2 takes slot 3, moves 9 and 4 up by one and
        // lands in slot 1, leaving 1, 2, 4 and 9.
        nearest[slot] = candidate;
    }
    if (found == 0)
        return Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f sum(0.0f, 0.0f, 0.0f);
    float weights = 0.0f;
    for (size_t k = 0; k < found; ++k)
    {
        // The small term keeps the weight finite on top of a point: about 1,000,000 there, against
        // about 100 for a point 0.1 away, so the nearer one all but decides.
        const float w = 1.0f / (nearest[k].first + 1e-6f);
        sum += m_Bounce[nearest[k].second] * w;
        weights += w;
    }
    return sum / weights;
}
