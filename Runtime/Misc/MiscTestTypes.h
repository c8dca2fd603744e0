#pragma once
// Native classes of the Misc tests: an object that counts its destructions (batched deletion),
// and stand-ins named like the engine's asset classes that the built-in resource table names.

#include "Runtime/BaseClasses/NamedObject.h"

#include <atomic>

// Counts destructor runs (on any thread); optionally slow, to keep the deletion worker busy.
class CountedDeletion : public Object
{
    TRELM_DECLARE_OBJECT_CLASS(CountedDeletion, Object)
public:
    explicit CountedDeletion(MemLabelId label) : Object(label) {}

    static std::atomic<int> s_Destroyed;
    static std::atomic<int> s_DestructorMicroseconds;

protected:
    ~CountedDeletion() override;
};

// Asset class stand-ins: Texture2D derives from Texture, as in the engine.
class TestShaderAsset : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(TestShaderAsset, NamedObject)
public:
    explicit TestShaderAsset(MemLabelId label) : NamedObject(label) {}
};

class TestMaterialAsset : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(TestMaterialAsset, NamedObject)
public:
    explicit TestMaterialAsset(MemLabelId label) : NamedObject(label) {}
};

class TestFontAsset : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(TestFontAsset, NamedObject)
public:
    explicit TestFontAsset(MemLabelId label) : NamedObject(label) {}
};

class TestTextureAsset : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(TestTextureAsset, NamedObject)
public:
    explicit TestTextureAsset(MemLabelId label) : NamedObject(label) {}
};

class TestTexture2DAsset : public TestTextureAsset
{
    TRELM_DECLARE_OBJECT_CLASS(TestTexture2DAsset, TestTextureAsset)
public:
    explicit TestTexture2DAsset(MemLabelId label) : TestTextureAsset(label) {}
};

// Before type numbering.
void RegisterMiscTestTypes();
