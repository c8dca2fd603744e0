/*
 * Keeps the process-wide list of images and looks classes up in them by namespace and name. Create
 * appends to the list and remembers mscorlib.dll as the corlib; AddClass then fills an image's
 * class list and its hash index. FindClass uses the index for the outermost class and walks nested
 * classes from there.
 */
#include "Platform/Tarnix/Image.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Fnv1a/Fnv1a.h"

#include <cstring>

namespace Tarnix
{
namespace
{
// Never destroyed: class records refer to their images until the process has ended.
using ImageList = std::vector<Image*, MetaAllocator<Image*>>;
ImageList& Images()
{
    static ImageList* const s_Images = TARNIX_META_NEW(ImageList);
    return *s_Images;
}
Image* s_Corlib = nullptr;

uint64_t HashName(const char* nameSpace, const char* name, size_t nameLength)
{
    // Hashes the namespace, a "." and the name as one run. Different pairs can share a hash, so
    // FindClass compares the texts as well.
    const uint64_t hash = Fnv1a::Hash64(".", 1, Fnv1a::Hash64(nameSpace, std::strlen(nameSpace)));
    return Fnv1a::Hash64(name, nameLength, hash);
}

bool NameIs(const Class* klass, const char* name, size_t nameLength)
{
    // The name may be a piece of "Outer/Inner" with no terminator of its own. Checking the class
    // name's end keeps "Out" from matching "Outer".
    return std::strncmp(klass->GetName(), name, nameLength) == 0 && klass->GetName()[nameLength] == '\0';
}
} // namespace

Image* Image::Create(const char* fileName)
{
    for (Image* image : Images())
    {
        if (std::strcmp(image->m_FileName, fileName) == 0)
        {
            TARNIX_LOG_ERROR("Tarnix: image %s exists already", fileName);
            return nullptr;
        }
    }
    Image* image = TARNIX_META_NEW(Image);
    image->m_FileName = MetaCopyString(fileName);
    const char* slash = std::strrchr(fileName, '/');
    const char* dot = std::strrchr(fileName, '.');
    // A dot counts only after the last slash: "mscorlib.dll" is cut to 8 characters, while "a.b/c"
    // stays whole.
    size_t length = (dot && (!slash || dot > slash)) ? static_cast<size_t>(dot - fileName) : std::strlen(fileName);
    image->m_AssemblyName = MetaCopyString(fileName, length);
    Images().push_back(image);
    if (std::strcmp(fileName, "mscorlib.dll") == 0)
        s_Corlib = image;
    return image;
}

Image* Image::Find(const char* name)
{
    // File names are tried on all images first, so an exact file name wins over an earlier image's
    // assembly name.
    for (Image* image : Images())
        if (std::strcmp(image->m_FileName, name) == 0)
            return image;
    for (Image* image : Images())
        if (std::strcmp(image->m_AssemblyName, name) == 0)
            return image;
    return nullptr;
}

int32_t Image::GetImageCount()
{
    return static_cast<int32_t>(Images().size());
}

Image* Image::GetImage(int32_t index)
{
    // Not range-checked: index must be from 0 to GetImageCount() - 1.
    return Images()[index];
}

Image* Image::GetCorlib()
{
    return s_Corlib;
}

void Image::AddClass(Class* klass)
{
    m_Classes.push_back(klass);
    const char* name = klass->GetName();
    m_ByName.emplace(HashName(klass->GetNamespace(), name, std::strlen(name)), klass);
}

Class* Image::FindClass(const char* nameSpace, const char* name) const
{
    const char* slash = std::strchr(name, '/');
    // For "Outer/Inner" only the first 5 characters are hashed and compared here.
    size_t outerLength = slash ? static_cast<size_t>(slash - name) : std::strlen(name);
    Class* found = nullptr;
    auto range = m_ByName.equal_range(HashName(nameSpace, name, outerLength));
    for (auto it = range.first; it != range.second && !found; ++it)
        if (std::strcmp(it->second->GetNamespace(), nameSpace) == 0 && NameIs(it->second, name, outerLength))
            found = it->second;
    // Walk "Outer/Inner/Deeper" through the nested classes.
    while (found && slash)
    {
        // Each round takes one part, so "A/B/C" looks for "B" in A, then "C" in B. A part that is
        // not found sets found to null, which ends the loop and becomes the answer.
        const char* part = slash + 1;
        slash = std::strchr(part, '/');
        size_t length = slash ? static_cast<size_t>(slash - part) : std::strlen(part);
        Class* nested = nullptr;
        for (Class* candidate : found->GetNestedClasses())
        {
            if (NameIs(candidate, part, length))
            {
                nested = candidate;
                break;
            }
        }
        found = nested;
    }
    return found;
}

Class* FindClassInAssembly(const char* fileName, const char* nameSpace, const char* name)
{
    Image* image = Image::Find(fileName);
    return image ? image->FindClass(nameSpace, name) : nullptr;
}
} // namespace Tarnix
