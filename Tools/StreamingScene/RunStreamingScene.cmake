# The streaming scene through the player: the data writer refuses it beside another first-scene
# option; then the kit scenes' run of it (RunKitScene.cmake with --streaming-scene: written, run
# headless with a capture of every frame, nothing logged, every probe checked and the reviewed
# picture of capture 30 matched); then two more runs of the same data, one held to one processor
# by TASKSET (so one job worker), each of whose captured frames must equal the first run's byte
# for byte.
set(WORK_ALL ${WORK})
set(WORK ${WORK_ALL}/refused)
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/../SpriteKitScene/ExpectRefusal.cmake)
expect_refusal("each choose the first scene" --streaming-scene --lit-scene forward)
set(WORK ${WORK_ALL})
set(OPTION --streaming-scene)
set(NAMELESS ON)
include(${CMAKE_CURRENT_LIST_DIR}/../SpriteKitScene/RunKitScene.cmake)
set(KIND "streaming scene")
include(${CMAKE_CURRENT_LIST_DIR}/../SpriteKitScene/RunKitSceneAgain.cmake)
