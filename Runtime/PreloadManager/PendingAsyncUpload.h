#pragma once
// The upload a loaded object still waits for: the streamed pixels of a texture or the streamed
// vertices of a mesh, queued as the object was read. Any thread, while the object lives.

#include "Runtime/Graphics/AsyncUpload/AsyncUploadTypes.h"

class Object;

// The null handle for a null object, an object of another class, or one with nothing queued.
AsyncUploadHandle GetPendingAsyncUpload(const Object* object);
