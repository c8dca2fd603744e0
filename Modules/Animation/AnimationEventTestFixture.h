#pragma once
// What the event tests share around their cases: the recording receiver emptied, a manual
// clock, the delayed-call manager that delivers events, and the objects a test made, destroyed
// at tear-down if still alive.

#include "Modules/Animation/AnimationEventTestTypes.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <cstdint>
#include <string>
#include <vector>

namespace AnimationEventTest
{
class EventFixture : public MonoTest::Fixture
{
protected:
    struct EventSpec
    {
        float time;
        const char* function;
    };

    void SetUp() override
    {
        MonoTest::Fixture::SetUp();
        Receiver::s_Calls.clear();
        Receiver::s_OnStep = nullptr;
        SetTimeSource(&m_Clock);
        m_DelayedCalls = CreateObjectFromCode<DelayedCallManager>();
        SetManagerBySlot(ManagerContext::kDelayedCallManager, m_DelayedCalls);
    }
    void TearDown() override
    {
        Receiver::s_OnStep = nullptr;
        for (int32_t id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                GameObjectUtility::DestroyObjectFully(object);
        m_DelayedCalls->ClearAll();
        Object::DestroyObject(m_DelayedCalls);
        SetManagerBySlot(ManagerContext::kDelayedCallManager, nullptr);
        SetTimeSource(nullptr);
        MonoTest::Fixture::TearDown();
    }

    // The calls recorded since the last take.
    static std::vector<std::string> Take()
    {
        std::vector<std::string> calls;
        calls.swap(Receiver::s_Calls);
        return calls;
    }

    ManualClock m_Clock;
    DelayedCallManager* m_DelayedCalls = nullptr;
    std::vector<int32_t> m_Made;
};
} // namespace AnimationEventTest
