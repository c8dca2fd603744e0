#include "Runtime/Misc/EndOfFrameCallback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    std::vector<std::string> s_Ran;

    struct Recorder : EndOfFrameCallback
    {
        std::string name;
        Recorder* chained = nullptr; // registered for this frame while running
        bool chainedNextFrame = false;
        explicit Recorder(std::string n) : name(std::move(n)) {}
        void Invoke() override
        {
            s_Ran.push_back(name);
            if (chained != nullptr)
                Register(chained, chainedNextFrame);
        }
    };
}

TEST(EndOfFrameCallbackTests, RunsThisFrameNowAndNextFrameOneFrameLater)
{
    s_Ran.clear();
    Recorder now("now"), later("later"), chainedNow("chained now"), chainedLater("chained later");
    now.chained = &chainedNow;
    later.chained = &chainedLater;
    later.chainedNextFrame = true;
    EndOfFrameCallback::Register(&later, true);
    EndOfFrameCallback::Register(&now, false);

    EndOfFrameCallback::TriggerAll();
    EXPECT_EQ(s_Ran, (std::vector<std::string> { "now", "chained now" }));
    EndOfFrameCallback::TriggerAll();
    EXPECT_EQ(s_Ran, (std::vector<std::string> { "now", "chained now", "later" }));
    EndOfFrameCallback::TriggerAll();
    EXPECT_EQ(s_Ran.back(), "chained later");
    EndOfFrameCallback::TriggerAll();
    EXPECT_EQ(s_Ran.size(), 4u);
}

TEST(EndOfFrameCallbackTests, DestroyQueuesRunsBothQueues)
{
    s_Ran.clear();
    Recorder a("a"), b("b");
    EndOfFrameCallback::Register(&a, false);
    EndOfFrameCallback::Register(&b, true);
    EndOfFrameCallback::DestroyQueues();
    EXPECT_EQ(s_Ran.size(), 2u);
}
