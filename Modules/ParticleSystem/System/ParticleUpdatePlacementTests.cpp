#include "Modules/ParticleSystem/System/ParticleUpdatePlacement.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
    constexpr int kInterval = ParticleUpdatePlacement::kProbeInterval;

    // A steady stretch of the preferred way, the other one probed once at its end.
    std::string Stretch(char preferred, char other)
    {
        return std::string(size_t(kInterval - 1), preferred) + other;
    }

    // The ways taken over frames whose cost per unit of work each way is given.
    std::string Ways(ParticleUpdatePlacement& placement, int frames, double hereCost, double jobsCost)
    {
        std::string ways;
        for (int i = 0; i < frames; ++i)
        {
            const bool jobs = placement.ChooseJobs();
            ways += jobs ? 'J' : 'H';
            placement.Record(jobs, (jobs ? jobsCost : hereCost) * 1000.0, 1000);
        }
        return ways;
    }
}

TEST(ParticleUpdatePlacement, TakesTheCheaperWayAndProbesTheOther)
{
    ParticleUpdatePlacement placement;
    // One frame each way first, then the cheaper, with the other every probe interval's frame.
    const std::string jobsCheaper = Ways(placement, 2 + 2 * kInterval, 2e-9, 1e-9);
    EXPECT_EQ(jobsCheaper.substr(0, 2), "JH");
    EXPECT_EQ(jobsCheaper.substr(2), Stretch('J', 'H') + Stretch('J', 'H'));

    // Once the jobs cost more (workers preempted by busy threads), one frame at three times the
    // other way's cost crosses the averages, and the updates stay on the calling thread, the
    // jobs probed.
    const std::string busy = Ways(placement, 4 * kInterval, 2e-9, 6e-9);
    EXPECT_EQ(busy.substr(0, 2), "JH");
    EXPECT_EQ(busy.substr(busy.size() - 2 * kInterval), Stretch('H', 'J') + Stretch('H', 'J'));

    // And back when the workers are free again: the probe's frame moves the jobs' average.
    const std::string quiet = Ways(placement, 8 * kInterval, 2e-9, 1e-9);
    EXPECT_EQ(quiet.substr(quiet.size() - kInterval), Stretch('J', 'H'));
}

TEST(ParticleUpdatePlacement, StaysOnTheCallingThreadWhenTheJobsSaveLittle)
{
    ParticleUpdatePlacement placement;
    const std::string ways = Ways(placement, 2 + 2 * kInterval, 2e-9, 1.8e-9);
    EXPECT_EQ(ways.substr(2), Stretch('H', 'J') + Stretch('H', 'J'));
}

TEST(ParticleUpdatePlacement, IgnoresFramesWithoutWorkOrTime)
{
    ParticleUpdatePlacement placement;
    placement.Record(true, 1.0, 0);
    placement.Record(true, -1.0, 10);
    placement.Record(true, std::numeric_limits<double>::quiet_NaN(), 10);
    // Still unmeasured: the first frame goes through the jobs.
    EXPECT_TRUE(placement.ChooseJobs());
}
