# The data writer's refusals of animation scene options: an unknown name (with the list of
# names), an animation scene beside another first-scene option, keys without an animation scene.
# Each exits non-zero with its message and writes no scene.
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/../SpriteKitScene/ExpectRefusal.cmake)
expect_refusal("no animation scene \"nothing\"; the animation scenes are: ${NAMES}" --animation-scene nothing)
expect_refusal("each choose the first scene" --animation-scene ${FIRST} --kit-scene sprite-switch)
expect_refusal("--animation-keys needs the --animation-scene" --kit-scene sprite-switch --animation-keys ${WORK}/keys.json)
