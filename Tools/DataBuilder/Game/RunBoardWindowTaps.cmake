# The mouse as the finger in a window (RECORDER: BoardWindowRecord --taps, on the virtual display
# tools/run-under-xvfb gives): the replay maker's taps file (INPUT) played as left button presses
# and releases for FRAMES frames of the board scene, recorded. The window host turns each press
# into a touch of its one mouse finger: the recording holds a touch's began and ended for each
# of the file's taps played, at the tap's point. They reach the HUD's and the popups' buttons:
# the pause, the pause popup's resume, the settings and its music switch, whose preference the
# window run leaves off (a missed button leaves a popup's backdrop over the next); and the
# on-screen controls: the recording replayed headless into a WAV file sounds the control sound
# from the first control tap (moves by keys are silent), and the pause popup's resume click.
include(${CMAKE_CURRENT_LIST_DIR}/BoardTones.cmake)
set(run ${WORK}/board-window-taps)
file(REMOVE_RECURSE ${run})
execute_process(COMMAND ${WRITER} ${run}/bundle/Data --game-board RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed on the board scene (${written}):\n${err}${out}")
endif()
file(STRINGS ${INPUT} seed REGEX "^seed " LIMIT_COUNT 1)
string(REPLACE "seed " "" seed "${seed}")
execute_process(COMMAND ${RECORDER} ${run}/bundle ${seed} ${FRAMES} ${run}/taps.input --taps ${INPUT} OUTPUT_VARIABLE recorded ERROR_VARIABLE recorded
  RESULT_VARIABLE status TIMEOUT 600)
if(NOT status EQUAL 0 OR NOT recorded MATCHES "input recorded in ${run}/taps.input\n")
  message(FATAL_ERROR "the window run with the mouse gave ${status}:\n${recorded}")
endif()
# The file's taps within the frames run, and the recording's touches of the mouse finger.
file(STRINGS ${INPUT} planned REGEX "^[0-9]+ touch [0-9]+ 0 ")
set(played 0)
foreach(line IN LISTS planned)
  string(REGEX REPLACE " .*" "" tick "${line}")
  if(tick LESS FRAMES)
    math(EXPR played "${played} + 1")
  endif()
endforeach()
file(STRINGS ${run}/taps.input began REGEX "^[0-9]+ touch [0-9]+ 0 ")
file(STRINGS ${run}/taps.input ended REGEX "^[0-9]+ touch [0-9]+ 3 ")
list(LENGTH began began_count)
list(LENGTH ended ended_count)
# A press in the last ticks may find the run over; every press before that is a touch.
math(EXPR least "${played} - 2")
if(began_count LESS least OR began_count GREATER played OR ended_count LESS least)
  message(FATAL_ERROR "the window recorded ${began_count} touches began and ${ended_count} ended for the ${played} mouse presses:\n${recorded}")
endif()
list(GET planned 0 first_planned)
list(GET began 0 first_began)
string(REGEX REPLACE "^[0-9]+ touch [0-9]+ 0 ([0-9.]+) ([0-9.]+).*" "\\1 \\2" planned_point "${first_planned}")
string(REGEX REPLACE "^[0-9]+ touch [0-9]+ 0 ([0-9.]+) ([0-9.]+).*" "\\1 \\2" began_point "${first_began}")
string(REGEX REPLACE "\\.[0-9]*" "" planned_point "${planned_point}")
string(REGEX REPLACE "\\.[0-9]*" "" began_point "${began_point}")
if(NOT planned_point STREQUAL began_point)
  message(FATAL_ERROR "the first press at ${planned_point} was recorded as a touch at ${began_point}")
endif()
file(READ ${run}/bundle.preferences preferences)
if(NOT preferences MATCHES "\ni MusicOn 0\n")
  message(FATAL_ERROR "the mouse did not switch the music off through the pause, resume, settings and switch:\n${preferences}\n${recorded}")
endif()
file(REMOVE ${run}/bundle.preferences)
execute_process(COMMAND ${PROGRAM} --headless --bundle ${run}/bundle --replay ${run}/taps.input -audio-output wav:${run}/sound1.wav
  OUTPUT_VARIABLE replayed ERROR_VARIABLE replayed RESULT_VARIABLE status TIMEOUT 600)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the replay of the window's mouse gave ${status}:\n${replayed}")
endif()
listen(${run}/sound1.wav 1100 1500)
tone_blocks(1100 control_first control_last)
tone_blocks(1500 click_first click_last)
if(control_first EQUAL -1 OR click_first EQUAL -1)
  message(FATAL_ERROR "the mouse's taps sounded no control sound (${control_first}) or no click (${click_first})")
endif()
message(STATUS "the mouse: ${began_count} touches in the window, the music switched off, the controls and buttons heard")
