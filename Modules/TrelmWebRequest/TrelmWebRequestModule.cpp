#include "Modules/TrelmWebRequest/TrelmWebRequestModule.h"

#include "Modules/TrelmWebRequest/Public/TrelmWebRequest.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequestManager.h"
#include "Modules/TrelmWebRequest/WebRequestScriptRedirect.h"

const ModuleDescriptor kTrelmWebRequestModule = {.name = "TrelmWebRequest",
                                                 .linkedRank = 15,
                                                 .load = &RegisterTrelmWebRequestModule,
                                                 .unload = &CleanupTrelmWebRequestModule};

void RegisterTrelmWebRequestModule()
{
    GetTrelmWebRequestManager().Initialize();
    TrelmWebRequest::SetRedirectResolver(&ResolveRedirectThroughScripts);
}

void CleanupTrelmWebRequestModule()
{
    GetTrelmWebRequestManager().Shutdown();
    TrelmWebRequest::SetRedirectResolver(nullptr);
}
