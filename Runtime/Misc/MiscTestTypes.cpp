/*
 * Defines the test object classes and registers them with the type manager. A test can set a delay
 * for CountedDeletion, delete objects and read how many destructors got past their wait; the asset
 * classes are registered under the names that lookups expect.
 */
#include "Runtime/Misc/MiscTestTypes.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "TestSupport/Core/TestClassIDs.h"

#include <chrono>
#include <thread>

TRELM_IMPLEMENT_OBJECT_CLASS(CountedDeletion)
TRELM_IMPLEMENT_OBJECT_CLASS(TestShaderAsset)
TRELM_IMPLEMENT_OBJECT_CLASS(TestMaterialAsset)
TRELM_IMPLEMENT_OBJECT_CLASS(TestFontAsset)
TRELM_IMPLEMENT_OBJECT_CLASS(TestTextureAsset)
TRELM_IMPLEMENT_OBJECT_CLASS(TestTexture2DAsset)

std::atomic<int> CountedDeletion::s_Destroyed{0};
std::atomic<int> CountedDeletion::s_DestructorMicroseconds{0};

CountedDeletion::~CountedDeletion()
{
    // Zero skips the sleep; 500 holds the destroying thread for at least half a millisecond.
    if (const int delay = s_DestructorMicroseconds.load())
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
    // Counted after the sleep, so the total leaves out objects still waiting; the atomic add loses
    // no count when threads overlap.
    s_Destroyed.fetch_add(1);
}

void RegisterMiscTestTypes()
{
    TypeManager& types = GetTypeManager();
    types.RegisterType(MakeObjectTypeRegistration<CountedDeletion>("CountedDeletion", "", "Tests", TestClassIDs::kMisc + 1));
    // The engine's names and class IDs: the built-in resource table finds classes by name.
    types.RegisterType(MakeObjectTypeRegistration<TestShaderAsset>("Shader", "", "Tests", 48));
    types.RegisterType(MakeObjectTypeRegistration<TestMaterialAsset>("Material", "", "Tests", 21));
    types.RegisterType(MakeObjectTypeRegistration<TestFontAsset>("Font", "", "Tests", 128));
    types.RegisterType(MakeObjectTypeRegistration<TestTextureAsset>("Texture", "", "Tests", 27));
    types.RegisterType(MakeObjectTypeRegistration<TestTexture2DAsset>("Texture2D", "", "Tests", 28));
}
