// The common kit's tests need the script runtime only: it starts, the game image gets the kit's
// classes, and the metadata check runs before any test.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Runtime.h"
#include "Scripts/Kits/Common/CommonKitScripts.h"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!Tarnix::Initialize())
    {
        std::fprintf(stderr, "the runtime failed its start-up metadata check\n");
        return 1;
    }
    RegisterCommonKitScripts(Tarnix::Image::Create(Tarnix::kGameImageFileName));
    if (!Tarnix::VerifyMetadata())
    {
        std::fprintf(stderr, "the common kit's classes failed the metadata check\n");
        return 1;
    }
    int result = RUN_ALL_TESTS();
    Tarnix::Collector::Collect();
    Tarnix::Finalizers::RunPending();
    return result;
}
