# The streaming scene through the player: the data writer refuses it beside another first-scene
# option; then the kit scenes' run of it (RunKitScene.cmake with --streaming-scene: written, run
# headless with a capture of every frame, nothing logged, every probe checked and the reviewed
# picture of capture 30 matched). Its frames are not compared across runs: a streamed mip lands
# when the upload's read thread has read it, so the frames while levels change can differ by a
# frame between runs (the probed captures are at settled levels).
set(WORK_ALL ${WORK})
set(WORK ${WORK_ALL}/refused)
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/../SpriteKitScene/ExpectRefusal.cmake)
expect_refusal("each choose the first scene" --streaming-scene --lit-scene forward)
set(WORK ${WORK_ALL})
set(OPTION --streaming-scene)
set(NAMELESS ON)
include(${CMAKE_CURRENT_LIST_DIR}/../SpriteKitScene/RunKitScene.cmake)
