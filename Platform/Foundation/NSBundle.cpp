#include "Platform/Foundation/NSBundle.h"

#include "Platform/Foundation/BoundedFileRead.h"
#include "Platform/Foundation/FoundationPaths.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/PropertyList.h"

#include <cstdlib>
#include <cstring>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr size_t kMaxInfoBytes = size_t(4) << 20;
}

NSBundle& NSBundle::mainBundle()
{
    static NSBundle bundle;
    return bundle;
}

void NSBundle::ReadInfo()
{
    if (m_InfoRead)
        return;
    m_InfoRead = true;
    const char* folder = Folder();
    std::string bytes;
    if (folder != nullptr &&
        ReadFileWithinBound((std::string(folder) + "/Info.plist").c_str(), kMaxInfoBytes, bytes, BoundedReadSource::kRegularFile).status ==
            BoundedReadStatus::kRead)
    {
        m_Info = NSPropertyListSerialization::propertyListWithData(bytes.data(), bytes.size());
        if (dynamic_cast<NSDictionary*>(m_Info) == nullptr)
            NSReleaseAndClear(m_Info);
    }
}

const NSDictionary* NSBundle::infoDictionary()
{
    ReadInfo();
    return static_cast<const NSDictionary*>(m_Info);
}

NSObject* NSBundle::objectForInfoDictionaryKey(const char* key)
{
    const NSDictionary* info = infoDictionary();
    return info != nullptr && key != nullptr ? info->objectForKey(key) : nullptr;
}

std::string NSBundle::bundleIdentifier()
{
    const NSString* text = dynamic_cast<const NSString*>(objectForInfoDictionaryKey("CFBundleIdentifier"));
    return text != nullptr ? std::string(text->UTF8String()) : std::string();
}

std::string NSBundle::executablePath() const
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path));
    return length > 0 && size_t(length) < sizeof(path) ? std::string(path, size_t(length)) : std::string();
}

std::unique_ptr<NSBundle> NSBundle::bundleWithURL(const NSURL* url)
{
    const std::string path = url != nullptr ? url->path() : std::string();
    struct stat status;
    if (path.empty() || stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return nullptr;
    return std::unique_ptr<NSBundle>(new NSBundle(path));
}

const char* NSBundle::Folder() const
{
    return m_Folder.empty() ? TrelmBundlePath() : m_Folder.c_str();
}

std::string NSBundle::pathForResource(const char* name, const char* type) const
{
    return ResourcePath(name, type, false);
}

NSURL* NSBundle::URLForResource(const char* name, const char* extension) const
{
    const std::string path = ResourcePath(name, extension, true);
    return path.empty() ? nullptr : NSURL::fileURLWithPath(path);
}

std::string NSBundle::ResourcePath(const char* name, const char* type, bool folderAllowed) const
{
    if (name == nullptr || type == nullptr || name[0] == '\0' || std::strchr(name, '/') != nullptr || std::strstr(name, "..") != nullptr ||
        std::strchr(type, '/') != nullptr || std::strcmp(type, "storyboardc") == 0 || std::strcmp(type, "nib") == 0)
        return std::string();
    const char* folder = Folder();
    if (folder == nullptr)
        return std::string();
    std::string path = std::string(folder) + "/" + name + (type[0] != '\0' ? std::string(".") + type : std::string());
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !(S_ISREG(status.st_mode) || (folderAllowed && S_ISDIR(status.st_mode))))
        return std::string();
    return path;
}

void NSBundle::Reset()
{
    NSBundle& bundle = mainBundle();
    NSReleaseAndClear(bundle.m_Info);
    bundle.m_InfoRead = false;
}

bool NSBundleInfoBool(const char* key, bool fallback)
{
    const NSNumber* number = dynamic_cast<const NSNumber*>(NSBundle::mainBundle().objectForInfoDictionaryKey(key));
    return number != nullptr ? number->boolValue() : fallback;
}

const char* NSBundleInfoString(const char* key)
{
    const NSString* text = dynamic_cast<const NSString*>(NSBundle::mainBundle().objectForInfoDictionaryKey(key));
    return text != nullptr ? text->UTF8String() : nullptr;
}

int NSBundleInfoInt(const char* key, int fallback)
{
    const NSObject* value = NSBundle::mainBundle().objectForInfoDictionaryKey(key);
    if (const NSNumber* number = dynamic_cast<const NSNumber*>(value))
        return static_cast<int>(number->longLongValue());
    if (const NSString* text = dynamic_cast<const NSString*>(value))
        return static_cast<int>(std::strtol(text->UTF8String(), nullptr, 10));
    return fallback;
}
