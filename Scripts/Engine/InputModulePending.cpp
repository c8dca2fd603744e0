#include "Scripts/Engine/EngineScriptImages.h"

#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/PendingMetadata.h"

// The input module's script side is the input package's, not built here: the four methods the
// engine calls each frame are placeholders, which the engine skips (so no update runs).
void RegisterPendingInputModule(Tarnix::Image* input)
{
    Tarnix::Class* nativeInputSystem =
        Tarnix::RegisterPendingClass(input, "TrelmEngineInternal.Input", "NativeInputSystem", Tarnix::Object::StaticClass());
    for (const char* method : { "ShouldRunUpdate", "NotifyDeviceDiscovered", "NotifyBeforeUpdate", "NotifyUpdate" })
        Tarnix::RegisterPendingMethod(nativeInputSystem, method);
}
