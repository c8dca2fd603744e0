#pragma once
// The GI data files: one small file per kit object of a system or probe set, under the data
// folder at "<first two hex digits>/<32 hex digits>.<kind>[.<solver>]". Loaders open, read and
// close one file; a missing or unreadable file is logged and leaves null. Any thread (loads
// may run during a scene load), each call with its own objects.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/SortedHashArray.h"

#include <cstdint>

class FileAccessor;
class GIDataRepository;
struct ChartMask;
struct ProbeSetPositions;
struct RadiosityData;
namespace Geo { class GeoRGBXTexture; }
namespace Enlighten
{
    struct InputWorkspace;
    struct RadSystemCore;
    struct RadProbeSetCore;
    struct ClusterAlbedoWorkspaceMaterialData;
}

enum HashFileFlags : uint32_t
{
    kHashFileSilent = 1   // no log when the file is missing or unreadable
};

// -1 is "neo"; unknown solvers "nil".
const char* GetHashFileSolverName(int solver);
core::string BuildHashFileRelativePath(const Hash128& hash, const char* extension);
// Opens dataFolder/relativePath for reading (made absolute when the folder is not).
bool OpenHashFile(FileAccessor& file, const core::string& dataFolder, const core::string& relativePath, uint32_t flags);

// Each stores the object read, or null; true on success, and with the silent flag on failure.
bool LoadHashFile(Enlighten::InputWorkspace** out, const core::string& dataFolder, const Hash128& hash, int solver, uint32_t flags);
bool LoadHashFile(void** visibilityData, const core::string& dataFolder, const Hash128& hash, uint32_t flags);
bool LoadHashFile(Enlighten::RadSystemCore** out, const core::string& dataFolder, const Hash128& hash, int solver, uint32_t flags);
bool LoadHashFile(Geo::GeoRGBXTexture** out, const core::string& dataFolder, const Hash128& hash, uint32_t flags);
bool LoadHashFile(ChartMask** out, const core::string& dataFolder, const Hash128& hash, uint32_t flags);
bool LoadHashFile(Enlighten::ClusterAlbedoWorkspaceMaterialData** out, const core::string& dataFolder, const Hash128& hash, uint32_t flags);
bool LoadHashFile(Enlighten::RadProbeSetCore** out, const core::string& dataFolder, const Hash128& hash, int solver, uint32_t flags);
bool LoadHashFile(ProbeSetPositions** out, const core::string& dataFolder, const Hash128& hash, uint32_t flags);

// The six files of a system, each tried; true when all six loaded.
bool LoadRadiosityDataFiles(const core::string& dataFolder, const Hash128& systemHash, RadiosityData& data);
// Every system and probe set of a scene, in hash order, into the repository as the scene's
// pending data; one that does not load whole is dropped with what it had read.
void LoadSceneGIData(GIDataRepository& repository, int32_t sceneHandle, const core::string& dataFolder, SortedHashArray<>& systemHashes,
                     SortedHashArray<>& probeSetHashes);
