/*
 * Stands in for a plug-in towards the XR input code: four C-style callbacks receive a TestProvider
 * through their userData pointer, log the call there and pass it on to whatever function the test
 * has stored. SetUp writes the manifest, has the subsystem manager load it and registers one
 * lifecycle provider per descriptor, and Create then makes a subsystem and hands it the callbacks.
 * Connect only stores a description and reports the device; the description runs later, when the
 * registry update asks for it through Fill. Tests therefore go Create, Connect, Update, and look
 * at results after the Update.
 */
#include "Modules/XR/Subsystems/Input/XRInputTestFixture.h"

#include "Modules/XR/Subsystems/Input/XRInputDeviceRegistry.h"
#include "Modules/XR/Subsystems/Input/XRInputSubsystem.h"
#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Modules/XR/XRLibrary.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Modules/XR/XRTestTypes.h"
#include "Runtime/PluginInterface/PluginInterface.h"

#include <gtest/gtest.h>

namespace XRInputTest
{
namespace
{
    // Accepts whatever library name it is given and leaves the handle alone, so the manifest can
    // name a library that does not exist on disk.
    bool AcceptingLoader(const char*, void**) { return true; }

    TestProvider& Of(void* userData) { return *static_cast<TestProvider*>(userData); }

    int32_t Tick(XRSubsystemHandle, void* userData)
    {
        Of(userData).calls.push_back("tick");
        if (Of(userData).tick)
            Of(userData).tick();
        return 0;
    }
    int32_t Fill(XRSubsystemHandle, void* userData, uint32_t id, TrelmXRInputDeviceDefinition* definition)
    {
        TestProvider& provider = Of(userData);
        provider.calls.push_back("fill " + std::to_string(id));
        const auto found = provider.describe.find(id);
        // An id without a description fails the request, but the call has already been logged.
        if (found == provider.describe.end())
            return 1;
        const auto describe = found->second; // the call may change the table
        describe(definition);
        return 0;
    }
    int32_t UpdateState(XRSubsystemHandle, void* userData, uint32_t id, uint32_t kind, XRInputDeviceState* state)
    {
        TestProvider& provider = Of(userData);
        provider.calls.push_back("update " + std::to_string(id) + " " + std::to_string(kind));
        const auto found = provider.update.find(id);
        if (found != provider.update.end())
        {
            // Copied as in Fill: the function may replace or erase its own entry in the table
            // while it runs.
            const auto update = found->second;
            update(state, kind);
        }
        // A device without an update function still succeeds; its state is simply not written.
        return 0;
    }
    int32_t Command(XRSubsystemHandle, void* userData, uint32_t command, uint64_t deviceId, void* data, uint32_t size)
    {
        TestProvider& provider = Of(userData);
        // The cast keeps the low 32 bits, which are the id the provider chose: device (1 << 32) |
        // 3 is logged as "command 3".
        provider.calls.push_back("command " + std::to_string(uint32_t(deviceId)));
        return provider.command ? provider.command(command, deviceId, data, size) : 1;
    }
}

void RecordingListener::Note(const std::string& what)
{
    heard.push_back(what);
    // rfind from position 0 can match only at the start, so this is a prefix test: "connect"
    // matches "connect Visor" but not "disconnect Visor". An empty actionOn matches the first
    // record of any sort.
    if (action && what.rfind(actionOn, 0) == 0)
    {
        // Moved out and cleared before the run, so that a record made from inside the action does
        // not start it again, and so that the action may install a successor.
        std::function<void()> run = std::move(action);
        action = nullptr;
        run();
    }
}

void RecordingListener::OnDeviceConnected(TrelmXRInputDeviceDefinition* definition)
{
    Note("connect " + std::string(definition->deviceName.c_str()));
}

void RecordingListener::OnDeviceDisconnected(TrelmXRInputDeviceDefinition* definition)
{
    Note("disconnect " + std::string(definition->deviceName.c_str()));
}

const XRInputInterface& Interface()
{
    // Looked up afresh on each call rather than kept, and dereferenced at once, so the interface
    // must be registered by then: call it after SetUp.
    return *static_cast<const XRInputInterface*>(GetPluginInterfaceRegistry()->LookUpInterfaceByHalves(kXRInputInterfaceGUID.high, kXRInputInterfaceGUID.low));
}

const XRInputLegacyInterface& LegacyInterface()
{
    return *static_cast<const XRInputLegacyInterface*>(
        GetPluginInterfaceRegistry()->LookUpInterfaceByHalves(kXRInputLegacyInterfaceGUID.high, kXRInputLegacyInterfaceGUID.low));
}

void InputFixture::SetUp()
{
    FileSystemTest::SetUp();
    XRTest::Script() = XRTest::ProviderScript();
    XRLibrary::SetLoader(&AcceptingLoader);
    RegisterXRInputKind();
    std::string inputs;
    // With the default count of 3 this gives in0, in1 and in2, and only in2 carries
    // disablesLegacyInput. The count is read here and again below, so a derived fixture that
    // changes it must do so before calling this SetUp.
    for (size_t i = 0; i < m_DescriptorCount; ++i)
        inputs += std::string(i == 0 ? "" : ", ") + "{\"id\": \"in" + std::to_string(i) + "\"" + (i == 2 ? ", \"disablesLegacyInput\": true" : "") + "}";
    m_Scratch.MakeFolder("TrelmSubsystems");
    m_Scratch.MakeFolder("TrelmSubsystems/input");
    m_Scratch.Write("TrelmSubsystems/input/TrelmSubsystemsManifest.json", "{\"name\": \"Input\", \"libraryName\": \"Input\", \"inputs\": [" + inputs + "]}");
    XRSubsystemManager& manager = XRSubsystemManager::Get();
    manager.SetDataFolder(m_Scratch.Path().c_str());
    // The manifest has to be written and the data folder set before this call, which loads the
    // descriptors from there.
    manager.PublishInterfacesAndReload();
    for (size_t i = 0; i < m_DescriptorCount; ++i)
    {
        const XRLifecycleProvider lifecycle = XRTest::MakeProvider();
        // The library name and the ids must match the manifest text above, or the provider belongs
        // to no descriptor.
        ASSERT_EQ(0, XRRegisterLifecycleProvider("Input", ("in" + std::to_string(i)).c_str(), &lifecycle));
    }
}

void InputFixture::TearDown()
{
    // The manager goes first, while the device registry, the loader and the scratch folder still
    // exist.
    XRSubsystemManager::Destroy();
    XRInputDeviceRegistry::Destroy();
    XRLibrary::SetLoader(nullptr);
    FileSystemTest::TearDown();
}

XRInputSubsystem* InputFixture::Create(size_t index)
{
    XRSubsystemManager& manager = XRSubsystemManager::Get();
    XRSubsystem* subsystem = manager.CreateSubsystem(manager.GetDescriptors()[index]);
    XRInputSubsystem* input = dynamic_cast<XRInputSubsystem*>(subsystem);
    if (input == nullptr)
        return nullptr;
    // The userData is the fixture's single m_Provider, so subsystems made by one test share its
    // tables and its call log: device 1 of in0 and device 1 of in1 run the same describe function.
    const XRInputProvider provider = {&m_Provider, &Tick, &Fill, &UpdateState, &Command};
    EXPECT_EQ(0, Interface().RegisterInputProvider(input->GetHandle(), &provider));
    return input;
}

void InputFixture::Destroy(XRInputSubsystem* subsystem)
{
    XRSubsystemManager::Get().DestroySubsystem(subsystem);
}

void InputFixture::Update(uint32_t kind)
{
    XRInputDeviceRegistry::Get().Update(kind);
}

void InputFixture::Connect(XRInputSubsystem* subsystem, uint32_t id, const std::string& name, int32_t role,
                           std::vector<std::pair<int32_t, std::string>> features)
{
    // Captured by value because the function runs during a later Update, when the arguments of
    // Connect are gone.
    m_Provider.describe[id] = [name, role, features](TrelmXRInputDeviceDefinition* definition) {
        const XRInputInterface& api = Interface();
        api.SetName(definition, name.c_str());
        if (role != 0)
            api.SetRole(definition, role);
        // Features get their indices in list order, and tests write state by those indices. The
        // usage string doubles as the feature name.
        for (const auto& [type, usage] : features)
            api.AddFeatureWithUsage(definition, usage.c_str(), type, usage.c_str());
    };
    EXPECT_EQ(0, Interface().DeviceConnected(subsystem->GetHandle(), id));
}
}
