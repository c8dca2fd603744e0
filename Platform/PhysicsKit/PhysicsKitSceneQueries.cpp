// Scene ray casts and overlaps: shapes visited in kit order, filtered, tested exactly, and their
// hits handed to the caller's collector.
//
// The filters and the collector may release shapes, actors or the scene's other objects: each
// visit re-reads its entry after every call out, and removals leave holes until the query ends.
#include "Platform/PhysicsKit/PhysicsKitBullet.h"
#include "Platform/PhysicsKit/PhysicsKitCooking.h"

#include <limits>

namespace PhysicsKit
{
namespace
{
// A query without filter words accepts every shape; otherwise one common bit in the same word is
// enough. A query word0 of 5 meets a shape's 4 (they share bit 4), while 8 against 4 shares
// nothing.
bool WordsPass(const FilterData& query, const FilterData& shape)
{
    if ((query.word0 | query.word1 | query.word2 | query.word3) == 0)
        return true;
    return ((query.word0 & shape.word0) | (query.word1 & shape.word1) | (query.word2 & shape.word2) | (query.word3 & shape.word3)) != 0;
}

// The shape-side tests before any exact work; the pre-filter's answer, or none.
QueryHitType Candidate(SceneImpl& scene, size_t index, const QueryFilterData& filterData, QueryFilterCallback* filter)
{
    ShapeImpl* shape = scene.entries[index].shape;
    // A null shape is a hole left by a removal.
    if (!shape || !(shape->flags & kSceneQueryShape))
        return QueryHitType::kNone;
    uint16_t wanted = shape->actor->type == ActorType::kRigidStatic ? kQueryStatic : kQueryDynamic;
    if (!(filterData.flags & wanted) || !WordsPass(filterData.data, shape->queryFilter))
        return QueryHitType::kNone;
    // Without the flag or without a callback nobody is asked, and the shape blocks.
    if (!(filterData.flags & kQueryPrefilter) || !filter)
        return QueryHitType::kBlock;
    QueryHitType type = filter->PreFilter(filterData.data, shape, shape->actor);
    // The filter may have removed the shape, so the entry is read again. It is indexed afresh
    // because an added shape can reallocate the list; the index itself holds, since compaction
    // waits for the query's end.
    return scene.entries[index].shape == shape ? type : QueryHitType::kNone;
}

// Touches go to the caller's buffer, which is flushed as it fills; the answer is false when the
// caller stopped the query.
template <class Hit>
class TouchSink
{
public:
    explicit TouchSink(HitCallback<Hit>& hits) : m_Hits(hits) {}

    bool Add(const Hit& hit)
    {
        // A caller without a touch buffer loses its touches, but the query goes on, as a block may
        // still come.
        if (m_Hits.maxTouches == 0 || !m_Hits.touches)
            return true;
        m_Hits.touches[m_Hits.touchCount++] = hit;
        // Remembered apart from touchCount, which each flush sets back to 0, so the query's answer
        // still counts touches already handed over.
        m_Delivered = true;
        // With room for 128 touches, the 128th one triggers the flush, not the 129th.
        if (m_Hits.touchCount < m_Hits.maxTouches)
            return true;
        bool again = m_Hits.ProcessTouches(m_Hits.touches, m_Hits.touchCount);
        // Reset only after the callback has read the buffer, and also when it asks to stop.
        m_Hits.touchCount = 0;
        return again;
    }

    void Finish(bool stopped)
    {
        // Hands over the touches that did not fill a last buffer. A caller that stopped the query
        // gets no more of them, but FinalizeQuery is called either way.
        if (!stopped && m_Hits.touchCount > 0)
            m_Hits.ProcessTouches(m_Hits.touches, m_Hits.touchCount);
        m_Hits.FinalizeQuery();
    }

    bool Delivered() const { return m_Delivered; }

private:
    HitCallback<Hit>& m_Hits;
    bool m_Delivered = false;
};

// The entries a query visits, in kit order: the broad phase's candidates, or, once the scene
// changed under the query (a filter moved or added a shape), every later entry one by one, as
// a scan of all entries would have visited them.
class EntryCursor
{
public:
    template <class Test>
    EntryCursor(SceneImpl& scene, const Test& test) : m_Scene(scene), m_Changes(scene.broadPhase.Changes())
    {
        scene.broadPhase.Collect(scene.entries, test, m_Candidates);
        // Read after Collect, so later comparisons are against the state the candidates came from.
        m_Changes = scene.broadPhase.Changes();
    }

    bool Next(size_t& index)
    {
        // The switch happens once and for good: after a change the candidate list may lack a shape
        // that now matters.
        if (!m_Linear && m_Scene.broadPhase.Changes() != m_Changes)
        {
            m_Linear = true;
            // Goes on just behind the last entry visited, so none is visited twice: after entry 5
            // comes 6, whether or not it was a candidate. If nothing was visited yet, the walk
            // starts at 0.
            m_Position = m_Started ? m_Last + 1 : 0;
        }
        if (m_Linear)
        {
            // The size is read on each call, since a filter may add shapes while the query runs.
            if (m_Position >= m_Scene.entries.size())
                return false;
            index = m_Last = m_Position++;
        }
        else
        {
            if (m_Next >= m_Candidates.size())
                return false;
            index = m_Last = m_Candidates[m_Next++];
        }
        m_Started = true;
        return true;
    }

private:
    SceneImpl& m_Scene;
    uint64_t m_Changes;
    KitVector<uint32_t> m_Candidates;
    // m_Next counts through m_Candidates, while m_Position and m_Last are indices into the scene's
    // entries.
    size_t m_Next = 0, m_Position = 0, m_Last = 0;
    bool m_Linear = false, m_Started = false;
};

// The destructor lowers the depth on every way out of a query, early returns included, so
// compaction is not held off forever.
struct QueryScope
{
    explicit QueryScope(SceneImpl& s) : scene(s) { ++scene.queryDepth; }
    ~QueryScope() { scene.EndQuery(); }
    SceneImpl& scene;
};
}

bool Scene::Raycast(const Vec3& origin, const Vec3& unitDirection, float distance, HitCallback<RaycastHit>& hits,
    uint16_t hitFlags, const QueryFilterData& filterData, QueryFilterCallback* filter)
{
    auto* self = Impl(this);
    // Reset before the arguments are checked, so a refused query does not leave an earlier result
    // in the caller's object.
    hits.hasBlock = false;
    hits.touchCount = 0;
    const DVec3 o = ToD(origin), d = ToD(unitDirection);
    // Written as a negated comparison so that a NaN distance is refused too.
    if (!IsFinite(origin) || !IsFinite(unitDirection) || !(distance >= 0) || Dot(d, d) <= 0)
        return false;
    // Opened before the cursor collects its indices, and closed after the cursor is gone.
    QueryScope scope(*self);
    TouchSink<RaycastHit> sink(hits);
    // Shrinks to the closest block found so far; the lambda below captures it by reference.
    double maxDistance = distance;
    const uint16_t reported = uint16_t(hitFlags & kHitDefault);
    bool stopped = false;
    EntryCursor cursor(*self, [&](const DBounds& bounds) { return RayHitsBounds(o, d, maxDistance, bounds); });
    for (size_t i = 0; !stopped && cursor.Next(i);)
    {
        // Tested again on each visit: the ray may have become shorter since the candidates were
        // collected, bounds may have changed, and a linear walk has had no test at all.
        if (!self->entries[i].shape || !RayHitsBounds(o, d, maxDistance, self->entries[i].bounds))
            continue;
        QueryHitType type = Candidate(*self, i, filterData, filter);
        if (type == QueryHitType::kNone)
            continue;
        // Taken only after the pre-filter has run, because a filter that adds a shape can move the
        // list and leave an older reference dangling.
        const SceneEntry& entry = self->entries[i];
        DRayHit exact;
        if (!RayGeometry(o, d, maxDistance, entry.shape->geometry, entry.pose, exact, (hitFlags & kHitMeshBothSides) != 0))
            continue;
        RaycastHit hit;
        hit.shape = entry.shape;
        hit.actor = entry.shape->actor;
        hit.flags = reported;
        hit.position = ToF(exact.position);
        hit.normal = ToF(exact.normal);
        hit.distance = float(exact.distance);
        hit.faceIndex = exact.faceIndex;
        if ((filterData.flags & kQueryPostfilter) && filter)
        {
            // Kept aside for the same reason: after the post-filter, entry may no longer be valid,
            // so the list is indexed again and compared with this pointer.
            ShapeImpl* shape = entry.shape;
            type = filter->PostFilter(filterData.data, hit);
            if (self->entries[i].shape != shape)
                type = QueryHitType::kNone;
        }
        if (type == QueryHitType::kNone)
            continue;
        // With the any-hit flag a touch counts as a block as well, and the first accepted shape
        // ends the query.
        if ((filterData.flags & kQueryAnyHit) || type == QueryHitType::kBlock)
        {
            if (hits.hasBlock && exact.distance >= maxDistance)
                continue; // the first of equally near blocks stays
            hits.block = hit;
            hits.hasBlock = true;
            if (filterData.flags & kQueryAnyHit)
                break;
            // Nothing beyond the closest block counts: shorten the ray, drop buffered touches past it.
            maxDistance = exact.distance;
            // Closes up the buffer in place and in order. With buffered touches at 1, 5 and 3 and
            // a new block at 4, those at 1 and 3 stay. Touches already flushed are beyond reach.
            uint32_t kept = 0;
            for (uint32_t t = 0; t < hits.touchCount; ++t)
                if (hits.touches[t].distance <= hit.distance)
                    hits.touches[kept++] = hits.touches[t];
            hits.touchCount = kept;
            continue;
        }
        stopped = !sink.Add(hit);
    }
    sink.Finish(stopped);
    return hits.hasBlock || sink.Delivered();
}

bool Scene::Overlap(const Geometry& geometry, const Transform& pose, HitCallback<OverlapHit>& hits,
    const QueryFilterData& filterData, QueryFilterCallback* filter)
{
    auto* self = Impl(this);
    hits.hasBlock = false;
    hits.touchCount = 0;
    if (!IsValid(geometry) || !IsValid(pose))
        return false;
    const DPose queryPose = ToDPose(pose);
    // These bounds only narrow the visits; OverlapGeometries below decides.
    const DBounds queryBounds = ConservativeBounds(geometry, queryPose);
    QueryScope scope(*self);
    TouchSink<OverlapHit> sink(hits);
    bool stopped = false;
    EntryCursor cursor(*self, [&](const DBounds& bounds) { return BoundsOverlap(queryBounds, bounds); });
    for (size_t i = 0; !stopped && cursor.Next(i);)
    {
        // Read afresh on each visit, as a filter may have moved or removed the shape since the
        // candidates were collected.
        if (!self->entries[i].shape || !BoundsOverlap(queryBounds, self->entries[i].bounds))
            continue;
        QueryHitType type = Candidate(*self, i, filterData, filter);
        if (type == QueryHitType::kNone)
            continue;
        const SceneEntry& entry = self->entries[i];
        if (!OverlapGeometries(geometry, queryPose, entry.shape->geometry, entry.pose))
            continue;
        OverlapHit hit;
        hit.shape = entry.shape;
        hit.actor = entry.shape->actor;
        if ((filterData.flags & kQueryPostfilter) && filter)
        {
            ShapeImpl* shape = entry.shape;
            type = filter->PostFilter(filterData.data, hit);
            if (self->entries[i].shape != shape)
                type = QueryHitType::kNone;
        }
        if (type == QueryHitType::kNone)
            continue;
        // Overlaps have no distance: the first block ends the query.
        if ((filterData.flags & kQueryAnyHit) || type == QueryHitType::kBlock)
        {
            hits.block = hit;
            hits.hasBlock = true;
            break;
        }
        stopped = !sink.Add(hit);
    }
    sink.Finish(stopped);
    return hits.hasBlock || sink.Delivered();
}

// ---- capsule sweeps (the controllers') ---------------------------------------------------------
namespace
{
// btMatrix3x3 takes its numbers row by row, while pose.axis holds the columns, so each row gathers
// one component of all three axes.
btTransform ToBt(const DPose& pose)
{
    const btMatrix3x3 basis(pose.axis[0].x, pose.axis[1].x, pose.axis[2].x, pose.axis[0].y, pose.axis[1].y, pose.axis[2].y, pose.axis[0].z,
        pose.axis[1].z, pose.axis[2].z);
    return btTransform(basis, btVector3(btScalar(pose.p.x), btScalar(pose.p.y), btScalar(pose.p.z)));
}

constexpr btScalar kGrazing = btScalar(1e-3);

// The nearest surface the cast meets that faces against the motion (a surface the capsule
// leaves is not met).
struct FirstFacingHit final : btCollisionWorld::ConvexResultCallback
{
    explicit FirstFacingHit(const btVector3& motion) : m_Motion(motion) {}
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        // A local normal is turned by the object's rotation alone; its position has no bearing on
        // a direction.
        btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // A surface the motion only grazes (sliding along it) is not met either.
        if (!(normal.dot(m_Motion) < -kGrazing * normal.length() * m_Motion.length()) || !(result.m_hitFraction <= m_closestHitFraction))
            return m_closestHitFraction;
        // Lowered only for an accepted hit, so a refused surface does not hide a facing one behind
        // it.
        m_closestHitFraction = result.m_hitFraction;
        found = true;
        this->normal = normal;
        point = result.m_hitPointLocal;
        // Bullet passes no shape info for shapes without parts; -1 then stands for no triangle.
        part = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return result.m_hitFraction;
    }

    btVector3 m_Motion;
    bool found = false;
    btVector3 normal, point;
    int part = -1;
};
}

// Casts the capsule against one shape at a time and keeps the smallest fraction of the motion.
// Only the pre-filter is asked, and its touch and block answers count alike.
bool SweepCapsule(SceneImpl& scene, double radius, double halfHeight, const Quat& rotation, const DVec3& from, const DVec3& motion,
    const QueryFilterData& filterData, QueryFilterCallback* filter, DSweepHit& hit)
{
    const double length = std::sqrt(Dot(motion, motion));
    // The negated comparisons refuse NaN along with zero or negative sizes; a half height of 0 is
    // allowed.
    if (!(length > 0) || !IsFinite(from) || !IsFinite(motion) || !(radius > 0) || !(halfHeight >= 0))
        return false;
    // No point of the capsule lies farther from its centre, whatever the rotation: radius 0.3 and
    // half height 0.5 give 0.8. The swept box can thus ignore the turn.
    const double reach = radius + halfHeight;
    const DVec3 to = from + motion;
    const DBounds swept{{std::min(from.x, to.x) - reach, std::min(from.y, to.y) - reach, std::min(from.z, to.z) - reach},
        {std::max(from.x, to.x) + reach, std::max(from.y, to.y) + reach, std::max(from.z, to.z) + reach}};
    QueryScope scope(scene);
    // Bullet's height is the distance between the centres of the two end spheres, without the
    // caps, hence twice the half height.
    btCapsuleShape capsule(btScalar(radius), btScalar(2 * halfHeight));
    const btQuaternion turn = ToBt(rotation);
    const btTransform start(turn, btVector3(btScalar(from.x), btScalar(from.y), btScalar(from.z)));
    const btTransform end(turn, btVector3(btScalar(to.x), btScalar(to.y), btScalar(to.z)));
    bool found = false;
    // Left at 1, the full motion, when nothing is met.
    hit.fraction = 1;
    EntryCursor cursor(scene, [&](const DBounds& bounds) { return BoundsOverlap(swept, bounds); });
    for (size_t i = 0; cursor.Next(i);)
    {
        if (!scene.entries[i].shape || !BoundsOverlap(swept, scene.entries[i].bounds))
            continue;
        if (Candidate(scene, i, filterData, filter) == QueryHitType::kNone)
            continue;
        ShapeImpl* shape = scene.entries[i].shape;
        if (!shape->bullet)
            continue;
        // A temporary object at the entry's cached pose: the cast runs against this shape alone,
        // without going through the scene's world.
        btCollisionObject object;
        object.setCollisionShape(shape->bullet);
        const btTransform pose = ToBt(scene.entries[i].pose);
        object.setWorldTransform(pose);
        FirstFacingHit result(end.getOrigin() - start.getOrigin());
        // Starts from the best fraction so far, so surfaces farther along are refused at once.
        result.m_closestHitFraction = btScalar(hit.fraction);
        btCollisionWorld::objectQuerySingle(&capsule, start, end, &object, shape->bullet, pose, result, 0);
        // At equal fractions the earlier shape in kit order stays. The found test lets a first hit
        // at exactly 1 through.
        if (!result.found || double(result.m_closestHitFraction) > hit.fraction || (found && double(result.m_closestHitFraction) == hit.fraction))
            continue;
        found = true;
        hit.shape = shape;
        hit.fraction = result.m_closestHitFraction;
        hit.position = {result.point.x(), result.point.y(), result.point.z()};
        const btVector3 n = result.normal.normalized();
        hit.normal = {n.x(), n.y(), n.z()};
        hit.faceIndex = 0xFFFFFFFF;
        // Bullet counts triangles as the mesh stores them; the remap table translates the number.
        // Other shapes, and parts outside the table's range, keep 0xFFFFFFFF.
        if (shape->geometry.type == GeometryType::kTriangleMesh && result.part >= 0
            && uint32_t(result.part) < shape->geometry.triangleMesh->GetTriangleCount())
            hit.faceIndex = shape->geometry.triangleMesh->GetRemap()[result.part];
    }
    return found;
}
}
