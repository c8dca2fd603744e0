#pragma once
// The CoreFoundation reference calls over the stand-in's objects: the media stand-ins' buffers,
// caches and textures are NSObjects, retained and released as the platform's CF types are.

#include "Platform/Foundation/NSObject.h"

typedef NSObject* CFTypeRef;
typedef const void* CFAllocatorRef; // only the default (null) allocator exists
#define kCFAllocatorDefault nullptr

// Null is a programmer error on the platform; here it is ignored.
inline CFTypeRef CFRetain(CFTypeRef object) { return object != nullptr ? object->retain() : nullptr; }
inline void CFRelease(CFTypeRef object) { if (object != nullptr) object->release(); }
