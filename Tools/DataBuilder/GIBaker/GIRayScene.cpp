/*
 * Keeps triangle meshes in an Embree scene and answers two kinds of ray query against it: whether
 * a segment is blocked, and which triangle a ray meets first. Meshes go in first, then one Commit
 * builds the structure the queries walk, so a mesh added later is not seen until the next Commit.
 * Mesh ids count up from 0 and double as Embree geometry ids, so a hit reports the id that AddMesh
 * returned.
 */
#include "Tools/DataBuilder/GIBaker/GIRayScene.h"

#include <embree3/rtcore.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
    // In world units, as both queries trace with unit directions. It keeps a ray from hitting the
    // surface it starts on.
    constexpr float kMargin = 1e-4f;
}

GIRayScene::GIRayScene()
{
    // One thread: the bake is deterministic and its queries come one at a time.
    m_Device = rtcNewDevice("threads=1");
    m_Scene = rtcNewScene(m_Device);
    rtcSetSceneBuildQuality(m_Scene, RTC_BUILD_QUALITY_HIGH);
    // Watertight: a ray through the edge two triangles share must not slip between them.
    rtcSetSceneFlags(m_Scene, RTC_SCENE_FLAG_ROBUST);
}

GIRayScene::~GIRayScene()
{
    rtcReleaseScene(m_Scene);
    rtcReleaseDevice(m_Device);
}

// Both arrays must hold whole triples: the buffers are sized by the count of triples, while the
// copies take every element. Embree owns the buffers, so the caller's vectors may go once this
// returns.
uint32_t GIRayScene::AddMesh(const std::vector<float>& positions, const std::vector<uint32_t>& indices)
{
    RTCGeometry geometry = rtcNewGeometry(m_Device, RTC_GEOMETRY_TYPE_TRIANGLE);
    float* vertices = static_cast<float*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), positions.size() / 3));
    memcpy(vertices, positions.data(), positions.size() * sizeof(float));
    uint32_t* triangles = static_cast<uint32_t*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(uint32_t), indices.size() / 3));
    memcpy(triangles, indices.data(), indices.size() * sizeof(uint32_t));
    rtcCommitGeometry(geometry);
    const uint32_t id = m_Meshes++;
    rtcAttachGeometryByID(m_Scene, geometry, id);
    // The scene took its own reference on attaching, so this drops only the local one.
    rtcReleaseGeometry(geometry);
    return id;
}

void GIRayScene::Commit()
{
    rtcCommitScene(m_Scene);
}

bool GIRayScene::Visible(const float a[3], const float b[3]) const
{
    const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Points closer than two margins would leave an empty or reversed range, so they count as
    // visible. Written as a negation, the test also catches a NaN length, before the divisions
    // below.
    if (!(length > 2 * kMargin))
        return true;
    RTCRay ray = {};
    ray.org_x = a[0];
    ray.org_y = a[1];
    ray.org_z = a[2];
    ray.dir_x = d[0] / length;
    ray.dir_y = d[1] / length;
    ray.dir_z = d[2] / length;
    ray.tnear = kMargin;
    // For points 1 apart, the ray covers 0.0001 to 0.9999, leaving out the surfaces at both ends.
    ray.tfar = length - kMargin;
    ray.mask = 0xFFFFFFFFu;
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    rtcOccluded1(m_Scene, &context, &ray);
    return ray.tfar >= 0.0f;   // set to -inf on a hit
}

bool GIRayScene::Intersect(const float origin[3], const float direction[3], Hit& hit) const
{
    RTCRayHit rayHit = {};
    rayHit.ray.org_x = origin[0];
    rayHit.ray.org_y = origin[1];
    rayHit.ray.org_z = origin[2];
    rayHit.ray.dir_x = direction[0];
    rayHit.ray.dir_y = direction[1];
    rayHit.ray.dir_z = direction[2];
    rayHit.ray.tnear = kMargin;
    rayHit.ray.tfar = std::numeric_limits<float>::infinity();
    rayHit.ray.mask = 0xFFFFFFFFu;
    // Embree writes the hit only when it finds one, so this value surviving the call is how a miss
    // is told.
    rayHit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    rtcIntersect1(m_Scene, &context, &rayHit);
    if (rayHit.hit.geomID == RTC_INVALID_GEOMETRY_ID)
        return false;
    // Embree shortens tfar to the hit, which is the distance as long as the direction is a unit
    // vector. On a miss, hit keeps what it held.
    hit = Hit {rayHit.hit.geomID, rayHit.hit.primID, rayHit.ray.tfar};
    return true;
}
