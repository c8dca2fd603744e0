// A game script's life as the script API serves it: a behaviour's Awake spawns a clone of a
// template with Instantiate, a coroutine moves the clone every frame, Destroy ends the clone
// after 0.5 s, and the coroutine sees it equal null from then on and stops.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EngineObjectsTestScripts.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace SpawnerScenario
{
namespace TE = TrelmEngine;

Tarnix::InternalCallSite<void(TE::Transform*, TE::Vector3*)> s_GetPosition("TrelmEngine.Transform::get_position_Injected(TrelmEngine.Vector3&)");
Tarnix::InternalCallSite<void(TE::Transform*, const TE::Vector3*)> s_SetPosition("TrelmEngine.Transform::set_position_Injected(TrelmEngine.Vector3&)");

std::vector<std::string>& Log()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

// Moves its object down 1 unit a frame and logs each frame; ends once the object is gone.
class Fall : public Tarnix::Object
{
    TARNIX_CLASS(Fall, Tarnix::Object)
public:
    static Fall* New(TE::GameObject* target)
    {
        Fall* fall = static_cast<Fall*>(StaticClass()->NewObject());
        Tarnix::Collector::StoreReference(&fall->m_Target, target);
        return fall;
    }
    bool MoveNext()
    {
        ++m_Frame;
        if (TE::Object::op_Equality(m_Target, nullptr))
        {
            Log().push_back("frame " + std::to_string(m_Frame) + ": obj == null");
            return false;
        }
        TE::Transform* transform = m_Target->GetTransform();
        TE::Vector3 position{};
        s_GetPosition(transform, &position);
        position.y -= 1.0f;
        s_SetPosition(transform, &position);
        char line[64];
        std::snprintf(line, sizeof(line), "frame %d: %s at y %g", m_Frame, EngineObjectsTest::Utf8(m_Target->GetName()).c_str(), position.y);
        Log().push_back(line);
        return true;
    }
    Tarnix::Object* GetCurrent() { return nullptr; }
    void Reset() {}

    TE::GameObject* m_Target;
    int32_t m_Frame;
};

// Game.Spawner: clones the template it is given when it wakes.
class Spawner : public TE::MonoBehaviour
{
    TARNIX_CLASS(Spawner, TE::MonoBehaviour)
public:
    void Awake()
    {
        TE::GameObject* clone = TE::Object::Instantiate(s_Template, TE::Vector3{0.0f, 10.0f, 0.0f}, TE::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
        Log().push_back("spawned " + EngineObjectsTest::Utf8(clone->GetName()));
        StartCoroutine(reinterpret_cast<Tarnix::IEnumerator*>(Fall::New(clone)));
        TE::Object::Destroy(clone, 0.5f);
        s_Clone = clone;
    }
    // Statics are roots of the collector.
    static inline TE::GameObject* s_Template = nullptr;
    static inline TE::GameObject* s_Clone = nullptr;
};

void RegisterOnce()
{
    static const bool s_Registered = [] {
        using namespace Tarnix;
        Image* game = Image::Find(Tarnix::kGameImageFileName);
        ClassBuilder<Fall>(game, "Game", "Fall")
            .Field("m_Target", &Fall::m_Target)
            .Field("m_Frame", &Fall::m_Frame)
            .Interface<IEnumerator>()
            .Method("MoveNext", &Fall::MoveNext)
            .Method("get_Current", &Fall::GetCurrent)
            .Method("Reset", &Fall::Reset);
        ClassBuilder<Spawner>(game, "Game", "Spawner").Method("Awake", &Spawner::Awake);
        return true;
    }();
    (void)s_Registered;
}

struct SpawnerScenarioTests : EngineObjectsTest::Fixture
{
    void SetUp() override
    {
        Fixture::SetUp();
        RegisterOnce();
        Log().clear();
    }
    void TearDown() override
    {
        Spawner::s_Template = nullptr;
        Spawner::s_Clone = nullptr;
        Fixture::TearDown();
    }
};

TEST_F(SpawnerScenarioTests, ASpawnedCloneMovesEveryFrameUntilItsDestructionAndThenEqualsNull)
{
    Spawner::s_Template = NewWrapped("Capsule");
    NewWrapped("Spawner")->AddComponent<Spawner>();
    ASSERT_NE(nullptr, Spawner::s_Clone);
    const int32_t cloneID = Spawner::s_Clone->GetInstanceID();
    Track(static_cast<::Object*>(Spawner::s_Clone->m_CachedPtr));
    // The first step runs as the coroutine starts; then one a frame of 0.02 s. The clone is
    // destroyed at the end of the frame that passes 0.5 s, and the next step sees null.
    for (int frame = 0; frame < 30; ++frame)
        Frame();
    const std::vector<std::string>& log = Log();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ("spawned Capsule(Clone)", log[0]);
    EXPECT_EQ("frame 1: Capsule(Clone) at y 9", log[1]);
    EXPECT_EQ("frame 2: Capsule(Clone) at y 8", log[2]);
    ASSERT_EQ(28u, log.size());
    EXPECT_EQ("frame 26: Capsule(Clone) at y -16", log[26]);
    EXPECT_EQ("frame 27: obj == null", log[27]);
    EXPECT_TRUE(TE::Object::op_Equality(Spawner::s_Clone, nullptr));
    EXPECT_FALSE(IsAlive(cloneID));
}
} // namespace SpawnerScenario
