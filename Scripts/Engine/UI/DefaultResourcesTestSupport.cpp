/*
 * Builds the default resources into a scratch file and points the built-in resource table at it.
 * Open creates the file services before the manager and table that read through them, and Close
 * takes them down in the opposite order.
 */
#include "Scripts/Engine/UI/DefaultResourcesTestSupport.h"

#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Scripts/Engine/TextRendering/Font.h"
#include "Tools/DataBuilder/DefaultResourcesWriter.h"

#include <string>

namespace CanvasUITest
{
bool DefaultResourcesScope::Open()
{
    CreateFileSystem();
    CreateAsyncReadManager();
    SetPersistentManager(&m_Manager);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    // The services above already exist when this fails.
    if (!BuildDefaultResources(m_Scratch.Path().c_str(), bytes))
        return false;
    m_Scratch.Write(kDefaultResourcesFileName, std::string(bytes.begin(), bytes.end()));
    m_Manager.SetPathRemap("library/trelm default resources", (m_Scratch / kDefaultResourcesFileName).c_str());
    // Objects loaded earlier are dropped before the table is filled again.
    GetBuiltinResourceManager().DestroyAllLoaded();
    GetBuiltinResourceManager().RegisterBuiltinResources();
    return true;
}

void DefaultResourcesScope::Close()
{
    TrelmEngine::Font::s_FontTextureRebuilt = nullptr;
    GetBuiltinResourceManager().Close();
    SetPersistentManager(nullptr);
    DestroyAsyncReadManager();
    ReleaseFileSystem();
}
} // namespace CanvasUITest
