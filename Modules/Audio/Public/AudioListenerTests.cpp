// The listener: its velocity over the time step, what listener 0 of the kit hears, the update
// mode under a rigid body, two listeners, its filters in the listener group, and listeners
// destroyed from the filters they ask.
#include "Modules/Audio/Public/AudioListener.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSourceTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <cstring>

class AudioListenerTests : public AudioSpatialTest
{
protected:
    struct Heard
    {
        AudioKit::Vector3 position, velocity, forward, up;
    };
    Heard KitListener() const
    {
        Heard heard;
        EXPECT_EQ(AudioKit::ResultOk,
            m_Audio->GetFMODSystem()->Get3DListenerAttributes(0, &heard.position, &heard.velocity, &heard.forward, &heard.up));
        return heard;
    }

    static int Outputs(AudioKit::Dsp dsp)
    {
        int count = -1;
        dsp.GetNumOutputs(&count);
        return count;
    }
};

TEST_F(AudioListenerTests, VelocityIsTheDisplacementOverTheTimeStep)
{
    AudioListener& listener = Listener(Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(0.0f, listener.GetVelocity().x) << "the first update after enabling";
    EXPECT_EQ(2.0f, KitListener().position.x);
    Transform* transform = listener.GetGameObject().GetTransformPtr();
    m_Clock.BeginFrame(0.02);
    transform->SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    AudioUpdate();
    EXPECT_NEAR(50.0f, listener.GetVelocity().x, 1e-3f);
    EXPECT_NEAR(50.0f, KitListener().velocity.x, 1e-3f);
    EXPECT_EQ(2, listener.GetVelocityUpdateMode());
    // A step of no time (paused, time scale 0): the getter's 1, a finite velocity.
    m_Clock.BeginFrame(0.0);
    transform->SetPosition(Vector3f(3.5f, 0.0f, 0.0f));
    AudioUpdate();
    EXPECT_FLOAT_EQ(0.5f, listener.GetVelocity().x);
}

TEST_F(AudioListenerTests, TheKitHearsTheOrientationAndTheMatrixIsWorldToLocal)
{
    AudioListener& listener = Listener(Vector3f(1.0f, 2.0f, 3.0f));
    Transform* transform = listener.GetGameObject().GetTransformPtr();
    // A quarter turn about +y: forward +z becomes +x.
    transform->SetRotation(Quaternionf(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)));
    AudioUpdate();
    const Heard heard = KitListener();
    EXPECT_NEAR(1.0f, heard.forward.x, 1e-5f);
    EXPECT_NEAR(0.0f, heard.forward.z, 1e-5f);
    EXPECT_NEAR(1.0f, heard.up.y, 1e-5f);
    Matrix4x4f worldToLocal;
    transform->GetWorldToLocalMatrix(worldToLocal);
    EXPECT_EQ(0, std::memcmp(worldToLocal.m_Data, listener.GetListenerMatrix().m_Data, sizeof(worldToLocal.m_Data)));
    EXPECT_EQ(0, std::memcmp(worldToLocal.m_Data, m_Audio->m_ListenerData.spatial.listenerMatrix, sizeof(worldToLocal.m_Data)));

    // A zero scale: no direction at all.
    transform->SetLocalScale(Vector3f(0.0f, 0.0f, 0.0f));
    AudioUpdate();
    const Heard flat = KitListener();
    EXPECT_EQ(0.0f, flat.forward.x);
    EXPECT_EQ(0.0f, flat.forward.z);
    EXPECT_EQ(0.0f, flat.up.y);
}

TEST_F(AudioListenerTests, AListenerUnderARigidBodyUpdatesInTheFixedStepOnly)
{
    GameObject& body = MakeObject(Vector3f(0.0f, 0.0f, 0.0f));
    GameObjectUtility::AddComponent(body, TestRigidbody::GetTypeStatic());
    GameObject& child = MakeObject(Vector3f(0.0f, 0.0f, 0.0f));
    child.GetTransformPtr()->SetParent(body.GetTransformPtr());
    AudioListener& listener = Listener(child);
    AudioListener& plain = Listener(Vector3f(0.0f, 0.0f, 0.0f));
    AudioUpdate();
    EXPECT_EQ(1, listener.GetVelocityUpdateMode());
    EXPECT_EQ(2, plain.GetVelocityUpdateMode());
    plain.SetEnabled(false);
    body.GetTransformPtr()->SetPosition(Vector3f(4.0f, 0.0f, 0.0f));
    AudioUpdate();
    EXPECT_EQ(0.0f, KitListener().position.x) << "not per frame";
    m_Audio->FixedUpdate();
    EXPECT_EQ(4.0f, KitListener().position.x);
}

TEST_F(AudioListenerTests, TwoListenersTheFrontGivesTheMatrixTheLastUpdatedIsHeard)
{
    AudioListener& first = Listener(Vector3f(1.0f, 0.0f, 0.0f));
    AudioListener& second = Listener(Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(&second, m_Audio->GetFirstListener()) << "the last added";
    AudioUpdate();
    // Both speak as listener 0; the walk updates the front one last.
    EXPECT_EQ(2.0f, KitListener().position.x);
    EXPECT_EQ(0, std::memcmp(second.GetListenerMatrix().m_Data, m_Audio->m_ListenerData.spatial.listenerMatrix, sizeof(float) * 16));
    // Only the first updates: it is heard, the front listener still gives the matrix.
    second.SetEnabled(false);
    second.SetEnabled(true);
    EXPECT_EQ(&second, m_Audio->GetFirstListener());
    first.UpdateAttributes();
    EXPECT_EQ(1.0f, KitListener().position.x);
    EXPECT_EQ(0, std::memcmp(second.GetListenerMatrix().m_Data, m_Audio->m_ListenerData.spatial.listenerMatrix, sizeof(float) * 16));
    second.SetEnabled(false);
    EXPECT_EQ(&first, m_Audio->GetFirstListener());
}

TEST_F(AudioListenerTests, FiltersMoveIntoTheListenerGroupOnceAndFollowNewComponents)
{
    GameObject& gameObject = MakeObject(Vector3f(0.0f, 0.0f, 0.0f));
    Listener(gameObject);
    // Added to the game object of an enabled listener: joins the listener group at once.
    TestAudioFilter& filter = AddFilter(gameObject, true);
    ASSERT_TRUE(bool(filter.dsp));
    AudioKit::Dsp head;
    ASSERT_EQ(AudioKit::ResultOk, m_Audio->GetChannelGroup_FX_IgnoreVolume().GetDSPHead(&head));
    EXPECT_TRUE(head == filter.dsp) << "on top of the listener group";
    EXPECT_EQ(1, Outputs(filter.dsp));
    // Applied again (a reload after the close released the unit; then once more by hand): the
    // unit moves, it is not added twice.
    m_Audio->ReloadSoundSystem();
    ASSERT_TRUE(bool(filter.dsp));
    EXPECT_EQ(1, Outputs(filter.dsp));
    ASSERT_TRUE(m_Audio->GetFirstListener()->ApplyFilters());
    EXPECT_EQ(1, Outputs(filter.dsp));
    int inputs = 0;
    ASSERT_EQ(AudioKit::ResultOk, filter.dsp.GetNumInputs(&inputs));
    EXPECT_EQ(1, inputs);
    // The close gives the unit back.
    m_Audio->CloseSoundSystem();
    EXPECT_FALSE(bool(filter.dsp));
}

TEST_F(AudioListenerTests, ListenerVolumeAndPauseAreTheManagers)
{
    m_Audio->SetVolume(0.25f);
    m_Audio->AwakeFromLoad(0);
    EXPECT_EQ(0.25f, AudioListener::GetVolume());
    EXPECT_FALSE(AudioListener::GetPaused());
    AudioListener::SetPaused(true);
    EXPECT_TRUE(m_Audio->GetScriptPause());
    EXPECT_TRUE(AudioListener::GetPaused());
    AudioListener::SetPaused(false);
}

TEST_F(AudioListenerTests, AListenerDestroyedByItsFilterLeavesTheList)
{
    GameObject& gameObject = MakeObject(Vector3f(0.0f, 0.0f, 0.0f));
    TestAudioFilter& filter = AddFilter(gameObject, true);
    AudioListener& listener = Listener(gameObject);
    listener.SetEnabled(false);
    const int32_t listenerID = listener.GetInstanceID();
    filter.onAsked = [listenerID] {
        if (Object* object = Object::IDToPointer(listenerID))
            GameObjectUtility::DestroyObjectFully(object);
    };
    // Enabling adds it to the manager, which applies the filters: the filter destroys it.
    listener.SetEnabled(true);
    EXPECT_EQ(nullptr, Object::IDToPointer(listenerID));
    EXPECT_FALSE(m_Audio->HasListener());
    filter.onAsked = nullptr;
    AudioUpdate();
}

TEST_F(AudioListenerTests, AListenerDestroyedByAnotherListenersFilterDuringAReload)
{
    GameObject& firstObject = MakeObject(Vector3f(0.0f, 0.0f, 0.0f));
    TestAudioFilter& filter = AddFilter(firstObject, true);
    Listener(firstObject);
    AudioListener& victim = Listener(Vector3f(1.0f, 0.0f, 0.0f));
    GameObject* victimObject = &victim.GetGameObject();
    const int32_t victimID = victim.GetInstanceID();
    filter.onAsked = [victimObject, victimID] {
        if (Object::IDToPointer(victimID) != nullptr)
            GameObjectUtility::DestroyObjectFully(victimObject);
    };
    m_Audio->ReloadSoundSystem();
    EXPECT_EQ(nullptr, Object::IDToPointer(victimID));
    ASSERT_NE(nullptr, m_Audio->GetFirstListener());
    AudioUpdate();
    filter.onAsked = nullptr;
}
