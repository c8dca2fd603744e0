#include "Modules/TrelmConnect/TrelmConnectModule.h"

#include "Modules/TrelmConnect/TrelmConnectSettings.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

const ModuleDescriptor kTrelmConnectModule = {.name = "TrelmConnect", .linkedRank = 10, .registerTypes = &RegisterTrelmConnectTypes};

void RegisterTrelmConnectTypes()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<TrelmConnectSettings>("TrelmConnectSettings", "", "TrelmConnect", 310));
}
