/*
 * Loads precomputed GI data from files that are found by hash and passes complete sets to a
 * repository. A shared template builds the path, opens the file and runs a reader; the
 * LoadHashFile overloads supply the extension and the reader for one data type each. On top of
 * them, one function loads the six files of a system, and another walks a scene's systems and
 * probe sets. A set is handed over whole or destroyed, so the repository gets no partly loaded one
 * from here.
 */
#include "Runtime/GI/HashFile.h"

#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/GeoRGBXTexture.h"
#include "Runtime/GI/ChartMask.h"
#include "Runtime/GI/Enlighten/GIDataRepository.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/GI/Enlighten/TrelmGeoStream.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"

#include <cstdio>

#define TRELM_LOG_SOURCE "./Runtime/GI/HashFile"

namespace
{
    // GetHashFileSolverName turns -1 into entry 5, so the scene loaders look for files such as
    // "rsc.neo".
    constexpr int kLoaderSolver = -1;

    // The output is nulled first, so it is null after every failure. When kHashFileSilent is set,
    // a file that opens but yields no object still returns true with a null output, so callers
    // that pass the flag must test the pointer too. The solver argument is ignored unless
    // withSolver is true.
    template<typename T, typename Reader>
    bool LoadKind(T** out, const core::string& dataFolder, const Hash128& hash, const char* kind, bool withSolver, int solver, uint32_t flags, Reader read)
    {
        *out = nullptr;
        core::string extension(kind);
        if (withSolver)
        {
            extension += ".";
            extension += GetHashFileSolverName(solver);
        }
        const core::string relativePath = BuildHashFileRelativePath(hash, extension.c_str());
        FileAccessor file;
        // No message is needed here, since OpenHashFile has already logged the failure unless it
        // was told to be silent.
        if (!OpenHashFile(file, dataFolder, relativePath, flags))
            return false;
        {
            // The inner scope ends the stream before the result is examined, while the file object
            // it was built on still exists.
            TrelmGeoStream stream(file);
            *out = read(stream);
        }
        if (*out)
            return true;
        if (flags & kHashFileSilent)
            return true;
        TRELM_ERROR("Failed reading from: '%s'.\n", relativePath.c_str());
        return false;
    }
}

// Entry 1 is "sse" and 5 is "neo"; a number outside 0 to 5, apart from -1, gives "nil". The
// strings are static, so callers must not free them.
const char* GetHashFileSolverName(int solver)
{
    static const char* const kNames[] = {"ref", "sse", "nil", "nil", "nil", "neo"};
    if (solver == -1)
        solver = 5;
    return solver >= 0 && solver < 6 ? kNames[solver] : "nil";
}

core::string BuildHashFileRelativePath(const Hash128& hash, const char* extension)
{
    const core::string digits = hash.ToString();
    // The first two digits name a subfolder and are repeated in the file name: a hash starting
    // with 3f and the extension "vis" give "3f/3f....vis". The extension is passed without its
    // leading dot.
    core::string path(digits.c_str(), 2);
    path += "/";
    path += digits;
    path += ".";
    path += extension;
    return path;
}

bool OpenHashFile(FileAccessor& file, const core::string& dataFolder, const core::string& relativePath, uint32_t flags)
{
    core::string path = dataFolder;
    path += "/";
    path += relativePath;
    // Testing the folder is enough, because the joined path begins with it. The absolute form
    // replaces the joined one, so the error below shows the path that was really tried.
    if (!IsAbsoluteFilePath(dataFolder.c_str()))
        path = PathToAbsolutePath(path.c_str());
    if (file.Open(path.c_str(), kFileOpenRead))
        return true;
    if (!(flags & kHashFileSilent))
        TRELM_ERROR("Failed opening GI file at relative path: '%s'. Absolute path: '%s'.\n", relativePath.c_str(), path.c_str());
    return false;
}

bool LoadHashFile(Enlighten::InputWorkspace** out, const core::string& dataFolder, const Hash128& hash, int solver, uint32_t flags)
{
    return LoadKind(out, dataFolder, hash, "iws", true, solver, flags, [](Geo::IGeoStream& s) { return Enlighten::ReadInputWorkspace(s, Enlighten::kLoadAll); });
}

bool LoadHashFile(void** visibilityData, const core::string& dataFolder, const Hash128& hash, uint32_t flags)
{
    // Visibility data has no type of its own here, so the output is a plain void pointer. The 0
    // passed as solver is a filler, as this kind has no solver in its name.
    return LoadKind(visibilityData, dataFolder, hash, "vis", false, 0, flags, [](Geo::IGeoStream& s) { return Enlighten::ReadVisibilityData(s); });
}

bool LoadHashFile(Enlighten::RadSystemCore** out, const core::string& dataFolder, const Hash128& hash, int solver, uint32_t flags)
{
    return LoadKind(out, dataFolder, hash, "rsc", true, solver, flags, [](Geo::IGeoStream& s) { return Enlighten::ReadRadSystemCore(s, Enlighten::kRadSystemCoreLoadMask); });
}

bool LoadHashFile(Geo::GeoRGBXTexture** out, const core::string& dataFolder, const Hash128& hash, uint32_t flags)
{
    return LoadKind(out, dataFolder, hash, "rgb", false, 0, flags, [](Geo::IGeoStream& s) {
        Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
        // A texture whose read fails is released and turned into null, which LoadKind treats as a
        // failed read. Without the release the object would leak, since nobody else holds it.
        if (texture && !texture->Read(s))
        {
            texture->Release();
            texture = nullptr;
        }
        return texture;
    });
}

bool LoadHashFile(ChartMask** out, const core::string& dataFolder, const Hash128& hash, uint32_t flags)
{
    return LoadKind(out, dataFolder, hash, "ecm", false, 0, flags, [](Geo::IGeoStream& s) {
        // The mask starts out as 0 by 0 and is then filled from the stream. If that fails it is
        // destroyed, so a half-read mask never reaches the caller.
        ChartMask* mask = ChartMask::Create(0, 0);
        if (mask && !mask->Read(s))
        {
            ChartMask::Destroy(mask);
            mask = nullptr;
        }
        return mask;
    });
}

bool LoadHashFile(Enlighten::ClusterAlbedoWorkspaceMaterialData** out, const core::string& dataFolder, const Hash128& hash, uint32_t flags)
{
    return LoadKind(out, dataFolder, hash, "caw", false, 0, flags, [](Geo::IGeoStream& s) { return Enlighten::ReadClusterAlbedoWorkspaceMaterialData(s); });
}

bool LoadHashFile(Enlighten::RadProbeSetCore** out, const core::string& dataFolder, const Hash128& hash, int solver, uint32_t flags)
{
    return LoadKind(out, dataFolder, hash, "rpc", true, solver, flags, [](Geo::IGeoStream& s) { return Enlighten::ReadRadProbeSetCore(s, Enlighten::kLoadAll); });
}

bool LoadHashFile(ProbeSetPositions** out, const core::string& dataFolder, const Hash128& hash, uint32_t flags)
{
    return LoadKind(out, dataFolder, hash, "pos", false, 0, flags, [](Geo::IGeoStream& s) {
        ProbeSetPositions* positions = ProbeSetPositions::Create();
        // The null test comes first, so a failed creation skips both the read and the destruction
        // and is returned as null.
        if (positions && !positions->Read(s))
        {
            ProbeSetPositions::Destroy(positions);
            positions = nullptr;
        }
        return positions;
    });
}

bool LoadRadiosityDataFiles(const core::string& dataFolder, const Hash128& systemHash, RadiosityData& data)
{
    bool ok = LoadHashFile(&data.m_InputWorkspace, dataFolder, systemHash, kLoaderSolver, 0);
    // The load stands to the left of && so that it runs even after an earlier failure. All six
    // files are tried and each failure is logged in one pass; with ok on the left, the first one
    // would hide the rest. After false, data may hold some loaded blocks, which the caller has to
    // destroy.
    ok = LoadHashFile(&data.m_VisibilityData, dataFolder, systemHash, 0) && ok;
    ok = LoadHashFile(&data.m_SystemCore, dataFolder, systemHash, kLoaderSolver, 0) && ok;
    ok = LoadHashFile(&data.m_RGBXTexture, dataFolder, systemHash, 0) && ok;
    ok = LoadHashFile(&data.m_ChartMask, dataFolder, systemHash, 0) && ok;
    ok = LoadHashFile(&data.m_MaterialData, dataFolder, systemHash, 0) && ok;
    return ok;
}

void LoadSceneGIData(GIDataRepository& repository, int32_t sceneHandle, const core::string& dataFolder, SortedHashArray<>& systemHashes,
                     SortedHashArray<>& probeSetHashes)
{
    // Sorts the caller's array in place, so it stays sorted afterwards and the systems are added
    // in hash order.
    systemHashes.Sort();
    for (const Hash128& hash : systemHashes)
    {
        RadiosityData data;
        // Clearing comes before loading because a failed load ends in Destroy, which must not meet
        // leftover values.
        data.Clear();
        const bool loaded = LoadRadiosityDataFiles(dataFolder, hash, data);
        data.m_SystemHash = hash;
        // On success the blocks pass to the repository and must not be destroyed here. If one of
        // the six files fails, the whole system is dropped and the loop goes on with the next
        // hash.
        if (loaded)
            repository.AddPendingRadiosityData(sceneHandle, data);
        else
            data.Destroy();
    }
    probeSetHashes.Sort();
    for (const Hash128& hash : probeSetHashes)
    {
        ProbeSetData data;
        data.Clear();
        const bool core = LoadHashFile(&data.m_ProbeSetCore, dataFolder, hash, kLoaderSolver, 0);
        // Kept in its own variable so that the positions are tried, and their failure logged, even
        // when the core did not load.
        const bool positions = LoadHashFile(&data.m_Positions, dataFolder, hash, 0);
        data.m_ProbeSetHash = hash;
        // A probe set needs both parts. If just the core loaded, Destroy frees it and nothing is
        // added.
        if (core && positions)
            repository.AddPendingProbeSetData(sceneHandle, data);
        else
            data.Destroy();
    }
}
