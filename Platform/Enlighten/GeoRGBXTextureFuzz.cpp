// The RGBX image reader on any bytes.
#include "Platform/Enlighten/GeoRGBXTexture.h"

static void Quiet(Geo::Severity, const char*, void*) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Geo::SetReportHandler(&Quiet, nullptr);
    Geo::MemoryStream stream(data, size);
    Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
    // An image with a zero side reads successfully without texels, and the index below would then
    // wrap.
    if (texture->Read(stream) && texture->GetTexels())
    {
        // Touching the last texel checks that the dimensions match the allocation; volatile keeps
        // the read.
        volatile uint32_t last = texture->GetTexels()[size_t(texture->GetWidth()) * size_t(texture->GetHeight()) - 1];
        (void)last;
    }
    texture->Release();
    return 0;
}
