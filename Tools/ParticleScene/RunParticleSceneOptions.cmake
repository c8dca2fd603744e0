# The data writer's refusals of particle scene options: an unknown name (with the list of names)
# and a particle scene beside another first-scene option; the particle field's count outside its
# range or not a number, and the field beside another first-scene option. Each exits non-zero with its message
# and writes no scene.
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/../SpriteKitScene/ExpectRefusal.cmake)
expect_refusal("no particle scene \"nothing\"; the particle scenes are: ${NAMES}" --particle-scene nothing)
expect_refusal("each choose the first scene" --particle-scene ${FIRST} --kit-scene sprite-switch)
expect_refusal("--kit-probes needs the --kit-scene, --canvas-scene, --animation-scene, --particle-scene or --lit-scene" --kit-probes ${WORK}/probes.txt)
expect_refusal("--particle-field needs a particle count from 10 to 1000000, not \"9\"" --particle-field 9)
expect_refusal("--particle-field needs a particle count from 10 to 1000000, not \"10x\"" --particle-field 10x)
expect_refusal("each choose the first scene" --particle-field 100 --sprite-field 10)
