# The data writer's refusals of kit scene options: an unknown name (with the list of names), two
# first-scene options, probes without a kit scene. Each exits non-zero with its message and
# writes no scene.
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/ExpectRefusal.cmake)
expect_refusal("no kit scene \"nothing\"; the kit scenes are: ${NAMES}" --kit-scene nothing)
expect_refusal("each choose the first scene" --board-scene --kit-scene ${FIRST})
expect_refusal("each choose the first scene" --kit-scene ${FIRST} --milestone)
expect_refusal("each choose the first scene" --kit-scene ${FIRST} --kit-scene ${FIRST})
expect_refusal("--kit-probes needs the --kit-scene" --kit-probes ${WORK}/probes.txt)
