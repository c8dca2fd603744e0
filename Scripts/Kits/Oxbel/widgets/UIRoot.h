#pragma once
// UIRoot: on the top object of a UI, scales it every frame to 2 / uiHeight, so that under an
// orthographic camera of size 1 the screen's height spans uiHeight units of the UI: the screen's
// own height held to [minHeight, maxHeight] (optionally shrunk in portrait, or converted by the
// screen's density), or a design size fitted by its constraint. The scale is compared before it
// is written; a change is broadcast to the root's tree. "Oxbel/UI/Root". UIOrthoCamera instead
// sizes an orthographic camera to the screen's pixels ("Oxbel/UI/Orthographic Camera"); a root
// turns one off below it. Main thread.
#include "Scripts/Kits/Oxbel/core/ObjectList.h"
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
class Camera;
}

namespace Oxbel
{
namespace TE = TrelmEngine;

class UIRoot : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIRoot, TE::MonoBehaviour)
public:
    enum class Scaling : int32_t
    {
        ScreenHeight = 0,
        DesignSize = 1,
        DesignSizeOnMobile = 2,
    };
    enum class Constraint : int32_t
    {
        Contain = 0,
        Cover = 1,
        MatchWidth = 2,
        MatchHeight = 3,
    };
    void Ctor();

    int32_t GetConstraint();
    // DesignSizeOnMobile behaves as DesignSize here.
    int32_t GetEffectiveScaling();
    // The UI's height in units for the current screen; 0 or less leaves the scale alone.
    int32_t GetUIHeight();
    float GetUnitsPerPixel();
    // UI units a screen pixel covers at that screen height (held to at least 2).
    float UnitsPerPixelAt(int32_t height);
    // Of the nearest root on the object or above; 1 without one.
    static float UnitsPerPixelFor(TE::GameObject* gameObject);
    // Scale 2 / uiHeight when it differs; with notify, the root's tree hears of it.
    void ApplyScale(bool notify);
    // The message to the tree of every root active as it starts, a root destroyed on the way
    // skipped.
    static void BroadcastToRoots(Tarnix::String* message);
    // A parameter of none is refused with an error: nothing is sent.
    static void BroadcastToRoots(Tarnix::String* message, Tarnix::Object* parameter);

    void Awake();
    void OnEnable();
    void OnDisable();
    void Start();
    void Update();

    static void Cctor();
    static inline ObjectList* activeRoots = nullptr;

    int32_t scaling;
    int32_t designWidth;
    int32_t designHeight;
    int32_t minHeight;
    int32_t maxHeight;
    bool fitDesignWidth;
    bool fitDesignHeight;
    bool scaleByDpi;
    bool shrinkInPortrait;
    TE::Transform* cachedTransform;
};

class UIOrthoCamera : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIOrthoCamera, TE::MonoBehaviour)
public:
    void Start();
    // Half the camera's share of the screen's pixel rows, times the object's world y scale.
    void Update();

    TE::Camera* cachedCamera;
    TE::Transform* cachedTransform;
};

void RegisterUIRoot(Tarnix::Image* game);
} // namespace Oxbel
