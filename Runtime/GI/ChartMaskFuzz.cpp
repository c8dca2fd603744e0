// libFuzzer target: the chart-mask reader on any bytes.
#include "Platform/Enlighten/GeoCore.h"
#include "Runtime/GI/ChartMask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Geo::MemoryStream stream(data, size);
    ChartMask* mask = ChartMask::Create(0, 0);
    if (mask->Read(stream) && mask->m_Ids)
    {
        // Reading the last id touches the end of the array, so a sanitizer build catches one
        // shorter than its size claims; volatile keeps the load.
        volatile uint32_t last = mask->m_Ids[size_t(mask->m_Width) * size_t(mask->m_Height) - 1];
        (void)last;
    }
    ChartMask::Destroy(mask);
    return 0;
}
