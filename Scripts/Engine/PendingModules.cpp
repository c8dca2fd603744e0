#include "Scripts/Engine/EngineScriptImages.h"

#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/PendingMetadata.h"

#include <initializer_list>

// The modules whose script API is not built yet: the classes and methods their scripting-class
// tables name, registered by name so the tables build at start-up without a message. A pending
// method raises NotImplementedException with its name; the engine's callers skip it. Each
// module's lines are replaced by its real registration when its script API lands.
namespace
{
Tarnix::Class* Pending(Tarnix::Image* image, const char* nameSpace, const char* name, std::initializer_list<const char*> methods = {})
{
    Tarnix::Class* klass = Tarnix::RegisterPendingClass(image, nameSpace, name, Tarnix::Object::StaticClass());
    for (const char* method : methods)
        Tarnix::RegisterPendingMethod(klass, method);
    return klass;
}
} // namespace

// Into the audio module's image, after its own classes: the playable output the script API lacks.
void RegisterPendingAudioModuleEntries(Tarnix::Image* audio)
{
    Pending(audio, "TrelmEngine.Audio", "AudioPlayableOutput");
}
