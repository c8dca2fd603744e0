#pragma once
// One accepted plug-in manifest ("TrelmSubsystemsManifest.json" in a folder of the data folder's
// "TrelmSubsystems"), and the scan that reads them. The subsystem manager owns the records; the
// scan hands it each record and the descriptors its kinds accept. Main thread.

#include "Modules/XR/XRLibrary.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <map>
#include <string_view>

// A manifest "properties" member by its JSON type: 0 string, 1 integer (signed 32-bit), 2 number,
// 3 bool. Null, objects, arrays and integers outside 32 bits are empty strings.
struct XRPluginProperty
{
    enum Type : int32_t
    {
        kString = 0,
        kInteger = 1,
        kNumber = 2,
        kBool = 3,
    };

    Type type = kString;
    core::string text{kMemVR};
    union
    {
        int32_t integer;
        double number;
        bool boolean;
    } value = {0};
};

struct XRPluginManifest
{
    struct NameLess
    {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return a < b; }
    };
    typedef std::map<core::string, XRPluginProperty, NameLess, stl_allocator<std::pair<const core::string, XRPluginProperty>, kMemVRId>> Properties;

    core::string name{kMemVR};          // never empty in an accepted record
    core::string version{kMemVR};
    core::string libraryName{kMemVR};   // may be empty
    core::string manifestPath{kMemVR};
    bool supportsManagedProviders = false;
    Properties properties;
    XRLibrary library;

    // The top level of a manifest's text: name, version, libraryName, supportsManagedProviders
    // and properties. Text that does not parse, or whose root is no object, leaves the defaults.
    void ParseTopLevel(const char* text);
};

class XRSubsystemManager;
// The manifest file name and the folder of the data folder the scan lists.
extern const char kXRManifestFileName[];
extern const char kXRSubsystemsFolderName[];
// Reads every manifest under dataFolder/"TrelmSubsystems" in ascending path order into the
// manager (its kinds parse their arrays). Missing folders, unreadable files and records without
// a name are skipped silently.
void ScanXRManifests(XRSubsystemManager& manager, const char* dataFolder);
