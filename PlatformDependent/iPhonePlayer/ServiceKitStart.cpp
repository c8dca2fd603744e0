#include "PlatformDependent/iPhonePlayer/ServiceKitStart.h"

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/GameKit/GameKitCompletions.h"
#include "Platform/GameKit/GameKitProfile.h"
#include "Platform/ServiceKit/ServiceAnswers.h"
#include "Platform/ServiceKit/ServiceClientsProfile.h"
#include "Platform/ServiceKit/ServicePump.h"
#include "Platform/ServiceKit/ServiceRecorder.h"
#include "Runtime/Core/BootConfig/BootConfigParameter.h"

namespace
{
BootConfigParameter<const char*> s_ServiceLog("service-log", "");
BootConfigParameter<const char*> s_ServiceAnswers("service-answers", "");

void DrainOnTheMainRunLoop()
{
    NSRunLoop::mainRunLoop().dispatchMainAsync([] { ServiceKit::DrainServiceAnswers(); });
}
} // namespace

bool TrelmStartServiceKit(std::string& error)
{
    const char* log = s_ServiceLog.Get();
    if (log != nullptr && log[0] != '\0' && !ServiceKit::StartServiceLog(log, error))
        return false;
    const char* answers = s_ServiceAnswers.Get();
    if (answers != nullptr && answers[0] != '\0' && (!ServiceKit::LoadServiceAnswers(answers, error) || !LoadGameKitProfileFromAnswers(error) ||
                                                  !ServiceKit::LoadServiceClientsFromAnswers(error)))
    {
        error = "service-answers " + error;
        ServiceKit::StopServiceLog();
        return false;
    }
    ServiceKit::SetServiceAnswerWaker(&DrainOnTheMainRunLoop);
    return true;
}

void TrelmStopServiceKit()
{
    // The completion thread ends before what it answers into goes.
    StopGameKitCompletions();
    ServiceKit::SetServiceAnswerWaker(nullptr);
    ServiceKit::DropServiceAnswers();
    ServiceKit::StopServiceLog();
}
