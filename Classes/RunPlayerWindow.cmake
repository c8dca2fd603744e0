# The player in a window (on the virtual display tools/run-under-xvfb gives): a recorded run of a
# few frames ends with the line naming its recording, which starts with the file's header.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${WRITER} ${WORK}/bundle/Data --demo-scene RESULT_VARIABLE written OUTPUT_QUIET)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed (${written})")
endif()
execute_process(COMMAND ${PROGRAM} --frames 3 --bundle ${WORK}/bundle --record ${WORK}/run.input -audio-output none
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0 OR NOT out MATCHES "trelm_player: [0-9]+ frames in [0-9.]+ s, after a start-up of [0-9.]+ s; input recorded in ${WORK}/run.input\n")
  message(FATAL_ERROR "the recorded window run gave ${status} without naming its recording:\n${err}${out}")
endif()
file(STRINGS ${WORK}/run.input header LIMIT_COUNT 1)
if(NOT header STREQUAL "trelm-input 1")
  message(FATAL_ERROR "the recording starts with '${header}'")
endif()
