#pragma once
// pnroCameraAnchor: keeps its object pinned to one of the nine points of what a camera shows,
// plus an offset in pixels. With an orthographic kit camera the point is on the camera's visible
// (or design) area in the camera's own space, and the object, a child of the camera, gets it as
// its local position; with any other camera the point is on the screen's pixel rectangle and is
// converted to world space. It repositions at start, after every frame's updates (LateUpdate,
// once game code has moved the cameras) and on request.
//
// pnroPixelPerfectHelper: the older sizing component whose class-wide instance the base sprite
// and text mesh fall back on when no kit camera sees them. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Kits/Pennaro/core/pnroPin.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Camera;
}

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroCamera;

class pnroCameraAnchor : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroCameraAnchor, TE::MonoBehaviour)
public:
    void Ctor();

    // Migrates an older stored pin first (0-2 and 6-8 swap rows; -1 once done).
    pnroPin get_pin();
    void set_pin(pnroPin value) { pin = value; }
    TE::Vector2 get_pixelOffset() { return pixelOffset; }
    void set_pixelOffset(TE::Vector2 value) { pixelOffset = value; }
    bool get_useDesignArea() { return useDesignArea; }
    void set_useDesignArea(bool value) { useDesignArea = value; }
    // An older stored holder is replaced by its object's engine camera on first use.
    TE::Camera* get_targetCamera();
    void set_targetCamera(TE::Camera* camera);
    // The kit camera on the target camera's object, looked up again when the target changes.
    pnroCamera* get_kitCamera();
    TE::Transform* get_cachedTransform();

    void Start() { Reposition(); }
    void LateUpdate() { Reposition(); }
    void Reposition();

    int32_t legacyPin;
    pnroPin pin;
    bool useDesignArea;
    TE::Vector2 pixelOffset;
    TE::Component* legacyCameraHolder;
    TE::Camera* targetCamera;
    TE::Camera* kitCameraFor;
    pnroCamera* kitCameraCache;
    TE::Transform* transformCache;
};

class pnroPixelPerfectHelper : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroPixelPerfectHelper, TE::MonoBehaviour)
public:
    void Ctor();

    // The one held, else any live one in the scene, refreshed; null when there is none.
    static pnroPixelPerfectHelper* get_instance();
    void Awake();
    // The measured camera (this object's, else the main camera) and the depth line of the scale.
    virtual void RefreshParameters();
    static float PerspectiveUnitsAt(float fieldOfView, float distance);
    bool get_isOrthographic();

    TE::Camera* measuredCamera;
    int32_t pixelHeight;
    float scaleDivisor;
    float referenceHeight;
    float depthSlope;
    float depthIntercept;

    static inline pnroPixelPerfectHelper* instance = nullptr;
};

// Older anchors stored the rows the other way up: 0-2 and 6-8 swap, the rest stay.
int32_t MigrateLegacyPin(int32_t legacy);

void RegisterCameraAnchor(Tarnix::Image* game);
} // namespace Pennaro
