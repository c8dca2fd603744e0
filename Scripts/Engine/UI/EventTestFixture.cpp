/*
 * Drives the event system from a test: SetUp puts a time manager in its slot, StartSystem builds
 * the objects that answer each frame, and TakeEvents hands back what the recorders logged.
 * StartSystem has to run before Frame or Hits, because both use pointers that it fills.
 */
#include "Scripts/Engine/UI/EventTestFixture.h"

#include "Platform/Tarnix/Collector.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

namespace CanvasUITest
{
void EventTestFixture::SetUp()
{
    ScriptKitFixture::SetUp();
    platform.clock = 10.0;
    platform.screenWidth = 240;
    platform.screenHeight = 160;
    time = CreateObjectFromCode<TimeManager>();
    SetManagerBySlot(ManagerContext::kTimeManager, time);
    time->Update();
    // The log is static and outlives a test, so entries of an earlier test would otherwise show up
    // here.
    EventLog().clear();
}

void EventTestFixture::TearDown()
{
    system = nullptr;
    module = nullptr;
    input = nullptr;
    raycaster = nullptr;
    ScriptKitFixture::TearDown();
    SetManagerBySlot(ManagerContext::kTimeManager, nullptr);
    ::Object::DestroyObject(time);
}

void EventTestFixture::StartSystem()
{
    TE::GameObject* object = NewWrapped("events");
    system = object->AddComponent<CanvasUI::EventSystem>();
    input = object->AddComponent<ScriptedInput>();
    input->mousePresent = true;
    module = object->AddComponent<CanvasUI::StandaloneInputModule>();
    module->SetInputSourceOverride(input);
    raycaster = NewWrapped("raycaster")->AddComponent<ListedRaycaster>();
    // Hits clears this list without a null check, so it has to exist from the start.
    Tarnix::Collector::StoreReference(&raycaster->targets, Tarnix::List<TE::GameObject*>::New());
}

void EventTestFixture::Frame(float seconds)
{
    *platform.clock += seconds;
    time->Update();
    system->Update();
    // Runs after the system has read the input, so a press set before Frame is seen in one frame.
    input->NextFrame();
}

void EventTestFixture::Hits(std::initializer_list<TE::GameObject*> objects)
{
    raycaster->targets->Clear();
    for (TE::GameObject* object : objects)
        raycaster->targets->Add(object);
}

std::vector<std::string> EventTestFixture::TakeEvents()
{
    std::vector<std::string> events = EventLog();
    EventLog().clear();
    return events;
}
} // namespace CanvasUITest
