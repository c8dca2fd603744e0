# The data writer's refusals of particle scene options: an unknown name (with the list of names)
# and a particle scene beside another first-scene option. Each exits non-zero with its message
# and writes no scene.
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/../SpriteKitScene/ExpectRefusal.cmake)
expect_refusal("no particle scene \"nothing\"; the particle scenes are: ${NAMES}" --particle-scene nothing)
expect_refusal("each choose the first scene" --particle-scene ${FIRST} --kit-scene sprite-switch)
expect_refusal("--kit-probes needs the --kit-scene, --canvas-scene, --animation-scene, --particle-scene or --lit-scene" --kit-probes ${WORK}/probes.txt)
