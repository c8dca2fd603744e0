# The data writer's refusals of canvas scene options: an unknown name (with the list of names), a
# canvas scene beside another first-scene option. Each exits non-zero with its message and
# writes no scene.
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/../SpriteKitScene/ExpectRefusal.cmake)
expect_refusal("no canvas scene \"nothing\"; the canvas scenes are: ${NAMES}" --canvas-scene nothing)
expect_refusal("each choose the first scene" --canvas-scene ${FIRST} --kit-scene ui-taps)
expect_refusal("each choose the first scene" --canvas-scene ${FIRST} --canvas-scene ${FIRST})
