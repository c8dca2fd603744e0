#pragma once
// Image: one compiled-in assembly, found by its file name ("mscorlib.dll",
// "TrelmEngine.CoreModule.dll", the game's GameImage.h names). Images and their classes are listed in
// registration order, which start-up keeps explicit and deterministic.
#include "Platform/Tarnix/MetaAllocator.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Tarnix
{
class Class;

class Image
{
public:
    const char* GetFileName() const { return m_FileName; }
    // File name without the extension ("mscorlib").
    const char* GetAssemblyName() const { return m_AssemblyName; }

    // Class by namespace and name; nested classes as "Outer/Inner" (namespace of the outermost).
    Class* FindClass(const char* nameSpace, const char* name) const;
    // Classes defined by the image (no array classes or generic instances).
    int32_t GetClassCount() const { return static_cast<int32_t>(m_Classes.size()); }
    Class* GetClass(int32_t index) const { return m_Classes[index]; }

    // Adds an image; an image of that file name must not exist yet. Main thread, at start-up.
    static Image* Create(const char* fileName);
    // Image by file name, or by assembly name without ".dll"; null when absent.
    static Image* Find(const char* name);
    static int32_t GetImageCount();
    static Image* GetImage(int32_t index);
    static Image* GetCorlib();

private:
    friend class ClassFactory;
    Image() = default;
    void AddClass(Class* klass);

    const char* m_FileName = "";
    const char* m_AssemblyName = "";
    std::vector<Class*, MetaAllocator<Class*>> m_Classes;
    // Top-level classes by hash of (namespace, name); nested ones are reached through their outer.
    std::unordered_multimap<uint64_t, Class*, std::hash<uint64_t>, std::equal_to<uint64_t>,
                            MetaAllocator<std::pair<const uint64_t, Class*>>> m_ByName;
};

// Class by (assembly file name, namespace, name); null when the image or class is absent.
Class* FindClassInAssembly(const char* fileName, const char* nameSpace, const char* name);
} // namespace Tarnix
