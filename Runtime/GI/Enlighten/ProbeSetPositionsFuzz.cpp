// libFuzzer target: the probe-set positions reader on any bytes.
#include "Platform/Enlighten/GeoCore.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"

// Each input gets its own object, destroyed even when Read fails, so nothing carries over between
// runs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Geo::MemoryStream stream(data, size);
    ProbeSetPositions* positions = ProbeSetPositions::Create();
    if (positions->Read(stream) && !positions->m_Positions.empty())
    {
        // The volatile read forces a real access to the last record.
        volatile float last = positions->m_Positions.back().w;
        (void)last;
    }
    ProbeSetPositions::Destroy(positions);
    return 0;
}
