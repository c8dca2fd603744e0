// The visibility-data reader on any bytes.
#include "Platform/Enlighten/BlockObjects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Geo::MemoryStream stream(data, size);
    Enlighten::FreeVisibilityData(Enlighten::ReadVisibilityData(stream));
    return 0;
}
