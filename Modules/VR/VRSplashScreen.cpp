/*
 * Steps a splash through its life, one state per stretch of time: the first Update builds the quad
 * and starts the load, later ones follow the head, fade, hide and wait for the load. The
 * constructor makes just the camera and root objects, so the clock starts with the first Update
 * and not before. Serials of existing splashes sit in a shared list, which lets code ask after a
 * device call whether its object is still there.
 */
#include "Modules/VR/VRSplashScreen.h"

#include "Modules/XR/XRSplashScreen.h"
#include "Modules/XR/XRSplashSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/GameCode/AsyncOperation.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr uint32_t kClearSolidColor = 2;
    constexpr int32_t kEscapeKey = 27;
    // The load holds its scene back in this state until activation is allowed.
    constexpr float kLoadReadyProgress = 0.9f;
    // Bounds both the follow speed and the follow fraction, so one update turns the root at most a
    // twentieth of the way towards the camera.
    constexpr float kMaxFollow = 0.05f;
    constexpr float kFollowAngleDegrees = 7.5f;

    void (*s_SynchronousLoad)() = nullptr;
    // Counts up and is not reused, so a new splash at an old one's address is not taken for it;
    // the first serial is 1.
    uint64_t s_LastSplashSerial = 0;
    dynamic_array<uint64_t> s_LiveSplashes(kMemVR);

    Camera* CameraOf(GameObject* object)
    {
        return object != nullptr ? static_cast<Camera*>(object->FindComponentByExactType(Camera::GetTypeStatic())) : nullptr;
    }

    // The player settings' VR splash image when it is set and loads; else the engine's.
    Texture2D* SplashTexture()
    {
        if (const PlayerSettings* settings = GetPlayerSettingsPtr())
            if (Texture2D* image = settings->GetSplashScreenSettings().m_VirtualRealitySplashScreen)
                return image;
        const XRSplashScreen::Environment& environment = XRSplashScreen::GetEnvironment();
        // A set environment function has the last word even when it answers null, which means no
        // image; the built-in is sought only without one.
        return environment.splashTexture != nullptr ? environment.splashTexture() : XRSplashSupport::FindBuiltin<Texture2D>("TrelmSplash-cube.png");
    }
}

void VRSplashScreen::SetSynchronousLoad(void (*load)())
{
    s_SynchronousLoad = load;
}

bool VRSplashScreen::IsLive(uint64_t serial)
{
    return std::find(s_LiveSplashes.begin(), s_LiveSplashes.end(), serial) != s_LiveSplashes.end();
}

VRSplashScreen::VRSplashScreen(const VRSplashSettings& settings)
    : m_Serial(++s_LastSplashSerial),
      m_LoadFirstSceneAsync(settings.loadFirstSceneAsync != 0),
      m_MinDisplayTime(settings.minDisplayTime),
      m_FadeDuration(settings.fadeDuration),
      m_Distance(settings.distance),
      m_FollowHead(settings.followMode == 1),
      m_QuitOnEscape(settings.quitOnEscape != 0)
{
    s_LiveSplashes.push_back(m_Serial);
    std::copy(settings.backgroundColour, settings.backgroundColour + 4, m_BackgroundColour);
    GameObject& camera = GameObjectUtility::CreateGameObject("camera", true, "Transform", "Camera", nullptr);
    m_CameraObject = &camera;
    const Vector3f position(settings.cameraPosition[0], settings.cameraPosition[1], settings.cameraPosition[2]);
    camera.GetTransformPtr()->SetPosition(position);
    // A splash image of the game's own is shown on black.
    const PlayerSettings* playerSettings = GetPlayerSettingsPtr();
    // Tests the reference's id without loading the image, so the background turns black, alpha
    // included, even if that image then fails to load.
    if (playerSettings != nullptr && playerSettings->GetSplashScreenSettings().m_VirtualRealitySplashScreen.GetInstanceID() != 0)
        std::fill(m_BackgroundColour, m_BackgroundColour + 4, 0.0f);
    if (Camera* component = CameraOf(&camera))
    {
        component->SetClearFlags(kClearSolidColor);
        component->SetBackgroundColor(ColorRGBAf(m_BackgroundColour[0], m_BackgroundColour[1], m_BackgroundColour[2], m_BackgroundColour[3]));
    }
    GameObject& root = GameObjectUtility::CreateGameObject("SplashRootObject", true, "Transform", nullptr);
    m_RootObject = &root;
    root.GetTransformPtr()->SetPosition(position);
}

// A splash that goes before its load finished must not leave the scene held back for ever.
VRSplashScreen::~VRSplashScreen()
{
    ReleaseLoad();
    // The mesh is the splash's to destroy, unlike the two game objects, which stay behind.
    if (Mesh* mesh = m_QuadMesh)
        Object::DestroyObject(mesh);
    s_LiveSplashes.erase(std::find(s_LiveSplashes.begin(), s_LiveSplashes.end(), m_Serial));
}

GameObject* VRSplashScreen::GetCameraObject() const { return m_CameraObject; }
GameObject* VRSplashScreen::GetRootObject() const { return m_RootObject; }
Mesh* VRSplashScreen::GetQuadMesh() const { return m_QuadMesh; }

// Gives back the reference that loadFirstScene returned. Activation is allowed first because the
// operation may be gone after Release; clearing the pointer makes a second call, such as the
// destructor's after a normal end, do nothing.
void VRSplashScreen::ReleaseLoad()
{
    if (m_LoadOperation == nullptr)
        return;
    m_LoadOperation->SetAllowSceneActivation(true);
    m_LoadOperation->Release();
    m_LoadOperation = nullptr;
}

bool VRSplashScreen::Update()
{
    // This exit does not notify the device and leaves a held load to the destructor.
    if (m_QuitOnEscape)
        if (InputManager* input = GetInputManagerPtr())
            if (input->GetKey(kEscapeKey) || input->GetKeyDown(kEscapeKey))
            {
                input->QuitApplication(0);
                return false;
            }
    // Both normal endings clear this pointer, so an Update after the end answers false here and
    // does not notify the device twice.
    if (m_CameraObject.Get() == nullptr)
        return false;
    const double now = XRSplashSupport::Now();
    if (!m_Started)
    {
        // False means this object no longer exists, so the return must come before any member is
        // touched.
        if (!SetUpQuad(1.0f))
            return false;
        const XRSplashScreen::Environment& environment = XRSplashScreen::GetEnvironment();
        if (m_LoadFirstSceneAsync && environment.loadFirstScene != nullptr)
            m_LoadOperation = environment.loadFirstScene();
        if (m_LoadOperation != nullptr)
            m_LoadOperation->SetAllowSceneActivation(false);
        m_StartTime = now;
        // The fade lies inside the minimum time, not after it. Starting at 10 with 4.5 s and no
        // fade, both times are 14.5; with 1 s and a 2 s fade, it starts at 9 and ends at 11, so
        // the first update is already halfway through.
        m_FadeStartTime = now + (m_MinDisplayTime - m_FadeDuration);
        m_EndTime = m_FadeStartTime + m_FadeDuration;
        m_Started = true;
    }
    if (now < m_FadeStartTime)
    {
        if (m_Showing && m_FollowHead)
            FollowHead(now);
        return true;
    }
    if (m_Showing)
    {
        // Runs from 0 at the fade's start to 1 at its end. Without a fade, 2.0 skips the branch
        // below and avoids dividing by zero.
        const double f = m_FadeDuration > 0.0 ? 1.0 - (m_EndTime - now) / m_FadeDuration : 2.0;
        if (f <= 1.0)
        {
            Fade(float(f));
            return true;
        }
        // A missing operation counts as ready, so a loader that gave none cannot keep the splash
        // up. Until ready, the quad keeps the colour the last update left.
        const bool ready = m_LoadOperation == nullptr || m_LoadOperation->IsDone() || m_LoadOperation->GetProgress() >= kLoadReadyProgress;
        if (m_LoadFirstSceneAsync && !ready)
            return true;
        if (GameObject* root = m_RootObject)
            root->SetActive(false);
        // Control falls through, so a load that is already done ends the splash in this same call.
        m_Showing = false;
    }
    if (m_LoadFirstSceneAsync)
    {
        if (m_LoadOperation != nullptr)
        {
            m_LoadOperation->SetAllowSceneActivation(true);
            if (!m_LoadOperation->IsDone())
                return true;
        }
        // Cleared before the device is told, since no member may be written afterwards.
        m_CameraObject = PPtr<GameObject>();
        m_RootObject = PPtr<GameObject>();
        ReleaseLoad();
        // The device's plug-in may unload it, and this splash with it: nothing follows.
        if (IVRDevice* device = GetIVRDevice())
            device->NotifySplashFinished();
        return false;
    }
    m_CameraObject = PPtr<GameObject>();
    m_RootObject = PPtr<GameObject>();
    // Copied to a local before the device's call, so the load chosen here still runs if that call
    // destroys the splash or changes the setting.
    void (*load)() = s_SynchronousLoad;
    if (IVRDevice* device = GetIVRDevice())
        device->NotifySplashFinished();
    if (load != nullptr)
        load();
    return false;
}

bool VRSplashScreen::SetUpQuad(float scale)
{
    Texture2D* texture = SplashTexture();
    Transform* root = XRSplashSupport::TransformOf(m_RootObject);
    // Having no usable image is not a failure: true lets the timing and the load go on with just
    // the background. The size check also keeps the division below from a zero height.
    if (texture == nullptr || root == nullptr || texture->GetDataHeight() <= 0 || texture->GetDataWidth() <= 0)
        return true;
    const float a = float(texture->GetDataWidth()) / float(texture->GetDataHeight());
    // The longer side becomes 1 and the shorter shrinks: 256x128 gives a = 2 and a scale of (1,
    // 0.5, 1), 128x256 gives (0.5, 1, 1).
    Vector3f quadScale(std::min(a, 1.0f) * scale, std::min(1.0f / a, 1.0f) * scale, scale);
    bool onDevice = false;
    if (IVRDevice* device = GetIVRDevice())
    {
        // Kept in a local because m_Serial cannot be read once the device's call has destroyed the
        // splash.
        const uint64_t serial = m_Serial;
        onDevice = device->ShowSplashOnDevice(texture, Vector3f(0.0f, 0.0f, -3.0f), quadScale, a, 1.0f, 1.0f / a);
        if (!IsLive(serial))
            return false;
        // Fetched again, as the call may have destroyed the root while the splash lives on.
        root = XRSplashSupport::TransformOf(m_RootObject);
        if (root == nullptr || PPtr<Texture2D>(texture).Get() == nullptr)
            return true;
    }
    // The device composes the image itself: the camera renders mono behind it.
    if (onDevice)
    {
        // Only the scene's quad is narrowed, after the device was given the full width: 256x128
        // goes from 1 to 0.5.
        quadScale.x *= 0.5f;
        if (Camera* camera = CameraOf(m_CameraObject))
            camera->SetTargetEye(0);
    }
    m_QuadMesh = XRSplashScreen::CreateQuad(*root, texture, m_Distance, quadScale);
    return true;
}

void VRSplashScreen::Fade(float f)
{
    // Scales the stored tint and background, not the current ones, so repeated calls do not
    // compound; at f = 1 everything is zero, alpha included.
    const float k = 1.0f - f;
    XRSplashScreen::SetQuadColour(m_QuadMesh, XRSplashScreen::kQuadTint * k);
    if (Camera* camera = CameraOf(m_CameraObject))
    {
        camera->SetBackgroundColor(ColorRGBAf(m_BackgroundColour[0] * k, m_BackgroundColour[1] * k, m_BackgroundColour[2] * k, m_BackgroundColour[3] * k));
        camera->SetClearFlags(kClearSolidColor);
    }
}

void VRSplashScreen::FollowHead(double now)
{
    Transform* camera = XRSplashSupport::TransformOf(m_CameraObject);
    Transform* root = XRSplashSupport::TransformOf(m_RootObject);
    if (camera == nullptr || root == nullptr)
        return;
    // On the first call this is the whole clock value, since m_LastUpdateTime starts at 0; it goes
    // unused there, as that call just takes the camera's rotation outright.
    const float dt = float(now - m_LastUpdateTime);
    m_LastUpdateTime = now;
    const Quaternionf cameraRotation = camera->GetRotation();
    Quaternionf q = cameraRotation;
    if (m_FollowInitialised)
    {
        const Quaternionf rootRotation = root->GetRotation();
        // Rounding can push the dot product slightly past 1, where acos would give NaN.
        const float cosine = std::clamp(Dot(XRSplashSupport::Forward(rootRotation), XRSplashSupport::Forward(cameraRotation)), -1.0f, 1.0f);
        const float angle = std::acos(cosine) * 57.295776f;
        // Beyond 7.5 degrees the speed grows by 0.05 per second; within it, it drops by 0.05 per
        // degree, so at 4 degrees by 0.2 per second. The root thus lags, catches up and settles.
        m_FollowSpeed = std::clamp(m_FollowSpeed + dt * (angle < kFollowAngleDegrees ? -0.05f * angle : 0.05f), -kMaxFollow, kMaxFollow);
        m_FollowLerp += m_FollowSpeed * dt;
        // At the bottom the speed is cleared too, or a negative remainder would delay the next
        // turn; at the top only the fraction is held.
        if (m_FollowLerp < 0.0f)
            m_FollowLerp = m_FollowSpeed = 0.0f;
        else if (m_FollowLerp > kMaxFollow)
            m_FollowLerp = kMaxFollow;
        q = QuaternionSlerp(rootRotation, cameraRotation, m_FollowLerp);
    }
    else
        m_FollowInitialised = true;
    // Roll is dropped by zeroing z, which holds only while both conversions use the same order.
    Vector3f euler = QuaternionToEuler(q, kOrderZXY);
    euler.z = 0.0f;
    q = EulerToQuaternion(euler, kOrderZXY);
    root->SetPositionAndRotation(camera->GetPosition() + XRSplashSupport::Forward(q) * m_Distance, q);
}
