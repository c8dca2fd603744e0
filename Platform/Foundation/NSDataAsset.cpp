#include "Platform/Foundation/NSDataAsset.h"

#include "Platform/Foundation/BoundedFileRead.h"
#include "Platform/Foundation/FoundationPaths.h"

#include <map>
#include <mutex>
#include <string>

namespace
{
    std::mutex s_AssetLock;
    std::map<std::string, std::string> s_Assets;
    // Assets are held whole in memory: a file past this is refused rather than read.
    constexpr size_t kMaxAssetBytes = size_t(1) << 30;
    std::string s_Folder;

    // A catalog name never reaches outside the catalog.
    bool IsValidName(const std::string& name)
    {
        if (name.empty() || name[0] == '/')
            return false;
        size_t start = 0;
        while (start <= name.size())
        {
            size_t end = name.find('/', start);
            if (end == std::string::npos)
                end = name.size();
            const std::string component = name.substr(start, end - start);
            if (component.empty() || component == "." || component == "..")
                return false;
            start = end + 1;
        }
        return true;
    }

    std::string Folder()
    {
        if (!s_Folder.empty())
            return s_Folder;
        const char* bundle = TrelmBundlePath();
        return bundle != nullptr ? std::string(bundle) + "/DataAssets" : std::string();
    }
}

NSDataAsset* NSDataAsset::InitWithName(const char* name)
{
    const std::string key(name);
    if (!IsValidName(key))
        return nullptr;
    std::string bytes;
    {
        std::lock_guard<std::mutex> lock(s_AssetLock);
        const auto found = s_Assets.find(key);
        if (found != s_Assets.end())
            return new NSDataAsset(found->second);
    }
    const std::string folder = [] { std::lock_guard<std::mutex> lock(s_AssetLock); return Folder(); }();
    if (folder.empty() ||
        ReadFileWithinBound((folder + "/" + key).c_str(), kMaxAssetBytes, bytes, BoundedReadSource::kRegularFile).status != BoundedReadStatus::kRead)
        return nullptr;
    return new NSDataAsset(std::move(bytes));
}

const uint8_t* NSDataAsset::Data() const
{
    static const uint8_t kEmpty = 0;
    return m_Bytes.empty() ? &kEmpty : reinterpret_cast<const uint8_t*>(m_Bytes.data());
}

void NSDataAsset::Retain()
{
    m_References.fetch_add(1, std::memory_order_relaxed);
}

void NSDataAsset::Release()
{
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void DataAssetCatalog::SetFolder(const char* folder)
{
    std::lock_guard<std::mutex> lock(s_AssetLock);
    s_Folder = folder != nullptr ? folder : "";
}

void DataAssetCatalog::Add(const char* name, const void* bytes, size_t length)
{
    std::lock_guard<std::mutex> lock(s_AssetLock);
    s_Assets[name] = std::string(static_cast<const char*>(bytes), length);
}

void DataAssetCatalog::Reset()
{
    std::lock_guard<std::mutex> lock(s_AssetLock);
    s_Assets.clear();
    s_Folder.clear();
}
