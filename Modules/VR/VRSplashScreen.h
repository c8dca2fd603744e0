#pragma once
// VRSplashScreen: what a VR device shows while the first scene loads. A camera of its own and a
// root object with a textured quad (the player settings' VR splash image, else the engine's
// splash image) floating in front of the user; the quad follows the head lazily and never
// rolls, stays for a minimum time, fades, and then lets the first scene in: asynchronously with
// its activation held until the splash ends, or loaded synchronously at the end. The device
// makes one (or its factory does) and updates it once a frame until Update answers false. Its
// game objects are plain ones: the first scene's arrival removes them. Main thread.
//
// Outside the VR module it reaches the clock, the asynchronous first-scene load, the built-in
// quad and shader through XRSplashScreen's environment, and the synchronous load through
// SetSynchronousLoad.

#include "Runtime/BaseClasses/PPtr.h"

#include <cstdint>

class AsyncOperation;
class GameObject;
class Mesh;
class Texture2D;

struct VRSplashSettings
{
    // 1 follows the head; 0 keeps the splash where it started.
    uint32_t followMode = 1;
    uint8_t loadFirstSceneAsync = 1;
    float minDisplayTime = 4.5f;                                       // seconds
    float backgroundColour[4] = {0.3019608f, 0.3019608f, 0.3019608f, 1.0f}; // 77/255 grey
    float distance = 1.0f;                                             // metres ahead
    float cameraPosition[3] = {0.0f, 0.0f, 0.0f};
    float fadeDuration = 0.0f;                                         // seconds, at the end
    uint8_t quitOnEscape = 0;
};

class VRSplashScreen
{
public:
    // The player's synchronous first-scene load (its preparation first); null: nothing loads.
    static void SetSynchronousLoad(void (*load)());

    explicit VRSplashScreen(const VRSplashSettings& settings);
    virtual ~VRSplashScreen();
    VRSplashScreen(const VRSplashScreen&) = delete;
    VRSplashScreen& operator=(const VRSplashScreen&) = delete;

    // One frame; false when the splash is over (the device then destroys it). The device's
    // calls may destroy it: nothing of it is touched after they return that way.
    virtual bool Update();

    // A call out may destroy the splash: callers keep the serial and ask before going on.
    uint64_t GetSerial() const { return m_Serial; }
    static bool IsLive(uint64_t serial);

    GameObject* GetCameraObject() const;
    GameObject* GetRootObject() const;
    Mesh* GetQuadMesh() const;
    bool IsShowing() const { return m_Showing; }
    double GetFadeStartTime() const { return m_FadeStartTime; }
    float GetFollowLerp() const { return m_FollowLerp; }
    float GetFollowSpeed() const { return m_FollowSpeed; }

private:
    // False when the device's call destroyed the splash.
    bool SetUpQuad(float scale);
    void Fade(float f);
    void FollowHead(double now);
    void ReleaseLoad();

    const uint64_t m_Serial;
    PPtr<GameObject> m_CameraObject;
    PPtr<GameObject> m_RootObject;
    PPtr<Mesh> m_QuadMesh;
    AsyncOperation* m_LoadOperation = nullptr;
    bool m_Started = false;
    bool m_Showing = true;
    bool m_LoadFirstSceneAsync = true;
    double m_StartTime = 0.0;
    double m_MinDisplayTime = 4.5;
    double m_FadeDuration = 0.0;
    float m_Distance = 1.0f;
    bool m_FollowHead = true;
    bool m_FollowInitialised = false;
    float m_FollowLerp = 0.0f;
    float m_FollowSpeed = 0.0f;
    double m_LastUpdateTime = 0.0;
    double m_FadeStartTime = 0.0;
    double m_EndTime = 0.0;
    float m_BackgroundColour[4] = {};
    bool m_QuitOnEscape = false;
};
