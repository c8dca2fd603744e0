#pragma once
// pnroCamera: the kit's camera component. On an object with an engine camera it takes over the
// projection: an orthographic matrix in which a texel of a sprite made for the design resolution
// covers a known number of screen pixels on any screen, by the first resolution override that
// matches the screen; or, in perspective, only the field of view and viewport. A camera may take
// its settings from a parent view and clip itself to a pixel region of the parent's design area.
// Before each cull it commits the kit's pending text work and refreshes its matrix. Main thread;
// the class-wide list and current camera are not guarded.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/Rect.h"

namespace Tarnix
{
class Image;
template<class T>
class ArrayOf;
template<class T>
class List;
} // namespace Tarnix

namespace TrelmEngine
{
class Camera;
}

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroResolutionOverride;
class pnroViewSetup;

class pnroCamera : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroCamera, TE::MonoBehaviour)
public:
    void Ctor();
    static void Cctor();

    void Awake();
    // Without an engine camera: one error, and the camera stays out of current and allCameras.
    void OnEnable();
    void OnDisable();
    void OnPreCull();

    pnroViewSetup* get_setup() { return setup; }
    pnroCamera* get_parentView() { return parentView; }
    // A different parent clears the cached source.
    void set_parentView(pnroCamera* camera);
    // The engine camera on this object, cached; none logs an error and answers null.
    TE::Camera* get_engineCamera();
    // The camera whose setup, overrides and design size apply: the end of the parentView chain,
    // cached. A chain that comes back on itself logs one error and resolves to this camera.
    pnroCamera* ResolveSource();
    // The parent's engine camera for a clipped camera whose parent views the full screen, else
    // this camera's own.
    TE::Camera* get_sizingCamera();
    // The sizing camera's pixel size; (0, 0) without one.
    TE::Vector2 MeasureOutput();
    TE::Vector2 get_outputSize() { return outputSize; }
    TE::Vector2 get_designSize() { return {float(designWidth), float(designHeight)}; }
    TE::Rect get_visibleArea() { return visibleArea; }
    TE::Rect get_designArea() { return designArea; }
    TE::Vector2 get_visibleSize() { return {visibleArea.width, visibleArea.height}; }
    TE::Vector2 get_visibleMax() { return {visibleArea.GetXMax(), visibleArea.GetYMax()}; }
    TE::Vector2 get_visibleOffset() { return {visibleArea.x - designArea.x, visibleArea.y - designArea.y}; }
    float get_magnification() { return magnification; }
    // Never below 0.01.
    void set_magnification(float value);
    float get_inverseMagnification();
    void set_inverseMagnification(float value);
    // The source's first override matching the sizing camera's pixel size, or null.
    pnroResolutionOverride* FindActiveOverride();
    // Brings the engine camera in line with the settings; writes only values that differ.
    void RefreshProjection();
    // World units one design pixel covers at the distance along the view direction.
    float WorldUnitsPerPixelAt(float distance);
    void MigrateLegacyData();

    // The first camera in allCameras whose engine camera's culling mask has the layer's bit.
    static pnroCamera* CameraSeeingLayer(int32_t layer);
    static pnroCamera* get_current();

    int32_t dataVersion;
    pnroViewSetup* setup;
    Tarnix::ArrayOf<pnroResolutionOverride*>* overrides;
    pnroCamera* parentView;
    int32_t designWidth;
    int32_t designHeight;
    TE::Camera* engineCameraRef;
    bool clipToRegion;
    TE::Vector4 regionPixels;
    TE::Vector2 outputSize;
    float magnification;
    int32_t authoringSwitch;
    TE::Vector2 previewSize;
    TE::Rect visibleArea;
    TE::Rect designArea;
    TE::Rect fullScreenRect;
    pnroCamera* sourceCache;

    static inline int32_t currentVersion = 0;
    static inline pnroCamera* current = nullptr;
    static inline Tarnix::List<pnroCamera*>* allCameras = nullptr;

private:
    // Fills the areas from C = this, S and O on a W x H output; the projection matrix.
    TE::Matrix4x4 ComputeOrthoProjection(TE::Camera* cam, pnroCamera* source, pnroResolutionOverride* active, bool allowHalfTexel, float W,
                                         float H);
    void Register();
};

void RegisterCamera(Tarnix::Image* game);
} // namespace Pennaro
