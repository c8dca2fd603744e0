#pragma once
// AudioListener (class 81): the ears of the scene. While enabled and active it is in the audio
// manager's listener list; each frame (or fixed step, under a 3-D rigid body) it gives the kit
// listener 0's position, velocity and orientation and keeps the matrix sources and plug-ins
// use. The filters of its game object run in the manager's "FX_IgnoreVol" group, so they act
// on everything that does not bypass listener effects. Stored: the Behaviour fields only.
// Main thread; a filter asked may destroy the listener: what goes on after one checks.

#include "Modules/Audio/Public/AudioBehaviour.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class AudioListener : public AudioBehaviour
{
    TRELM_DECLARE_OBJECT_CLASS(AudioListener, AudioBehaviour)
public:
    explicit AudioListener(MemLabelId label);
    // The "OnDidAddComponent" handler: a filter added later joins the chain at once.
    static void InitializeClass();

    void Reset() override {}
    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Moves every filter unit of the game object, in component order, into "FX_IgnoreVol" (a
    // unit already there is moved, not added twice). False when a filter destroyed the listener.
    bool ApplyFilters();
    // Gives every filter's unit back (the manager's close of the kit system).
    void ReleaseFilters();
    // Velocity over the current time step, orientation, listener 0 of the kit, the manager's
    // listener-level matrix.
    void UpdateAttributes();

    const Vector3f& GetVelocity() const { return m_Velocity; }
    // World-to-local of the transform at the last update.
    const Matrix4x4f& GetListenerMatrix() const { return m_ListenerMatrix; }
    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    // 0 until the first update; then 1 (fixed step) or 2 (per frame) for good.
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }

    // The listener volume scripts see (the manager's volume in force) and the listener pause
    // (the manager's script pause).
    static float GetVolume();
    static bool GetPaused();
    static void SetPaused(bool paused);

    ListNode<AudioListener> m_Node;

protected:
    ~AudioListener() override {}

private:
    int VelocityUpdateMode();

    Vector3f m_LastPosition;
    Vector3f m_Velocity;
    int32_t m_VelocityUpdateMode;
    Matrix4x4f m_ListenerMatrix;
};
