#include "Scripts/Engine/EngineScriptImages.h"

#include "Platform/Tarnix/Image.h"
#include "Scripts/Engine/Core/CoreModuleRegistration.h"

void RegisterEngineScriptImages()
{
    Tarnix::Image::Create("TrelmEngine.dll");
    TrelmEngine::RegisterCoreModule(Tarnix::Image::Create("TrelmEngine.CoreModule.dll"));
}
