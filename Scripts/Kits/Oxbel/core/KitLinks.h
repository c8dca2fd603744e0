#pragma once
// The kit's links: where a class calls a kit class that a later part of the kit brings, it calls
// through this table of plain function pointers, which that class fills when RegisterOxbelScripts
// registers it. Until then each link answers what is true while that class does not exist.
//
//   scrollViewOf (game object)           the scroll view on the object: none (the scroll view's);
//   syncBars (scroll view, recalculate)  refreshes its bars: nothing to refresh.
// Main thread.
namespace TrelmEngine
{
class GameObject;
class MonoBehaviour;
} // namespace TrelmEngine

namespace Oxbel
{
struct KitLinks
{
    TrelmEngine::MonoBehaviour* (*scrollViewOf)(TrelmEngine::GameObject* gameObject) = nullptr;
    void (*syncBars)(TrelmEngine::MonoBehaviour* scrollView, bool recalculate) = nullptr;
};

KitLinks& GetKitLinks();
// Through the links, with their answers while unfilled.
TrelmEngine::MonoBehaviour* ScrollViewOf(TrelmEngine::GameObject* gameObject);
void SyncScrollBars(TrelmEngine::MonoBehaviour* scrollView, bool recalculate);
} // namespace Oxbel
