// The broad phase under each scene's Bullet world: the statics' tree and everything else's, so
// that statics are never tested against statics.
#include "Platform/PhysicsKit/PhysicsKitBullet.h"

#include <algorithm>

namespace PhysicsKit
{
namespace
{
constexpr uint32_t kNotListed = 0xFFFFFFFF;
constexpr uint32_t kFixedLeafSize = 4;

// Two proxies of this kind can never pair by Bullet's group rule.
bool IsFixed(int group, int mask)
{
    return group == btBroadphaseProxy::StaticFilter && (mask & btBroadphaseProxy::StaticFilter) == 0;
}

bool Overlap(const btVector3& minA, const btVector3& maxA, const btVector3& minB, const btVector3& maxB)
{
    return TestAabbAgainstAabb2(minA, maxA, minB, maxB);
}
}

struct KitBroadphase::Proxy final : btBroadphaseProxy
{
    Proxy(const btVector3& aabbMin, const btVector3& aabbMax, void* userPtr, int group, int mask)
        : btBroadphaseProxy(aabbMin, aabbMax, userPtr, group, mask)
    {
    }
    btDbvtNode* leaf = nullptr; // moving proxies
    bool fixed = false;
    uint32_t fixedIndex = kNotListed;
    uint32_t changedIndex = kNotListed;
};

// Offers each moving leaf the bounds overlap, other than the proxy's own, to the pair cache.
struct KitBroadphase::Collector final : btDbvt::ICollide
{
    Collector(btOverlappingPairCache& pairs, Proxy& proxy) : pairs(pairs), proxy(proxy) {}
    void Process(const btDbvtNode* leaf) override
    {
        auto* other = static_cast<Proxy*>(leaf->data);
        if (other != &proxy)
            pairs.addOverlappingPair(&proxy, other);
    }
    btOverlappingPairCache& pairs;
    Proxy& proxy;
};

namespace
{
struct RayTester final : btDbvt::ICollide
{
    explicit RayTester(btBroadphaseRayCallback& callback) : callback(callback) {}
    void Process(const btDbvtNode* leaf) override { callback.process(static_cast<btBroadphaseProxy*>(leaf->data)); }
    btBroadphaseRayCallback& callback;
};

struct AabbTester final : btDbvt::ICollide
{
    explicit AabbTester(btBroadphaseAabbCallback& callback) : callback(callback) {}
    void Process(const btDbvtNode* leaf) override { callback.process(static_cast<btBroadphaseProxy*>(leaf->data)); }
    btBroadphaseAabbCallback& callback;
};
}

void KitBroadphase::Queue(Proxy& proxy)
{
    m_Moved = true;
    if (proxy.changedIndex != kNotListed)
        return;
    proxy.changedIndex = uint32_t(m_Changed.size());
    m_Changed.push_back(&proxy);
}

btBroadphaseProxy* KitBroadphase::createProxy(
    const btVector3& aabbMin, const btVector3& aabbMax, int, void* userPtr, int collisionFilterGroup, int collisionFilterMask, btDispatcher*)
{
    auto* proxy = new Proxy(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
    proxy->m_uniqueId = m_NextId++;
    proxy->fixed = IsFixed(collisionFilterGroup, collisionFilterMask);
    if (proxy->fixed)
    {
        proxy->fixedIndex = uint32_t(m_Fixed.size());
        m_Fixed.push_back(proxy);
        m_FixedChanged = true;
    }
    else
        proxy->leaf = m_Moving.insert(btDbvtVolume::FromMM(aabbMin, aabbMax), proxy);
    Queue(*proxy);
    return proxy;
}

void KitBroadphase::destroyProxy(btBroadphaseProxy* absProxy, btDispatcher* dispatcher)
{
    auto* proxy = static_cast<Proxy*>(absProxy);
    const auto unlist = [](std::vector<Proxy*>& list, uint32_t Proxy::*index, Proxy& gone) {
        Proxy* last = list.back();
        list[gone.*index] = last;
        last->*index = gone.*index;
        list.pop_back();
        gone.*index = kNotListed;
    };
    if (proxy->changedIndex != kNotListed)
        unlist(m_Changed, &Proxy::changedIndex, *proxy);
    if (proxy->fixed)
    {
        unlist(m_Fixed, &Proxy::fixedIndex, *proxy);
        m_FixedChanged = true;
    }
    else
        m_Moving.remove(proxy->leaf);
    m_Pairs.removeOverlappingPairsContainingProxy(proxy, dispatcher);
    delete proxy;
}

void KitBroadphase::setAabb(btBroadphaseProxy* absProxy, const btVector3& aabbMin, const btVector3& aabbMax, btDispatcher*)
{
    auto* proxy = static_cast<Proxy*>(absProxy);
    // The world sets every object's bounds each step: unchanged bounds change nothing.
    if (proxy->m_aabbMin == aabbMin && proxy->m_aabbMax == aabbMax)
        return;
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    if (proxy->fixed)
        m_FixedChanged = true;
    else
    {
        btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
        m_Moving.update(proxy->leaf, volume);
    }
    Queue(*proxy);
}

void KitBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const
{
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

void KitBroadphase::BuildFixed()
{
    m_FixedChanged = false;
    m_FixedOrder = m_Fixed;
    m_FixedNodes.clear();
    if (!m_FixedOrder.empty())
    {
        m_FixedNodes.reserve(2 * (m_FixedOrder.size() / kFixedLeafSize + 1));
        BuildFixed(0, uint32_t(m_FixedOrder.size()));
    }
}

// Median split on the longest axis of the centres: depth near log2(n / 4) whatever the order.
uint32_t KitBroadphase::BuildFixed(uint32_t begin, uint32_t end)
{
    const uint32_t self = uint32_t(m_FixedNodes.size());
    m_FixedNodes.emplace_back();
    btVector3 minimum = m_FixedOrder[begin]->m_aabbMin, maximum = m_FixedOrder[begin]->m_aabbMax;
    btVector3 lowCentre = (minimum + maximum) * 0.5f, highCentre = lowCentre;
    for (uint32_t i = begin + 1; i < end; ++i)
    {
        const Proxy& proxy = *m_FixedOrder[i];
        minimum.setMin(proxy.m_aabbMin);
        maximum.setMax(proxy.m_aabbMax);
        const btVector3 centre = (proxy.m_aabbMin + proxy.m_aabbMax) * 0.5f;
        lowCentre.setMin(centre);
        highCentre.setMax(centre);
    }
    m_FixedNodes[self].minimum = minimum;
    m_FixedNodes[self].maximum = maximum;
    if (end - begin <= kFixedLeafSize)
    {
        m_FixedNodes[self].first = begin;
        m_FixedNodes[self].count = end - begin;
        return self;
    }
    const btVector3 extent = highCentre - lowCentre;
    const int axis = extent.maxAxis();
    const uint32_t middle = begin + (end - begin) / 2;
    std::nth_element(m_FixedOrder.begin() + begin, m_FixedOrder.begin() + middle, m_FixedOrder.begin() + end, [axis](const Proxy* a, const Proxy* b) {
        const btScalar ca = a->m_aabbMin[axis] + a->m_aabbMax[axis], cb = b->m_aabbMin[axis] + b->m_aabbMax[axis];
        return ca < cb || (ca == cb && a->m_uniqueId < b->m_uniqueId);
    });
    BuildFixed(begin, middle);
    m_FixedNodes[self].first = BuildFixed(middle, end);
    return self;
}

template <class Test, class Visit>
void KitBroadphase::VisitFixed(const Test& test, const Visit& visit)
{
    if (m_FixedChanged)
        BuildFixed();
    if (m_FixedNodes.empty())
        return;
    std::vector<uint32_t> stack {0};
    while (!stack.empty())
    {
        const uint32_t index = stack.back();
        stack.pop_back();
        const FixedNode& node = m_FixedNodes[index];
        if (!test(node.minimum, node.maximum))
            continue;
        if (node.count == 0)
        {
            stack.push_back(node.first);
            stack.push_back(index + 1);
            continue;
        }
        for (uint32_t i = node.first; i < node.first + node.count; ++i)
            if (test(m_FixedOrder[i]->m_aabbMin, m_FixedOrder[i]->m_aabbMax))
                visit(m_FixedOrder[i]);
    }
}

void KitBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
    const btVector3& aabbMax)
{
    RayTester tester(rayCallback);
    btAlignedObjectArray<const btDbvtNode*> stack;
    m_Moving.rayTestInternal(m_Moving.m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse, rayCallback.m_signs, rayCallback.m_lambda_max,
        aabbMin, aabbMax, stack, tester);
    VisitFixed(
        [&](const btVector3& minimum, const btVector3& maximum) {
            const btVector3 bounds[2] = {minimum - aabbMax, maximum - aabbMin};
            btScalar tmin = 1;
            return btRayAabb2(rayFrom, rayCallback.m_rayDirectionInverse, rayCallback.m_signs, bounds, tmin, 0, rayCallback.m_lambda_max);
        },
        [&](Proxy* proxy) { rayCallback.process(proxy); });
}

void KitBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback)
{
    AabbTester tester(callback);
    m_Moving.collideTV(m_Moving.m_root, btDbvtVolume::FromMM(aabbMin, aabbMax), tester);
    VisitFixed([&](const btVector3& minimum, const btVector3& maximum) { return Overlap(minimum, maximum, aabbMin, aabbMax); },
        [&](Proxy* proxy) { callback.process(proxy); });
}

void KitBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher)
{
    // Keeps the moving tree's depth near log n as its leaves move (Bullet's own pace).
    m_Moving.optimizeIncremental(1);
    if (!m_Moved)
        return;
    m_Moved = false;
    // In the order they changed: the same pairs in the same order run after run.
    std::vector<Proxy*> changed;
    changed.swap(m_Changed);
    for (Proxy* proxy : changed)
        proxy->changedIndex = kNotListed;
    for (Proxy* proxy : changed)
    {
        Collector collector(m_Pairs, *proxy);
        m_Moving.collideTV(m_Moving.m_root, btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax), collector);
        if (!proxy->fixed)
            VisitFixed([&](const btVector3& minimum, const btVector3& maximum) { return Overlap(minimum, maximum, proxy->m_aabbMin, proxy->m_aabbMax); },
                [&](Proxy* other) { m_Pairs.addOverlappingPair(proxy, other); });
    }
    btBroadphasePairArray& pairs = m_Pairs.getOverlappingPairArray();
    for (int i = 0; i < pairs.size();)
    {
        btBroadphaseProxy* a = pairs[i].m_pProxy0;
        btBroadphaseProxy* b = pairs[i].m_pProxy1;
        // A removal moves the last pair into this slot.
        if (!Overlap(a->m_aabbMin, a->m_aabbMax, b->m_aabbMin, b->m_aabbMax))
            m_Pairs.removeOverlappingPair(a, b, dispatcher);
        else
            ++i;
    }
}

void KitBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const
{
    aabbMin = aabbMax = btVector3(0, 0, 0);
    bool any = false;
    const auto merge = [&](const btVector3& low, const btVector3& high) {
        if (any)
        {
            aabbMin.setMin(low);
            aabbMax.setMax(high);
        }
        else
        {
            aabbMin = low;
            aabbMax = high;
        }
        any = true;
    };
    if (m_Moving.m_root)
        merge(m_Moving.m_root->volume.Mins(), m_Moving.m_root->volume.Maxs());
    for (const Proxy* proxy : m_Fixed)
        merge(proxy->m_aabbMin, proxy->m_aabbMax);
}
}
