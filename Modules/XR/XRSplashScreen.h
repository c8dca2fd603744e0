#pragma once
// XRSplashScreen: what an XR display shows while the first scene loads. A camera of its own, and
// in front of it the engine's splash image on a quad that follows the head lazily and never
// rolls; the first scene loads in the background with its activation held until the splash has
// shown for its minimum time and the load is ready. The VR device's splash slots, as the XR
// display bridge answers them, make one and update it once a frame until Update answers false.
// Its game objects are plain ones: the first scene's arrival removes them. Main thread.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class AsyncOperation;
class GameObject;
class Mesh;
class Shader;
class Texture2D;
class Transform;

class XRSplashScreen
{
public:
    // What the splash reaches outside the XR module. Each entry may be null: the built-in
    // resources and the time manager's real time answer then, and without a loader there is no
    // load to wait for.
    struct Environment
    {
        // Seconds since start-up.
        double (*now)() = nullptr;
        // Starts loading the first scene; the caller gets one reference (null: nothing to load).
        AsyncOperation* (*loadFirstScene)() = nullptr;
        Texture2D* (*splashTexture)() = nullptr;
        Mesh* (*quadMesh)() = nullptr;
        Shader* (*quadShader)() = nullptr;
    };
    // The player installs its loader at start-up; tests their clock and resources.
    static void SetEnvironment(const Environment& environment);
    static const Environment& GetEnvironment();

    static constexpr double kMinDuration = 4.5;
    // The quad's vertex colour at full strength. The GUI texture shader takes its tint as it is
    // (texel times tint), as the engine's splash screen draws with it: at 1 the image shows as
    // it is, opaque; the fade scales it down.
    static constexpr float kQuadTint = 1.0f;

    // A splash quad under root, shared by the VR splash: a copy of the built-in quad of its own
    // (its colour the fade's, kQuadTint at first; the built-in quad is every other user's) showing
    // texture through the GUI texture shader, at distance ahead with scale. Returns the copy (null
    // without a built-in quad).
    static Mesh* CreateQuad(Transform& root, Texture2D* texture, float distance, const Vector3f& scale);
    // Every vertex colour of the quad's mesh to (value, value, value, value); null does nothing.
    static void SetQuadColour(Mesh* mesh, float value);

    XRSplashScreen();
    virtual ~XRSplashScreen();
    XRSplashScreen(const XRSplashScreen&) = delete;
    XRSplashScreen& operator=(const XRSplashScreen&) = delete;

    // One step; true while the splash goes on.
    bool Update();

    GameObject* GetCameraObject() const;
    GameObject* GetRootObject() const;
    bool IsShowing() const { return m_Showing != 0; }
    float GetFollowSpeed() const { return m_FollowSpeed; }
    float GetFollowAmount() const { return m_FollowAmount; }
    // The quad's own copy of the built-in quad (null before the first update or without one).
    Mesh* GetQuadMesh() const;

private:
    void BuildQuad(float scale);
    void Follow(double now);
    void ReleaseLoad();

    PPtr<GameObject> m_CameraObject;
    PPtr<GameObject> m_RootObject;
    // Goes with the splash; the quad's game object stays until the scene changes.
    PPtr<Mesh> m_QuadMesh;
    AsyncOperation* m_LoadOperation = nullptr;
    uint8_t m_Started = 0;
    uint8_t m_Showing = 1;
    double m_StartTime = 0.0;
    double m_MinDuration = kMinDuration;
    double m_EndTime = 0.0;
    float m_Distance = 1.0f;
    uint8_t m_Follow = 1;
    uint8_t m_FollowInitialized = 0;
    float m_FollowAmount = 0.0f;
    float m_FollowSpeed = 0.0f;
    double m_LastTime = 0.0;
};
