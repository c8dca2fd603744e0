#pragma once
// Shared by the camera area's fuzz targets: the object model started with the area's classes,
// and one input read by both readers into fresh objects of a class, each handed to a check.

#include "Runtime/BaseClasses/Object.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

#include <cstddef>
#include <cstdint>

// From LLVMFuzzerInitialize.
void StartCameraFuzzing();

template<class T, class Check>
void FuzzStoredObject(const uint8_t* data, size_t size, Check check)
{
    // The running layout, for the checked read; kept for the whole run.
    static TypeTree* s_Tree = [] {
        T* prototype = CreateObjectFromCode<T>();
        TypeTree* tree = BuildRunningTypeTree(*prototype);
        Object::DestroyObject(prototype);
        return tree;
    }();
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<T>(); }, check);
}
