// The module's markers are on the process's static marker list once each, category 28, flags 8,
// and its event names are interned.
#include "Modules/VFX/VFXStartup.h"

#include "Runtime/Profiler/ProfilerMarker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

TEST(VFXStartupTests, EveryMarkerIsListedOnceUnderItsCategory)
{
    // Counts how often each name appears, so a marker registered twice shows as 2.
    std::map<std::string, int> listed;
    // Walks the process-wide list, which also holds other modules' markers; the "VFX." prefix
    // picks out this module's.
    for (const ProfilerMarker* marker = ProfilerMarker::GetStaticMarkers(); marker != nullptr; marker = marker->nextStatic)
        if (std::strncmp(marker->name, "VFX.", 4) == 0)
        {
            ++listed[marker->name];
            EXPECT_EQ(28, marker->category) << marker->name;
            EXPECT_EQ(8, marker->flags) << marker->name;
        }
    // Checked before the loop below, because looking up a missing name with operator[] would add
    // it with a count of 0 and change the size.
    EXPECT_EQ(kVFXMarkerCount, listed.size());
    for (size_t i = 0; i < kVFXMarkerCount; ++i)
        EXPECT_EQ(1, listed[GetVFXMarkers()[i]->name]) << GetVFXMarkers()[i]->name;
    // The first and last names pin the order of the table.
    EXPECT_STREQ("VFX.Update", GetVFXMarkers()[0]->name);
    EXPECT_STREQ("VFX.ParticleSystem.RenderMeshIndirect", GetVFXMarkers()[kVFXMarkerCount - 1]->name);
}

TEST(VFXStartupTests, TheEventNamesAreInterned)
{
    ASSERT_TRUE(GetVFXPlayEventName().IsValid());
    ASSERT_TRUE(GetVFXStopEventName().IsValid());
    EXPECT_STREQ("OnPlay", GetVFXPlayEventName().GetName());
    EXPECT_STREQ("OnStop", GetVFXStopEventName().GetName());
    // Interning the same text a second time must give the same index, which is what lets names be
    // compared by index.
    FastPropertyName again;
    again.Init("OnPlay");
    EXPECT_EQ(GetVFXPlayEventName().index, again.index);
}
