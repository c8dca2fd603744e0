/*
 * Registers the module's script classes on one image by calling five functions in turn: the URL
 * coder, forms and URL utilities, then the handlers and the request itself.
 */
#include "Scripts/Engine/WebRequest/WebRequestModuleRegistration.h"

#include "Scripts/Engine/WebRequest/TrelmWebRequest.h"
#include "Scripts/Engine/WebRequest/WebForm.h"
#include "Scripts/Engine/WebRequest/WebRequestHandlers.h"
#include "Scripts/Engine/WebRequest/WebRequestUtils.h"
#include "Scripts/Engine/WebRequest/WebTranscoder.h"

namespace TrelmEngine
{
void RegisterTrelmWebRequestModule(Tarnix::Image* module)
{
    RegisterWebTranscoder(module);
    RegisterWebForm(module);
    RegisterWebRequestUtils(module);
    Networking::RegisterWebRequestHandlers(module);
    Networking::RegisterTrelmWebRequest(module);
}
} // namespace TrelmEngine
