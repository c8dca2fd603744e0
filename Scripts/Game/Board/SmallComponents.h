#pragma once
// The scenes' small components around the board: a three-clip sound player, the back-key adapter
// that taps a canvas button, a sprite-collection probe, two singletons without behaviour of their
// own, and two static 2-D ray utilities that can draw their casts as debug lines. None holds game
// state. Main thread.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Engine/Physics2D/Physics2DValues.h"
#include "Scripts/Game/Shell/Singletons.h"

namespace TrelmEngine
{
class AudioClip;
class AudioSource;
class BoxCollider2D;
} // namespace TrelmEngine

namespace CanvasUI
{
class Button;
}

namespace Pennaro
{
class pnroSprite;
class pnroSpriteCollectionData;
} // namespace Pennaro

namespace Game
{
class SoundPlayer : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(SoundPlayer, TrelmEngine::MonoBehaviour)
public:
    // Takes the object's audio source; logs once when there is none.
    void Awake();
    // Sets and plays the clip from the start, when it is set and the source is there, active and
    // enabled; else nothing.
    void Play(TrelmEngine::AudioClip* clip);
    void PlayFirst() { Play(firstClip); }
    void PlaySecond() { Play(secondClip); }
    void PlayThird() { Play(thirdClip); }

    TrelmEngine::AudioClip* firstClip;
    TrelmEngine::AudioClip* secondClip;
    TrelmEngine::AudioClip* thirdClip;
    TrelmEngine::AudioSource* audioSource;
};

// Turns a press of the named input button into a tap on the object's canvas button.
class BackKeyButton : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(BackKeyButton, TrelmEngine::MonoBehaviour)
public:
    void Awake();
    // Without a name reads no input. On the press: a pointer click of the current event system
    // on the button, then every input axis reset so no later reader sees the press.
    void Update();

    Tarnix::String* buttonName;
    CanvasUI::Button* button;
};

class CollectionSpriteProbe : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(CollectionSpriteProbe, TrelmEngine::MonoBehaviour)
public:
    // Finds the object's sprite, adding one when missing.
    void Awake();
    // Logs once when the collection is set and its entry at spriteId is usable.
    void Start();

    Pennaro::pnroSprite* sprite;
    Pennaro::pnroSpriteCollectionData* collection;
    int32_t spriteId;
};

class MarkerSingleton : public Singleton<MarkerSingleton>
{
    TARNIX_CLASS(MarkerSingleton, Singleton<MarkerSingleton>)
};

class PlaceholderSingleton : public Singleton<PlaceholderSingleton>
{
    TARNIX_CLASS(PlaceholderSingleton, Singleton<PlaceholderSingleton>)
public:
    // Does nothing: a caller reaching it through GetInstance makes the instance exist.
    void Init() {}
};

using RaycastHitList = Tarnix::List<TrelmEngine::RaycastHit2D>;

class LinecastUtil : public Tarnix::Object
{
    TARNIX_CLASS(LinecastUtil, Tarnix::Object)
public:
    // A linecast against the mask; with draw, a blue debug line from start to end; with a list,
    // the hit appended (an empty hit too).
    static void Linecast(int32_t layerMask, RaycastHitList* results, bool draw, TrelmEngine::Vector2 start, TrelmEngine::Vector2 end);
    // `count` vertical linecasts from firstY to secondY, the i-th (from 0) at the bounds' minimum
    // x plus i times the box's size x / (count + 1). A count of 0 or less casts nothing.
    static void CastAcrossCollider(TrelmEngine::BoxCollider2D* collider, int32_t count, int32_t layerMask, RaycastHitList* results, bool draw,
                                   float firstY, float secondY);
};

class EdgeRaycaster : public Tarnix::Object
{
    TARNIX_CLASS(EdgeRaycaster, Tarnix::Object)
public:
    using ColliderCallback = TrelmEngine::Events::TrelmAction<TrelmEngine::Collider2D*>;

    // A raycast outward from edge 0 (left), 1 (right), 2 (top) or 3 (bottom) of the collider's
    // bounds, `inset` in from both ends of the edge, ray i of n spread from the edge's first end
    // (i = 0) to its second (i = n - 1). Another edge casts from (0, 0) with no direction. With
    // draw, a debug ray of the cast's length in the colour.
    static TrelmEngine::RaycastHit2D CastFromEdge(TrelmEngine::Collider2D* collider, int32_t rayIndex, int32_t rayCount, int32_t edge, int32_t layerMask,
                                                  bool draw, float distance, float inset, TrelmEngine::Color colour);
    // CastFromEdge with inset 0, then the callback with the collider hit, or null.
    static void CastAndReport(TrelmEngine::Collider2D* collider, int32_t rayIndex, int32_t rayCount, int32_t edge, int32_t layerMask, bool draw,
                              float distance, TrelmEngine::Color colour, ColliderCallback* callback);
    static void CastAndReportAngled(TrelmEngine::Collider2D* collider, int32_t rayIndex, int32_t rayCount, int32_t edge, int32_t layerMask, bool draw,
                                    float distance, float inset, TrelmEngine::Color colour, ColliderCallback* callback);
};

void RegisterSmallComponents(Tarnix::Image* game);
void RegisterRayUtilities(Tarnix::Image* game);
} // namespace Game
