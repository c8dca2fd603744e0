/*
 * Turns a label identifier into printable text by indexing a constant table. The table is
 * positional, so inserting or dropping an entry shifts the name of each label after it. An entry
 * too many fails to compile, but one too few leaves a null pointer at the end, which would be
 * returned as a name.
 */
#include "Runtime/Allocator/MemoryLabelNames.h"

namespace
{
    // Indexed by identifier. 115..155 other than 116, 141 and 155 belong to tools and platforms
    // this player does not have; they keep the numbering only.
    const char* const kMemLabelNames[kMemLabelCount] = {
        "TempLabels", "TempAlloc", "TempOverflow", "TempJobAlloc", "TempJob1Frame", "TempJob2Frame",
        "TempJob4Frame", "TempBackgroundJobAlloc", "TempJobAsync", "RegularLabels", "Default", "Permanent",
        "Log", "NewDelete", "MallocFree", "Thread", "PVS", "Manager",
        "DynamicGeometry", "VertexData", "ImmediateGeometry", "Geometry", "BatchedGeometry", "Particles",
        "VFX", "Texture", "Shader", "Material", "TextureCache", "GfxDevice",
        "GfxThread", "Animation", "Audio", "AudioData", "AudioProcessing", "AudioTemp",
        "FMODOther", "FMODStreamFile", "FMODStreamDecode", "FMODSample", "Font", "Physics",
        "Physics2D", "Serialization", "Input", "IO", "IO2", "ThreadStack",
        "JobScheduler", "TextAsset", "GarbageCollector", "GLib", "GLibImage", "Mono",
        "MonoCode", "ScriptingNativeRuntime", "BaseObject", "Resource", "Renderer", "Transform",
        "File", "Network", "WebCam", "Profiler", "MemoryProfiler", "MemoryProfilerString",
        "Culling", "Skinning", "Terrain", "TerrainPhysics", "Wind", "Shadow",
        "STL", "String", "StaticString", "DynamicArray", "HashMap", "Pair",
        "UTF16String", "Utility", "Curl", "PoolAlloc", "AI", "TypeTree",
        "ScriptManager", "Sprites", "SpriteAtlas", "GI", "TNET", "ClusterRenderer",
        "ClusterInput", "Director", "GPUMemory", "CloudService", "WebRequest", "VR",
        "AR", "SceneManager", "Video", "LazyScriptCache", "Tilemap", "Speech",
        "SceneLoad", "ManagedAttributeManager", "TextureStreaming", "iOSReplayKit", "NativeArray", "ScreenCapture",
        "Camera", "Secure", "Yoga", "Image", "CrashReporter", "SerializationCache",
        "APIUpdating", "Reserved115", "EditorGui", "Reserved117", "Reserved118", "Reserved119",
        "Reserved120", "Reserved121", "Reserved122", "Reserved123", "Reserved124", "Reserved125",
        "Reserved126", "Reserved127", "Reserved128", "Reserved129", "Reserved130", "Reserved131",
        "Reserved132", "Reserved133", "Reserved134", "Reserved135", "Reserved136", "Reserved137",
        "Reserved138", "Reserved139", "Reserved140", "Bootstrap", "Reserved142", "Reserved143",
        "Reserved144", "Reserved145", "Reserved146", "Reserved147", "Reserved148", "Reserved149",
        "Reserved150", "Reserved151", "Reserved152", "Reserved153", "Reserved154", "CachingManager",
    };
}

// The result points to a string literal, so it stays valid for the whole run and the caller must
// not free it. Nothing is allocated or locked here, which lets the out-of-memory report call it
// while memory is short.
const char* GetMemLabelName(MemLabelId label)
{
    // Both bounds guard the index: 1 gives "TempAlloc" and 155 "CachingManager", while -1 or 156
    // would read outside the table.
    if (label.identifier >= 0 && label.identifier < kMemLabelCount)
        return kMemLabelNames[label.identifier];
    // Custom labels share this one word, so a report's MemoryLabel field cannot tell them apart.
    return "Custom";
}
