# The data writer's refusals of lit scene options: an unknown variant (with the list of names)
# and a lit scene beside another first-scene option. Each exits non-zero with its message and
# writes no scene.
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/../SpriteKitScene/ExpectRefusal.cmake)
expect_refusal("no lit scene \"nothing\"; the lit scenes are: ${NAMES}" --lit-scene nothing)
expect_refusal("each choose the first scene" --lit-scene ${FIRST} --kit-scene sprite-switch)
