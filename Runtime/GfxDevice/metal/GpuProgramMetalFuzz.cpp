// libFuzzer target: a Metal program blob from shader data becomes a program (header, entry name
// and source read from the bytes, the source compiled by the stand-in). Built with TRELM_FUZZ;
// run by tools/fuzz.
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLFramework.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        MetalGlobals& globals = GetMetalGlobals();
        globals.device = MTLRef<MTLDevice>::Adopt(MTLCreateSystemDefaultDevice());
        for (int i = 0; i < kMetalClassCount; ++i)
            globals.classes[i] = MTLFrameworkBundle::metalBundle()->classNamed(kMetalClassNames[i]);
        return true;
    }();
    (void)ready;
    const int type = size > 0 && (data[0] & 1) != 0 ? 24 : 23;
    GpuProgramMetal* program = GpuProgramMetal::CreateFromBlob(type, data, size, "Fuzz");
    if (program->IsSupported() && program->GetKind() != 0)
        program->GetFunction(0x0123456701234560ull);
    TRELM_DELETE(program, kMemShader);
    return 0;
}
