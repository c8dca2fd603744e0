#pragma once
// Type records of the non-object types that messages carry as parameters. Registered by the
// base module before its classes (class IDs 100000-100011, module "undefined").

struct TypeRecord;

namespace NonObjectTypes
{
    extern TypeRecord Int;
    extern TypeRecord Bool;
    extern TypeRecord Float;
    extern TypeRecord MonoObject;
    extern TypeRecord Collision;
    extern TypeRecord Vector3f;
    extern TypeRecord RootMotionData;
    extern TypeRecord Collision2D;
    extern TypeRecord AudioMixerLiveUpdateFloat;
    extern TypeRecord AudioMixerLiveUpdateBool;
    extern TypeRecord Polygon2D;
    extern TypeRecord Void;
}
