#pragma once
// A test image of "TrelmEngine.TrelmAnalyticsModule.dll" without AnalyticsSessionInfo: the
// remote-settings methods record their arguments and raise when asked.

#include <cstdint>

namespace AnalyticsTest
{
struct Record
{
    bool raise = false;
    int calls = 0;
    bool first = false;
    bool second = false;
    int32_t value = 0;
};
Record& GetRecord();

void RegisterAnalyticsTestImage();
}
