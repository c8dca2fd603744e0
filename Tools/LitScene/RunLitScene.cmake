# One lit scene variant through the player (SCENE): the kit scenes' run of it (RunKitScene.cmake
# with OPTION --lit-scene: written, run headless with a capture of every frame, its behaviour's
# line found, nothing logged, every probe checked and the reviewed picture of frame REVIEWED
# matched); then two more runs of the same data, one held to one processor by TASKSET (so one
# job worker), each of whose captured frames must equal the first run's byte for byte. With
# REFERENCE_SCENE the first run's frames are held to that variant's (RunLitSceneCompare.cmake).
set(OPTION --lit-scene)
# Captured runs, like the splash's, leave blocks of the host GL driver's threaded rasterizer at
# exit under load (see the suppression's file): they are not counted, the engine's are.
set(ENV{LSAN_OPTIONS} "$ENV{LSAN_OPTIONS}:suppressions=${CMAKE_CURRENT_LIST_DIR}/../../Platform/Host/LlvmpipeLeaks.supp")
include(${CMAKE_CURRENT_LIST_DIR}/../SpriteKitScene/RunKitScene.cmake)
set(KIND "lit scene")
include(${CMAKE_CURRENT_LIST_DIR}/../SpriteKitScene/RunKitSceneAgain.cmake)
if(REFERENCE_SCENE)
  include(${CMAKE_CURRENT_LIST_DIR}/RunLitSceneCompare.cmake)
endif()
