/*
 * Feeds the scene listener's position, velocity and axes to the audio kit and routes its game
 * object's filters through the manager's listener group. Joining the manager records the starting
 * position, links the node, applies the filters and then sends the first attributes. After that,
 * Update or FixedUpdate sends them, depending on a mode chosen once. Calls into filters can
 * destroy the listener, so the code saves its instance ID first and checks it after such calls
 * before touching members again.
 */
#include "Modules/Audio/Public/AudioListener.h"

#include "Runtime/Interfaces/IAudioFilterComponent.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSourceInternal.h"
#include "Modules/Audio/Public/sound/SoundLayerChecks.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Transform/Transform.h"

#include <cstring>

TRELM_IMPLEMENT_OBJECT_CLASS(AudioListener)

namespace
{
    const char* const kListenerFile = "./Modules/Audio/Public/AudioListener";

    // Runs for whatever component is added and reapplies the whole chain; units already in place
    // are just moved. The cast relies on the registration in InitializeClass, which names this
    // listener type as the receiver.
    void OnComponentAdded(Object* receiver, int, void*)
    {
        AudioListener* listener = static_cast<AudioListener*>(receiver);
        if (listener->IsAddedToManager())
            listener->ApplyFilters();
    }

    // A direction of the transform with its rotation and the signs of its scale: a zero scale
    // gives the zero vector.
    AudioKit::Vector3 WorldDirection(const Matrix4x4f& localToWorld, const Vector3f& local)
    {
        // Only the 3x3 part is used, so the translation has no effect. Without rotation, a scale
        // of (1, -2, 1) turns up (0, 1, 0) into (0, -2, 0), which leaves as (0, -1, 0).
        const Vector3f direction = localToWorld.MultiplyVector3x3(local);
        const float length = Magnitude(direction);
        // Written as a negated test so that a NaN length also gives the zero vector instead of
        // passing NaN on to the kit.
        if (!(length > 0.00001f))
            return AudioKit::Vector3 {};
        return AudioKit::Vector3 { direction.x / length, direction.y / length, direction.z / length };
    }

    AudioKit::Vector3 KitVector(const Vector3f& v)
    {
        return AudioKit::Vector3 { v.x, v.y, v.z };
    }

    // IDs are collected instead of pointers because a filter call may destroy components or change
    // the list during the walk; each ID is looked up again just before use.
    void CollectComponentIDs(const GameObject& gameObject, dynamic_array<int32_t>& ids)
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            ids.push_back(gameObject.GetComponentPtrAtIndex(i)->GetInstanceID());
    }
}

void AudioListener::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnDidAddComponentMessage, &OnComponentAdded,
        Component::GetTypeStatic());
}

AudioListener::AudioListener(MemLabelId label)
    : AudioBehaviour(label)
    , m_Node(this)
    , m_LastPosition(0.0f, 0.0f, 0.0f)
    , m_Velocity(0.0f, 0.0f, 0.0f)
    , m_VelocityUpdateMode(0)
{
    // Until the first UpdateAttributes the matrix is the identity, so a reader gets a valid
    // transform.
    m_ListenerMatrix.SetIdentity();
}

float AudioListener::GetVolume()
{
    const AudioManager* manager = GetAudioManagerPtr();
    // Without a manager the volume reads as 0, and the pause below as false.
    return manager != nullptr ? manager->GetVolume() : 0.0f;
}

bool AudioListener::GetPaused()
{
    const AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && manager->GetScriptPause();
}

void AudioListener::SetPaused(bool paused)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetScriptPause(paused);
}

void AudioListener::AddToManager()
{
    AudioManager* manager = GetRunningAudioManager();
    if (manager == nullptr)
        return;
    // Recorded before the first UpdateAttributes, so that the first velocity is 0: a listener
    // enabled at x = 2 computes (2 - 2) times the inverse step, not a jump from the origin.
    if (Transform* transform = GetGameObject().GetTransformPtr())
        m_LastPosition = transform->GetPosition();
    manager->AddListener(m_Node);
    // Read beforehand, since the member could not be read from a destroyed object.
    const int32_t id = GetInstanceID();
    if (!ApplyFilters() || !StillAlive(id, this))
        return;
    UpdateAttributes();
}

void AudioListener::RemoveFromManager()
{
    // The filters stay in the listener group until the next close or reload.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveListener(m_Node);
    else
        m_Node.RemoveFromList();
}

int AudioListener::VelocityUpdateMode()
{
    // 0 means not yet decided. Once set, the mode is kept, so a later change of parent or rigid
    // body does not alter it. Without a game object it stays 0 and neither update function does
    // anything.
    if (m_VelocityUpdateMode == 0 && GetGameObjectPtr() != nullptr)
        m_VelocityUpdateMode = AudioManager::GetVelocityUpdateMode(GetGameObject());
    return m_VelocityUpdateMode;
}

void AudioListener::Update()
{
    if (VelocityUpdateMode() == 2)
        UpdateAttributes();
}

void AudioListener::FixedUpdate()
{
    if (VelocityUpdateMode() == 1)
        UpdateAttributes();
}

void AudioListener::UpdateAttributes()
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    transform->GetWorldToLocalMatrix(m_ListenerMatrix);
    // Uses the position of the previous update, so it must come before m_LastPosition is replaced.
    // Moving from x = 2 to x = 3 in a step of 0.02 s gives 1 * 50 = 50 units per second.
    m_Velocity = (position - m_LastPosition) * GetTimeSource().GetInvDeltaTime();
    Matrix4x4f localToWorld;
    transform->GetLocalToWorldMatrix(localToWorld);
    const AudioKit::Vector3 up = WorldDirection(localToWorld, Vector3f(0.0f, 1.0f, 0.0f));
    const AudioKit::Vector3 forward = WorldDirection(localToWorld, Vector3f(0.0f, 0.0f, 1.0f));
    AudioManager* manager = GetRunningAudioManager();
    if (manager != nullptr && manager->GetFMODSystem() != nullptr)
    {
        // Every listener speaks as listener 0: the last one updated in a frame is heard.
        const AudioKit::Vector3 kitPosition = KitVector(position);
        const AudioKit::Vector3 kitVelocity = KitVector(m_Velocity);
        LogSoundCallError(manager->GetFMODSystem()->Set3DListenerAttributes(0, &kitPosition, &kitVelocity, &forward, &up),
            "GetAudioManager().GetFMODSystem()->set3DListenerAttributes(0, &pos, &vel, &forward, &up)", kListenerFile, __LINE__);
        // The matrix comes from the front of the list, which may be a different listener from the
        // one just sent to the kit; it is then as old as that listener's own last update.
        if (const AudioListener* front = manager->GetFirstListener())
            std::memcpy(manager->m_ListenerData.spatial.listenerMatrix, front->m_ListenerMatrix.m_Data, sizeof(front->m_ListenerMatrix.m_Data));
    }
    // Stored even when no manager is running, so the next velocity covers only the movement since
    // this call.
    m_LastPosition = position;
}

bool AudioListener::ApplyFilters()
{
    GameObject* gameObject = GetGameObjectPtr();
    const AudioManager* running = GetRunningAudioManager();
    // Nothing to apply still counts as success: false is kept for a destroyed listener, which
    // callers must not touch.
    if (gameObject == nullptr || running == nullptr || running->GetFMODSystem() == nullptr)
        return true;
    const int32_t id = GetInstanceID();
    dynamic_array<int32_t> components(kMemTempAlloc);
    CollectComponentIDs(*gameObject, components);
    for (int32_t componentID : components)
    {
        // An ID whose object is gone gives null, and dynamic_cast of null is null, so removed
        // components and those that are not filters are both skipped here.
        IAudioFilterComponent* filter = dynamic_cast<IAudioFilterComponent*>(Object::IDToPointer(componentID));
        if (filter == nullptr)
            continue;
        const AudioKit::Dsp dsp = filter->GetOrCreateAudioFilterDSP();
        if (!StillAlive(id, this))
            return false;
        // Fetched again on each pass because the filter call above may have closed the sound
        // system or removed the manager.
        AudioManager* manager = GetRunningAudioManager();
        if (!dsp || manager == nullptr || manager->GetFMODSystem() == nullptr)
            continue;
        AudioKit::Dsp unit = dsp;
        // Taken out of its present place first, so that applying the chain again moves the unit
        // instead of connecting it twice.
        LogSoundCallError(unit.Remove(), "dsp->remove()", kListenerFile, __LINE__);
        LogSoundCallError(manager->GetChannelGroup_FX_IgnoreVolume().AddDSP(unit, nullptr),
            "GetAudioManager().GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, 0)", kListenerFile, __LINE__);
    }
    return true;
}

// Unlike ApplyFilters this does not ask for a running manager or kit system: it needs only the
// game object.
void AudioListener::ReleaseFilters()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    const int32_t id = GetInstanceID();
    dynamic_array<int32_t> components(kMemTempAlloc);
    CollectComponentIDs(*gameObject, components);
    for (int32_t componentID : components)
    {
        if (IAudioFilterComponent* filter = dynamic_cast<IAudioFilterComponent*>(Object::IDToPointer(componentID)))
            filter->ReleaseAudioFilterDSP();
        // Checked after each filter; once the listener is gone the walk ends, leaving the
        // remaining IDs unvisited.
        if (!StillAlive(id, this))
            return;
    }
}
