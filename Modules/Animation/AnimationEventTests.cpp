/*
 * Checks the state of a newly made AnimationEvent, alone and as an element of a grown list.
 */
#include "Modules/Animation/AnimationEvent.h"

#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

// This program starts no object registry: references resolve without one.
TEST(AnimationEventTests, ObjectReferencesResolveBeforeTheRegistryExists)
{
    AnimationEvent event;
    EXPECT_EQ(nullptr, event.objectReferenceParameter.Get());
    // A nonzero id that names no object must give null from Get, as the unset reference does.
    event.objectReferenceParameter.SetInstanceID(-12);
    EXPECT_EQ(nullptr, event.objectReferenceParameter.Get());
}

TEST(AnimationEventTests, NewEventsAreEmptyAndZeroAlsoWhenAListGrows)
{
    // The list's label differs from the kMemString expected of each name below, so an element's
    // string must not take over its container's label.
    dynamic_array<AnimationEvent> events(kMemAnimation);
    events.resize_initialized(3);
    for (const AnimationEvent& event : events)
    {
        EXPECT_EQ(0.0f, event.time);
        EXPECT_TRUE(event.functionName.empty());
        EXPECT_TRUE(event.data.empty());
        EXPECT_EQ(kMemString.identifier, event.functionName.get_memory_label().identifier);
        EXPECT_TRUE(event.objectReferenceParameter.IsNull());
        EXPECT_EQ(0.0f, event.floatParameter);
        EXPECT_EQ(0, event.intParameter);
        EXPECT_EQ(0, event.messageOptions);
        EXPECT_EQ(nullptr, event.stateSender);
        EXPECT_EQ(nullptr, event.stateInfo);
        EXPECT_EQ(nullptr, event.clipInfo);
    }
}
