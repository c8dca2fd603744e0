/*
 * Checks the object's runtime type, texture before mesh, and casts only after the check has
 * passed; a default-constructed handle stands for nothing to wait for.
 */
#include "Runtime/PreloadManager/PendingAsyncUpload.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/Texture.h"

AsyncUploadHandle GetPendingAsyncUpload(const Object* object)
{
    if (object == nullptr)
        return AsyncUploadHandle();
    if (object->IsDerivedFrom(Texture::GetTypeStatic()))
        return static_cast<const Texture*>(object)->GetAsyncUploadHandle();
    if (object->IsDerivedFrom(Mesh::GetTypeStatic()))
        return static_cast<const Mesh*>(object)->GetAsyncUploadHandle();
    return AsyncUploadHandle();
}
