#include "Scripts/Kits/Pennaro/ui/ControlTestSupport.h"

#include "Runtime/GameCode/DelayedCallManager.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"

namespace PennaroTest
{
std::string ObjectName(TE::Object* object)
{
    return Alive(object) ? Pennaro::Utf8(object->GetName()) : "none";
}

Pennaro::pnroUIItem* ControlFixture::SleepingItem(const char* name)
{
    TE::GameObject* object = NewWrapped(name);
    object->SetActive(false);
    auto* item = object->AddComponent<Pennaro::pnroUIItem>();
    for (Tarnix::String** message : {&item->pressStartedMessage, &item->pressEndedMessage, &item->tappedMessage, &item->touchEndedMessage})
        Tarnix::Collector::StoreReference(message, Pennaro::Text(""));
    return item;
}

ControlReceiver* ControlFixture::Receiver(const char* name)
{
    return NewWrapped(name)->AddComponent<ControlReceiver>();
}

void ControlFixture::Step(double seconds)
{
    Frame(seconds);
    delayedCalls->Update(kRunDynamicFrameRate);
}
} // namespace PennaroTest
