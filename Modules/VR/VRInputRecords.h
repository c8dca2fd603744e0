#pragma once
// The records a legacy VR device plug-in fills for its tracking nodes and hand controllers.
// Separately built plug-ins fill them: layouts and sizes fixed (checked below).

#include <cstddef>
#include <cstdint>

// Node types 0-5 are the singleton nodes (eyes, head, hands); 9 marks an empty slot.
enum VRNodeType : int32_t
{
    kVRNodeLeftEye = 0,
    kVRNodeRightEye = 1,
    kVRNodeCenterEye = 2,
    kVRNodeHead = 3,
    kVRNodeLeftHand = 4,
    kVRNodeRightHand = 5,
    kVRNodeEmpty = 9,
};

// availableFields bits.
enum : uint32_t
{
    kVRNodePosition = 1u << 0,
    kVRNodeRotation = 1u << 1,
    kVRNodeVelocity = 1u << 2,
    kVRNodeAngularVelocity = 1u << 3,
    kVRNodeAcceleration = 1u << 4,
    kVRNodeAngularAcceleration = 1u << 5,
};

struct VRNodeState
{
    char name[64];
    uint32_t uniqueID;
    int32_t nodeType;
    uint32_t availableFields;
    float position[3];            // metres
    float rotation[4];            // x, y, z, w
    float velocity[3];
    float angularVelocity[3];
    float acceleration[3];
    float angularAcceleration[3];
    uint8_t tracked;
    uint8_t padding[3];
};
static_assert(sizeof(VRNodeState) == 156, "156 bytes a node");
static_assert(offsetof(VRNodeState, uniqueID) == 64 && offsetof(VRNodeState, nodeType) == 68 && offsetof(VRNodeState, availableFields) == 72,
              "the node's identity");
static_assert(offsetof(VRNodeState, position) == 76 && offsetof(VRNodeState, rotation) == 88 && offsetof(VRNodeState, velocity) == 104 &&
                  offsetof(VRNodeState, angularVelocity) == 116 && offsetof(VRNodeState, acceleration) == 128 &&
                  offsetof(VRNodeState, angularAcceleration) == 140 && offsetof(VRNodeState, tracked) == 152,
              "the node's values");

struct VRControllerState
{
    static constexpr int kAxisCount = 28;
    static constexpr int kButtonCount = 20;
    static constexpr float kNoAxis = 255.0f;
    static constexpr uint8_t kNoButton = 255;

    char name[64]; // empty: no controller in the record
    uint32_t deviceId;
    float axes[kAxisCount];
    uint8_t buttons[kButtonCount];
};
static_assert(sizeof(VRControllerState) == 200, "200 bytes a controller");
static_assert(offsetof(VRControllerState, deviceId) == 64 && offsetof(VRControllerState, axes) == 68 && offsetof(VRControllerState, buttons) == 180,
              "the controller's fields");
