# The game in its window with the mouse as the finger (on the virtual display tools/run-under-xvfb
# gives): the default data played for FRAMES frames with --record while CLICKS (xdotool) clicks
# the home screen's first track button once the home scene is active and the track's play once
# the track scene is (their window points: the window shows the design screen at scale 1). The
# window run reaches the board through the two clicks, its recording holds a touch began and
# ended for each, and the recording replayed headless reaches the board in the same tick.
# The points are the replay maker's taps of its game file (INPUT: "first track" and "play"),
# made on the same screen.
set(run ${WORK}/game-window)
file(REMOVE_RECURSE ${run})
execute_process(COMMAND ${WRITER} ${run}/bundle/Data RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed on the game (${written}):\n${err}${out}")
endif()
function(tap_point what out)
  file(STRINGS ${INPUT} noted REGEX "^# tap [0-9]+ ${what}$" LIMIT_COUNT 1)
  string(REGEX REPLACE "^# tap ([0-9]+) .*" "\\1" tick "${noted}")
  file(STRINGS ${INPUT} touch REGEX "^${tick} touch [0-9]+ 0 " LIMIT_COUNT 1)
  if(NOT touch MATCHES "^[0-9]+ touch [0-9]+ 0 ([0-9]+)[.0-9]* ([0-9]+)[.0-9]* ")
    message(FATAL_ERROR "${INPUT} notes no tap on ${what} with its touch")
  endif()
  set(${out} ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} PARENT_SCOPE)
endfunction()
tap_point("first track" first)
tap_point("play" second)
execute_process(
  COMMAND ${PROGRAM} --bundle ${run}/bundle --frames ${FRAMES} --screen 375x812@1 --record ${run}/window.input --log-scenes --log-draws
  COMMAND bash ${CLICKS} ${run}/window.out Home ${first} Track ${second}
  ERROR_VARIABLE err RESULTS_VARIABLE statuses TIMEOUT 600)
file(READ ${run}/window.out out)
if(NOT statuses STREQUAL "0;0" OR NOT out MATCHES "input recorded in ${run}/window.input\n")
  message(FATAL_ERROR "the window run gave ${statuses}:\n${err}${out}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/NoPlaceholderReached.cmake)
no_placeholder_reached("the game in a window" "${err}${out}")
# The tick of the board scene's line, counted by the frames drawn before it (tick t draws frame
# t + 2).
function(board_tick output result)
  set(drawn 0)
  set(found -1)
  string(REPLACE ";" "," lines "${output}")
  string(REPLACE "\n" ";" lines "${lines}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^draws: frame ([0-9]+),")
      set(drawn ${CMAKE_MATCH_1})
    elseif(line STREQUAL "scene: Board" AND found EQUAL -1)
      math(EXPR found "${drawn} - 1")
    endif()
  endforeach()
  set(${result} ${found} PARENT_SCOPE)
endfunction()
board_tick("${out}" window_tick)
string(REGEX MATCHALL "scene: [A-Za-z]+" scenes "${out}")
if(window_tick EQUAL -1 OR NOT scenes STREQUAL "scene: Loading;scene: Home;scene: Track;scene: Board")
  message(FATAL_ERROR "the window run did not reach the board through the home screen and the track (${scenes}):\n${err}${out}")
endif()
file(STRINGS ${run}/window.input began REGEX "^[0-9]+ touch [0-9]+ 0 ")
file(STRINGS ${run}/window.input ended REGEX "^[0-9]+ touch [0-9]+ 3 ")
list(LENGTH began began_count)
list(LENGTH ended ended_count)
if(NOT began_count EQUAL 2 OR NOT ended_count EQUAL 2)
  message(FATAL_ERROR "the window recorded ${began_count} touches began and ${ended_count} ended for the two clicks")
endif()
# From the preferences the window run started with: none.
file(REMOVE ${run}/bundle.preferences)
execute_process(COMMAND ${PROGRAM} --headless --bundle ${run}/bundle --frames ${FRAMES} --screen 375x812@1 --replay ${run}/window.input --log-scenes
  --log-draws -audio-output none OUTPUT_VARIABLE replayed ERROR_VARIABLE replayed RESULT_VARIABLE status TIMEOUT 600)
board_tick("${replayed}" replay_tick)
if(NOT status EQUAL 0 OR NOT replay_tick EQUAL window_tick)
  message(FATAL_ERROR "the recording replayed headless (${status}) reaches the board in tick ${replay_tick}, the window in ${window_tick}:\n${replayed}")
endif()
message(STATUS "the window reached the board in tick ${window_tick} through the two clicks, and so did its recording headless")
