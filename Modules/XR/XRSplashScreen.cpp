/*
 * Runs the splash as a small state machine stepped by Update. The constructor makes the camera and
 * the root; the first Update hangs the quad under the root, starts the load with its activation
 * held and fixes the end time. Until then Follow moves the root, and with it the quad. After that
 * one Update hides the root and a later one lets the scene activate, then drops the objects and
 * the load. The environment is shared by all splashes and is read during the first Update, so it
 * has to be set before that.
 */
#include "Modules/XR/XRSplashScreen.h"

#include "Modules/XR/XRSplashSupport.h"
#include "Modules/XR/Subsystems/Input/Public/XRInputTrackingFacade.h"
#include "Modules/XR/Subsystems/Input/XRInputTracking.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/GameCode/AsyncOperation.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshCombiner.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cmath>

namespace
{
    XRSplashScreen::Environment s_Environment;

    constexpr int kSplashHideFlags = 61;
    constexpr uint32_t kClearSolidColor = 2;
    // The load holds its scene back at this progress until activation is allowed.
    constexpr float kLoadReadyProgress = 0.9f;
    // Bounds both the follow speed and the follow amount. The amount is the slerp fraction, so one
    // update closes at most a twentieth of the angle that is left.
    constexpr float kMaxFollow = 0.05f;
    constexpr float kFollowAngleDegrees = 7.5f;
}

void XRSplashScreen::SetEnvironment(const Environment& environment)
{
    s_Environment = environment;
}

const XRSplashScreen::Environment& XRSplashScreen::GetEnvironment()
{
    return s_Environment;
}

XRSplashScreen::XRSplashScreen()
{
    // The null at the end closes the list of component names.
    GameObject& camera = GameObjectUtility::CreateGameObject("camera", true, "Transform", "Camera", nullptr);
    m_CameraObject = &camera;
    camera.GetTransformPtr()->SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    if (Camera* component = static_cast<Camera*>(camera.FindComponentByExactType(Camera::GetTypeStatic())))
    {
        component->SetClearFlags(kClearSolidColor);
        component->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    }
    GameObject& root = GameObjectUtility::CreateGameObject("SplashRootObject", true, "Transform", nullptr);
    m_RootObject = &root;
    // The root is not made a child of the camera. Follow sets its pose in the world, which is what
    // lets it lag behind the head.
    root.GetTransformPtr()->SetPosition(camera.GetTransformPtr()->GetPosition());
}

// A splash that goes before its load finished must not leave the scene held back for ever.
XRSplashScreen::~XRSplashScreen()
{
    ReleaseLoad();
    if (Mesh* mesh = m_QuadMesh)
        Object::DestroyObject(mesh);
}

GameObject* XRSplashScreen::GetCameraObject() const
{
    return m_CameraObject;
}

GameObject* XRSplashScreen::GetRootObject() const
{
    return m_RootObject;
}

Mesh* XRSplashScreen::GetQuadMesh() const
{
    return m_QuadMesh;
}

void XRSplashScreen::ReleaseLoad()
{
    // Update may already have released the load when the destructor calls this again; the cleared
    // pointer turns the second call into nothing. Activation is allowed before the reference is
    // given up, because the operation may not outlive it.
    if (m_LoadOperation == nullptr)
        return;
    m_LoadOperation->SetAllowSceneActivation(true);
    m_LoadOperation->Release();
    m_LoadOperation = nullptr;
}

bool XRSplashScreen::Update()
{
    // The camera is null after a finished splash and also when something else destroyed it. In the
    // second case a load may still be held, and the destructor lets it go.
    if (m_CameraObject.Get() == nullptr)
        return false;
    const double now = XRSplashSupport::Now();
    if (m_Started == 0)
    {
        BuildQuad(1.0f);
        if (s_Environment.loadFirstScene != nullptr)
            m_LoadOperation = s_Environment.loadFirstScene();
        // Held right after the load starts, so that a fast load cannot bring its scene in while
        // the splash is up.
        if (m_LoadOperation != nullptr)
            m_LoadOperation->SetAllowSceneActivation(false);
        m_StartTime = now;
        // The minimum counts from the first Update, not from construction: a first update at 10.0
        // s ends the minimum at 14.5 s.
        m_EndTime = now + m_MinDuration;
        m_Started = 1;
    }
    // The first update gets here too, so the root is placed in front of the head before the splash
    // is first drawn.
    if (now < m_EndTime)
    {
        if (m_Showing != 0 && m_Follow != 0)
            Follow(now);
    }
    else if (m_Showing != 0)
    {
        // Waiting for IsDone alone would never end, since a load whose activation is held stops
        // short of done. Reaching 0.9 counts as ready.
        const bool ready = m_LoadOperation == nullptr || m_LoadOperation->IsDone() || m_LoadOperation->GetProgress() >= kLoadReadyProgress;
        if (ready)
        {
            if (GameObject* root = m_RootObject)
                root->SetActive(false);
            // Returning at once leaves the activation to the next update, so the quad is already
            // hidden when the scene is let in.
            m_Showing = 0;
            return true;
        }
    }
    else
    {
        if (m_LoadOperation != nullptr)
            m_LoadOperation->SetAllowSceneActivation(true);
        if (m_LoadOperation == nullptr || m_LoadOperation->IsDone())
        {
            // Clearing the camera is what ends the splash: the return below gives false, and so
            // does the check at the top of any later call. The game objects themselves are not
            // destroyed here.
            m_CameraObject = PPtr<GameObject>();
            m_RootObject = PPtr<GameObject>();
            ReleaseLoad();
        }
    }
    return m_CameraObject.Get() != nullptr;
}

// Fits the image into a square of side f and keeps its aspect. Without an image or a root it
// leaves m_QuadMesh null, and the splash still runs its time and its load.
void XRSplashScreen::BuildQuad(float f)
{
    Texture2D* texture = s_Environment.splashTexture != nullptr ? s_Environment.splashTexture() : XRSplashSupport::FindBuiltin<Texture2D>("TrelmSplash-cube.png");
    Transform* root = XRSplashSupport::TransformOf(m_RootObject);
    // The height check also guards the division below.
    if (texture == nullptr || root == nullptr || texture->GetDataHeight() <= 0)
        return;
    const float a = float(texture->GetDataWidth()) / float(texture->GetDataHeight());
    // The longer side gets f. With f = 1, a 256x128 image has a = 2 and gives (1, 0.5); 128x256
    // has a = 0.5 and gives (0.5, 1).
    const Vector3f scale = a > 1.0f ? Vector3f(f, f / a, 1.0f) : Vector3f(f * a, f, 1.0f);
    m_QuadMesh = CreateQuad(*root, texture, m_Distance, scale);
}

Mesh* XRSplashScreen::CreateQuad(Transform& root, Texture2D* texture, float distance, const Vector3f& scale)
{
    GameObject& quad = GameObjectUtility::CreateGameObject("Quad", true, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    // Coloured on a copy of its own: the built-in quad is every other user's too.
    Mesh* mesh = nullptr;
    // Without a built-in quad the object and its material are still made, but there is no mesh and
    // the result is null.
    if (Mesh* builtin = s_Environment.quadMesh != nullptr ? s_Environment.quadMesh() : XRSplashSupport::FindBuiltin<Mesh>("Quad.fbx"))
    {
        mesh = CreateObjectFromCode<Mesh>();
        mesh->SetName("Quad");
        mesh->SetHideFlags(kSplashHideFlags);
        CombineInstance entry;
        entry.mesh = builtin;
        // Combining a single instance is how the copy is made. The copy is the caller's to
        // destroy, as the destructor above does.
        MeshCombiner::CombineMeshes(&entry, 1, *mesh, true, false);
        SetQuadColour(mesh, kQuadTint);
        if (MeshFilter* filter = static_cast<MeshFilter*>(quad.FindComponentByExactType(MeshFilter::GetTypeStatic())))
            filter->SetSharedMesh(mesh->GetInstanceID());
    }
    // The environment's shader comes first, then the lookup by name. If both give null, the quad
    // stays without a material.
    Shader* shader = s_Environment.quadShader != nullptr ? s_Environment.quadShader() : nullptr;
    if (shader == nullptr)
        if (const ScriptMapper* mapper = GetScriptMapperPtr())
            shader = mapper->FindShader(core::string("Hidden/Internal-GUITexture"));
    MeshRenderer* renderer = static_cast<MeshRenderer*>(quad.FindComponentByExactType(MeshRenderer::GetTypeStatic()));
    if (shader != nullptr && renderer != nullptr)
    {
        Material* material = Material::CreateMaterial(*shader, kSplashHideFlags);
        material->SetTexture(GetPropertyId("_MainTex"), texture);
        // The GUI texture shader cuts its alpha by the GUI clip texture, which a mesh draw
        // leaves to the default grey or to whatever the GUI last clipped with: white keeps the
        // quad whole.
        material->SetTexture(GetPropertyId("_GUIClipTexture"), GetWhiteTexture());
        renderer->SetMaterial(PPtr<Material>(material), 0);
    }
    Transform* transform = quad.GetTransformPtr();
    // Position and scale are local to the root, so they are set once the parent is in place.
    transform->SetParent(&root, true);
    transform->SetLocalPosition(Vector3f(0.0f, 0.0f, distance));
    transform->SetLocalScale(scale);
    return mesh;
}

void XRSplashScreen::SetQuadColour(Mesh* mesh, float value)
{
    if (mesh == nullptr)
        return;
    // Alpha gets the value as well, so a lower value fades the colour and the opacity together.
    dynamic_array<ColorRGBAf> colours(mesh->GetVertexCount(), ColorRGBAf(value, value, value, value), kMemTempAlloc);
    mesh->SetColors(colours.data(), colours.size());
}

namespace
{
    // The head in the world: the display's eyes stand at the tracked centre eye on top of the
    // camera's transform (which tracking does not move), so the quad follows the head, not the
    // bare camera. A head position that is not finite, or a rotation of zero length, leaves the
    // camera's own.
    void HeadPose(Transform& camera, Vector3f& position, Quaternionf& rotation)
    {
        const XRInputTrackingFacade& tracking = XRInputTrackingFacade::Get();
        position = camera.GetPosition();
        rotation = camera.GetRotation();
        const Vector3f local = tracking.GetLocalPosition(kXRNodeCenterEye);
        if (std::isfinite(local.x) && std::isfinite(local.y) && std::isfinite(local.z))
        {
            Matrix4x4f world;
            camera.GetLocalToWorldMatrix(world);
            // Going through the whole matrix applies the camera's scale to the head offset too,
            // not only its rotation and position.
            position = world.MultiplyPoint3x4(local);
        }
        // The head's rotation is given in the camera's frame, so the camera's stands on the left.
        const Quaternionf turned = rotation * tracking.GetLocalRotation(kXRNodeCenterEye);
        const float squared = Dot(turned, turned);
        // Rescales to unit length: a squared length of 4 is multiplied by 0.5. A NaN fails the
        // first comparison and an infinity the second.
        if (squared > 1e-30f && std::isfinite(squared))
            rotation = turned * (1.0f / std::sqrt(squared));
    }
}

// Places the root ahead of the head. The position follows at once, while the direction closes in
// by m_FollowAmount, which grows while the head is turned well away and shrinks once the two
// nearly agree.
void XRSplashScreen::Follow(double now)
{
    Transform* camera = XRSplashSupport::TransformOf(m_CameraObject);
    Transform* root = XRSplashSupport::TransformOf(m_RootObject);
    if (camera == nullptr || root == nullptr)
        return;
    Vector3f headPosition;
    Quaternionf headRotation;
    HeadPose(*camera, headPosition, headRotation);
    // On the first call m_LastTime is still 0 and dt spans the whole clock, but that call takes
    // the branch below that does not use it.
    const float dt = float(now - m_LastTime);
    m_LastTime = now;
    Quaternionf q = headRotation;
    // The first call has nothing to ease from and takes the head's rotation as it is.
    if (m_FollowInitialized == 0)
        m_FollowInitialized = 1;
    else
    {
        const Quaternionf rootRotation = root->GetRotation();
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
        const float cosine = std::clamp(Dot(XRSplashSupport::Forward(rootRotation), XRSplashSupport::Forward(headRotation)), -1.0f, 1.0f);
        const float angle = std::acos(cosine) * 57.295776f;
        // With dt = 0.1, an angle of 10 degrees adds 0.05 * 0.1 = 0.005 to the speed, and 5
        // degrees adds -0.25 * 0.1 = -0.025.
        m_FollowSpeed += (angle < kFollowAngleDegrees ? -0.05f * angle : 0.05f) * dt;
        m_FollowSpeed = std::clamp(m_FollowSpeed, -kMaxFollow, kMaxFollow);
        m_FollowAmount += m_FollowSpeed * dt;
        // The speed is reset with the amount. Otherwise a negative speed would have to be worked
        // off before the quad could follow again.
        if (m_FollowAmount < 0.0f)
            m_FollowAmount = m_FollowSpeed = 0.0f;
        else if (m_FollowAmount > kMaxFollow)
            m_FollowAmount = kMaxFollow;
        // With the amount at 0.05 and the head 10 degrees away, this update turns the root by half
        // a degree.
        q = QuaternionSlerp(rootRotation, headRotation, m_FollowAmount);
    }
    // Roll is taken out after the slerp, since a tilted head brings it in again with each step.
    Vector3f euler = QuaternionToEuler(q, kOrderZXY);
    euler.z = 0.0f;
    q = EulerToQuaternion(euler, kOrderZXY);
    // The root stands m_Distance ahead along its own direction, not the head's. The quad sits a
    // further m_Distance ahead of the root, so with the default of 1 it is drawn two units from
    // the head.
    root->SetPositionAndRotation(headPosition + XRSplashSupport::Forward(q) * m_Distance, q);
}
