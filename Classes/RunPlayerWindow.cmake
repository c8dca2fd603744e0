# The player in a window (on the virtual display tools/run-under-xvfb gives): a recorded run of a
# few frames ends with the line naming its recording, which starts with the file's header; a run
# whose window loses the focus to another program's (THIEF) and is hidden still ends at its frame
# count, active to the end; a run on a bundle without the engine's data exits 1 cleanly.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${WRITER} ${WORK}/bundle/Data --demo-scene RESULT_VARIABLE written OUTPUT_QUIET)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed (${written})")
endif()
execute_process(COMMAND ${PROGRAM} --frames 3 --bundle ${WORK}/bundle --record ${WORK}/run.input -audio-output none
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0 OR NOT out MATCHES "trelm_player: [0-9]+ frames( and [0-9]+ at the quit)? in [0-9.]+ s, after a start-up of [0-9.]+ s; input recorded in ${WORK}/run.input\n")
  message(FATAL_ERROR "the recorded window run gave ${status} without naming its recording:\n${err}${out}")
endif()
file(STRINGS ${WORK}/run.input header LIMIT_COUNT 1)
if(NOT header STREQUAL "trelm-input 1")
  message(FATAL_ERROR "the recording starts with '${header}'")
endif()
# The player's output goes through the thief, which starts on the player's window as it shows.
execute_process(COMMAND ${PROGRAM} --frames 60 --bundle ${WORK}/bundle --record ${WORK}/focus.input -audio-output none
  COMMAND ${THIEF}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULTS_VARIABLE statuses TIMEOUT 120)
if(NOT statuses STREQUAL "0;0" OR NOT err MATCHES "WindowFocusThief: took the focus"
   OR NOT out MATCHES "trelm_player: [0-9]+ frames( and [0-9]+ at the quit)? in [0-9.]+ s, after a start-up of [0-9.]+ s; input recorded in ${WORK}/focus.input\n")
  message(FATAL_ERROR "the run that lost its focus gave ${statuses} (player, thief) without its frames:\n${err}${out}")
endif()
string(REGEX MATCHALL "applicationWillResignActive" resigns "${out}")
list(LENGTH resigns resignCount)
if(NOT resignCount EQUAL 1)
  message(FATAL_ERROR "the run resigned ${resignCount} times; only its quit resigns:\n${out}")
endif()
# A bundle without the engine's data fails the start while the display's context is still being
# made ahead: each run says so and exits 1, never crashing in the driver on its way out.
foreach(turn RANGE 1 5)
  execute_process(COMMAND ${PROGRAM} --frames 1 --bundle ${WORK}/bundle/Data -audio-output none
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 1 OR NOT "${out}${err}" MATCHES "engine initialization failed")
    message(FATAL_ERROR "a run without the engine's data gave ${status} (turn ${turn}):\n${err}${out}")
  endif()
endforeach()
