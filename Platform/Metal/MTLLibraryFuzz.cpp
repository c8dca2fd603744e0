// libFuzzer target: shader source as a library is made from it (the source comes from shader
// data on disk). Whatever compiles has each of its functions made. Built with TRELM_FUZZ; run by
// tools/fuzz.
#include "Platform/Foundation/NSError.h"
#include "Platform/Metal/MTLDevice.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MTLDevice* device = MTLCreateSystemDefaultDevice();
    MTLRef<MTLCompileOptions> options = MTLRef<MTLCompileOptions>::Adopt(new MTLCompileOptions());
    options->setPreprocessorMacros({{"LEVEL", "2"}, {"SHADOWS", ""}});
    NSError* error = nullptr;
    MTLRef<MTLLibrary> library = MTLRef<MTLLibrary>::Adopt(device->newLibraryWithSource(std::string(reinterpret_cast<const char*>(data), size), options.get(), &error));
    if (error != nullptr)
        error->release();
    if (!library)
        return 0;
    for (const std::string& name : library->functionNames())
    {
        MTLRef<MTLFunction> function = MTLRef<MTLFunction>::Adopt(library->newFunctionWithName(name));
        if (!function)
            __builtin_trap(); // a listed name always makes its function
    }
    return 0;
}
