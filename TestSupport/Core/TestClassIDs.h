#pragma once
// The class IDs that test types register under. Each test area owns a range of 100 from its
// base below and numbers its types from base + 1; a new area takes the next free range. Engine
// classes keep their own IDs (below 1000): a test type that stands in for an engine class
// registers under that class's ID, not from here. Programs that are no tests (the demos, the
// benchmarks) keep to their own ranges above kTestRangesEnd.

namespace TestClassIDs
{
    constexpr int kBaseClasses = 90000;      // test objects (TestSupport/ObjectModel)
    constexpr int kGameObjects = 90100;      // test components (TestSupport/ObjectModel)
    constexpr int kSerialize = 90200;        // serialize test types and the persistent manager's tests;
                                             // 90297 to 90299 are unknown and replaced classes in files
    constexpr int kClasses = 90300;          // the application layer's life-cycle tests
    constexpr int kTransform = 90400;        // transform tests
    constexpr int kGameObjectUtility = 90500; // game-object services
    constexpr int kMisc = 90600;             // player services
    constexpr int kAddComponent = 90700;     // the add rules' stand-ins of engine classes
    constexpr int kGarbageCollect = 90800;   // the unused-asset collection
    constexpr int kGraphics = 90900;         // renderer tests
    constexpr int kScripting = 91000;        // scripted test types
    constexpr int kMonoScript = 91100;       // script hosts
    constexpr int kGrid = 91200;             // grid notification receivers
    constexpr int kTilemap = 91300;          // tile-map notification receivers
    constexpr int kPhysics2D = 91400;        // 2-D contact message recorders
    constexpr int kCamera = 91500;           // culling hooks and renderers of the camera tests
    constexpr int kPhysics = 91600;          // 3-D contact message recorders
    constexpr int kParticleSystem = 91700;   // components that answer the particle system's adds
    constexpr int kUI = 91800;               // canvas message receivers
    constexpr int kAnimation = 91900;        // motion users
    constexpr int kConstraints = 92000;      // the constraint classes and their test components
    constexpr int kAudio = 92100;            // filters on test audio sources
    constexpr int kExport = 92200;           // the binding tests' native stand-ins
    constexpr int kGameCode = 200000;        // behaviours and delayed calls
    constexpr int kTestRangesEnd = 300000;
}
