#pragma once
// The layout rebuild: a change of one rect transform queues one rebuild of its layout root (the
// topmost of the consecutive ancestors carrying an active child driver), through a pooled
// LayoutRootRebuilder whose identity is its root's hash, so the rebuild registry's layout queue
// holds one per root. Its Layout phase runs the four passes over the root: horizontal sizes
// bottom up, horizontal placement top down, then the same vertically. Main thread.
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"
#include "Scripts/Engine/UI/InstancePool.h"

namespace Tarnix
{
class Image;
}

namespace CanvasUI
{
class LayoutRootRebuilder : public Tarnix::Object
{
    TARNIX_CLASS(LayoutRootRebuilder, Tarnix::Object)
public:
    // Queues the rebuild of rect's layout root; nothing for a null or destroyed rect, or one with
    // no active driver of its own and no active child driver above it.
    static void MarkForLayout(TrelmEngine::RectTransform* rect);
    // The four passes over root at once, outside the registry; a null root raises
    // NullReferenceException.
    static void RebuildNow(TrelmEngine::RectTransform* root);
    // The engine's reapply-driven-properties callback: marks the driven rect transform.
    static void OnDrivenPropertiesReapplied(TrelmEngine::RectTransform* driven);
    // The pool of rebuilders (released ones cleared); made with the callback's subscription.
    static InstancePool<LayoutRootRebuilder*>* Pool();

    void Initialize(TrelmEngine::RectTransform* root);
    void Clear();
    // Only the Layout phase acts.
    void Rebuild(RebuildPhase phase);
    TrelmEngine::Transform* GetTransform() { return root; }
    // Back to the pool.
    void OnLayoutComplete();
    void OnGraphicUpdateComplete() {}
    bool IsDestroyed();

    // Equal to any object of the same hash: one rebuilder per root.
    bool Equals(Tarnix::Object* other) override;
    int32_t GetHashCode() override { return rootHash; }
    Tarnix::String* ToString() override;

    TrelmEngine::RectTransform* root;
    int32_t rootHash;

private:
    static inline InstancePool<LayoutRootRebuilder*>* s_Pool = nullptr;
};

void RegisterLayoutRebuild(Tarnix::Image* image);
} // namespace CanvasUI
