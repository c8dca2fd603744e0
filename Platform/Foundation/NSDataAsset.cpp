#include "Platform/Foundation/NSDataAsset.h"

#include "Platform/Foundation/FoundationPaths.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    std::mutex s_AssetLock;
    std::map<std::string, std::vector<uint8_t>> s_Assets;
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

    bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes)
    {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd == -1)
            return false;
        struct stat status;
        bool ok = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
        if (ok)
        {
            bytes.resize(size_t(status.st_size));
            size_t total = 0;
            while (ok && total < bytes.size())
            {
                const ssize_t count = read(fd, bytes.data() + total, bytes.size() - total);
                if (count > 0)
                    total += size_t(count);
                else if (count == 0 || errno != EINTR)
                    ok = false;
            }
        }
        close(fd);
        return ok;
    }
}

NSDataAsset* NSDataAsset::InitWithName(const char* name)
{
    const std::string key(name);
    if (!IsValidName(key))
        return nullptr;
    std::vector<uint8_t> bytes;
    {
        std::lock_guard<std::mutex> lock(s_AssetLock);
        const auto found = s_Assets.find(key);
        if (found != s_Assets.end())
            return new NSDataAsset(found->second);
    }
    const std::string folder = [] { std::lock_guard<std::mutex> lock(s_AssetLock); return Folder(); }();
    if (folder.empty() || !ReadFile(folder + "/" + key, bytes))
        return nullptr;
    return new NSDataAsset(std::move(bytes));
}

const uint8_t* NSDataAsset::Data() const
{
    static const uint8_t kEmpty = 0;
    return m_Bytes.empty() ? &kEmpty : m_Bytes.data();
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
    const uint8_t* begin = static_cast<const uint8_t*>(bytes);
    std::lock_guard<std::mutex> lock(s_AssetLock);
    s_Assets[name] = std::vector<uint8_t>(begin, begin + length);
}

void DataAssetCatalog::Reset()
{
    std::lock_guard<std::mutex> lock(s_AssetLock);
    s_Assets.clear();
    s_Folder.clear();
}
