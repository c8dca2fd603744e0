# The data writer's refusals of kit scene options: an unknown name (with the list of names), two
# first-scene options, probes without a kit scene, the networked scenes' port where it does not
# belong, missing or out of range. Each exits non-zero with its message and writes no scene.
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/ExpectRefusal.cmake)
expect_refusal("no kit scene \"nothing\"; the kit scenes are: ${NAMES}" --kit-scene nothing)
expect_refusal("each choose the first scene" --board-scene --kit-scene ${FIRST})
expect_refusal("each choose the first scene" --kit-scene ${FIRST} --milestone)
expect_refusal("each choose the first scene" --kit-scene ${FIRST} --kit-scene ${FIRST})
expect_refusal("--kit-probes needs the --kit-scene" --kit-probes ${WORK}/probes.txt)
# The networked scenes' port: only with them, never without, and a port.
expect_refusal("--net-port and the kit scenes net-visualiser-host and net-visualiser-client go together" --kit-scene ${FIRST} --net-port 4000)
expect_refusal("--net-port and the kit scenes net-visualiser-host and net-visualiser-client go together" --kit-scene net-visualiser-host)
expect_refusal("--net-port needs a port from 1 to 65535, not \"65536\"" --kit-scene net-visualiser-client --net-port 65536)
