#pragma once
// TrelmEngine.Camera: the script side of the camera component. Its settings, projection and the
// conversions between world, viewport and screen space are the engine's: members forward to
// internal calls (values by address, results zero-filled first), which raise
// NullReferenceException for a null or destroyed camera. Built here: the overloads without an
// eye (the mono eye, 2), the screen ray from a 3-D point (z dropped), GetAllCameras with its
// length check, and the three callbacks the engine fires around each camera's rendering. Main
// thread.
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/Ray.h"
#include "Scripts/Engine/Core/Rect.h"

namespace Tarnix
{
class Image;
template<class T> class ArrayOf;
}

namespace TrelmEngine::Rendering
{
enum class CameraEvent : int32_t;
class CommandBuffer;
}

namespace TrelmEngine
{
enum class TransparencySortMode : int32_t
{
    Default = 0,
    Perspective = 1,
    Orthographic = 2,
    CustomAxis = 3,
};
TARNIX_ENUM(TransparencySortMode)

// The textures a camera renders for shaders to read (bits).
enum class DepthTextureMode : int32_t
{
    None = 0,
    Depth = 1,
    DepthNormals = 2,
    MotionVectors = 4,
};
TARNIX_ENUM(DepthTextureMode)

enum class CameraClearFlags : int32_t
{
    Skybox = 1,
    Color = 2,
    Depth = 3,
    Nothing = 4,
};
TARNIX_ENUM(CameraClearFlags)

class Camera : public Behaviour
{
    TARNIX_CLASS(Camera, Behaviour)
public:
    // The eye of a conversion: the two stereo eyes, or the camera's own matrices.
    enum class MonoOrStereoscopicEye : int32_t
    {
        Left = 0,
        Right = 1,
        Mono = 2,
    };

    // void(Camera camera)
    class CameraCallback : public Tarnix::MulticastDelegate
    {
        TARNIX_CLASS(CameraCallback, Tarnix::MulticastDelegate)
    };

    float GetNearClipPlane();
    void SetNearClipPlane(float value);
    float GetFarClipPlane();
    void SetFarClipPlane(float value);
    // Degrees, kept within 0.00001 to 179.
    float GetFieldOfView();
    void SetFieldOfView(float value);
    float GetOrthographicSize();
    void SetOrthographicSize(float value);
    bool GetOrthographic();
    void SetOrthographic(bool value);
    TransparencySortMode GetTransparencySortMode();
    void SetTransparencySortMode(TransparencySortMode value);
    float GetDepth();
    void SetDepth(float value);
    float GetAspect();
    void SetAspect(float value);
    int32_t GetCullingMask();
    void SetCullingMask(int32_t value);
    int32_t GetEventMask();
    void SetEventMask(int32_t value);
    // Not stored with the camera.
    DepthTextureMode GetDepthTextureMode();
    void SetDepthTextureMode(DepthTextureMode value);
    bool GetUseOcclusionCulling();
    Color GetBackgroundColor();
    void SetBackgroundColor(Color value);
    CameraClearFlags GetClearFlags();
    void SetClearFlags(CameraClearFlags value);
    Rect GetRect();
    void SetRect(Rect value);
    Rect GetPixelRect();
    void SetPixelRect(Rect value);
    int32_t GetPixelWidth();
    int32_t GetPixelHeight();
    // The render texture the camera draws into, or null.
    Object* GetTargetTexture();
    // Always 0: one display.
    int32_t GetTargetDisplay();
    Matrix4x4 GetProjectionMatrix();
    void SetProjectionMatrix(Matrix4x4 value);
    void ResetProjectionMatrix();

    Vector3 WorldToScreenPoint(Vector3 position, MonoOrStereoscopicEye eye);
    Vector3 WorldToViewportPoint(Vector3 position, MonoOrStereoscopicEye eye);
    Vector3 ViewportToWorldPoint(Vector3 position, MonoOrStereoscopicEye eye);
    Vector3 ScreenToWorldPoint(Vector3 position, MonoOrStereoscopicEye eye);
    Vector3 WorldToScreenPoint(Vector3 position) { return WorldToScreenPoint(position, MonoOrStereoscopicEye::Mono); }
    Vector3 WorldToViewportPoint(Vector3 position) { return WorldToViewportPoint(position, MonoOrStereoscopicEye::Mono); }
    Vector3 ViewportToWorldPoint(Vector3 position) { return ViewportToWorldPoint(position, MonoOrStereoscopicEye::Mono); }
    Vector3 ScreenToWorldPoint(Vector3 position) { return ScreenToWorldPoint(position, MonoOrStereoscopicEye::Mono); }
    Vector3 ScreenToViewportPoint(Vector3 position);
    Ray ScreenPointToRay(Vector2 position, MonoOrStereoscopicEye eye);
    Ray ScreenPointToRay(Vector3 position, MonoOrStereoscopicEye eye) { return ScreenPointToRay(Vector2{position.x, position.y}, eye); }
    Ray ScreenPointToRay(Vector3 position) { return ScreenPointToRay(position, MonoOrStereoscopicEye::Mono); }
    // The game object a physics ray from this camera hits first, or null (3-D / 2-D physics).
    GameObject* RaycastTry(Ray ray, float distance, int32_t layerMask);
    GameObject* RaycastTry2D(Ray ray, float distance, int32_t layerMask);

    // The buffer runs at the event until removed (a buffer may be added more than once); null
    // raises ArgumentNullException, a released buffer NullReferenceException.
    void AddCommandBuffer(Rendering::CameraEvent event, Rendering::CommandBuffer* buffer);
    // Every attachment of the buffer at the event goes; one not attached there is no error.
    void RemoveCommandBuffer(Rendering::CameraEvent event, Rendering::CommandBuffer* buffer);

    static Camera* GetMain();
    static int32_t GetAllCamerasCount();
    // Fills the array from index 0; the number written.
    static int32_t GetAllCamerasImpl(Tarnix::ArrayOf<Camera*>* cameras);
    // NullReferenceException for null, ArgumentException when shorter than the camera count.
    static int32_t GetAllCameras(Tarnix::ArrayOf<Camera*>* cameras);

    // Called by the engine for each camera; each runs its callback when one is set.
    static void FireOnPreCull(Camera* camera);
    static void FireOnPreRender(Camera* camera);
    static void FireOnPostRender(Camera* camera);

    static inline CameraCallback* s_OnPreCull = nullptr;
    static inline CameraCallback* s_OnPreRender = nullptr;
    static inline CameraCallback* s_OnPostRender = nullptr;
};
TARNIX_ENUM(Camera::MonoOrStereoscopicEye)

void RegisterCamera(Tarnix::Image* coreModule);
} // namespace TrelmEngine
