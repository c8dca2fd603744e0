#pragma once
// pnroSpriteAttachPoint: keeps one child transform per named attach point of the watched
// sprite's current entry and moves it to the point's position and angle whenever the sprite's
// geometry changes, so objects parented to those children follow the sprite's frames. Children
// are matched by the name first read from them, made on demand, never destroyed here, and
// optionally switched off while the current entry has no point of their name. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class List;
template<class K, class V>
class Dictionary;
} // namespace Tarnix

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroAttachPointEntry;
class pnroBaseSprite;

class pnroSpriteAttachPoint : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroSpriteAttachPoint, TE::MonoBehaviour)
public:
    void Ctor();
    // The shared flags, 32 to start with.
    static void Cctor();

    // Every point of the sprite's current entry placed on each child of its name (a new child
    // when none has it); with hideUnusedPoints, children without a point switched off, the rest
    // on. A missing sprite, entry or point list raises NullReferenceException.
    void RefreshPoints(pnroBaseSprite* sprite);
    // Position scaled by the watched sprite's meshScale, that scale, the angle turned by the
    // signs of its x and y scale.
    void PlacePoint(pnroAttachPointEntry* point, TE::Transform* transform);
    // The object's name as first read.
    Tarnix::String* CachedName(TE::Transform* transform);

    // The sprite on this object when none is set, its points placed at once; done before
    // OnEnable so the first enable subscribes to it.
    void Awake();
    void OnEnable();
    void OnDisable();

    pnroBaseSprite* watchedSprite;
    Tarnix::List<TE::Transform*>* pointTransforms;
    bool hideUnusedPoints;
    Tarnix::Dictionary<TE::Transform*, Tarnix::String*>* nameCache;

    // Flag k: child k was matched or made in the current update; all false between updates.
    static inline Tarnix::List<bool>* scratchFlags = nullptr;

private:
    void Place(pnroAttachPointEntry* point, TE::Transform* transform, TE::Vector3 scale);
    // Switches child k on or off by its flag; false when that destroyed this component.
    bool ShowByFlags(int32_t tracked);
    static void ClearFlags(int32_t count);
};

void RegisterSpriteAttachPoint(Tarnix::Image* game);
} // namespace Pennaro
