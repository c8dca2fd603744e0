#pragma once
// What a finished scene load reports on GlobalCallbacks' SceneLoadTimed, in milliseconds.
#include <cstdint>

struct SceneLoadTimings
{
    int32_t buildIndex;
    float background;
    float integration;
    float timeSlicedIntegration;
    float total;
};
