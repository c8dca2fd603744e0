# The board scene with Game.BoardWindow through the player, headless with a replay (INPUT) that
# taps the window's name field, types "Ann" into the on-screen keyboard it opens (the player's
# platform takes the touch path), deletes the last letter and types "a". The name the window
# reads back from the field is written each time it changes: "Ann", "An" and "Ana", each in the
# frame its line lands in (a line of tick t lands in the frame counted t + 3), and nothing else.
set(run ${WORK}/board-window-name)
file(REMOVE_RECURSE ${run})
execute_process(COMMAND ${WRITER} ${run}/Data --board-scene --board-window RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed on the board scene (${written}):\n${err}${out}")
endif()
execute_process(COMMAND ${PROGRAM} --headless --frames 25 --bundle ${run} --replay ${INPUT} --capture ${run}/frames
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the board window's replay gave ${status}:\n${err}${out}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/NoPlaceholderReached.cmake)
no_placeholder_reached("the board window's replay" "${err}${out}")
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/NoErrorLogged.cmake)
no_error_logged("the board window's replay" "${err}${out}")
string(REGEX MATCHALL "Player name in frame [^\n]*" names "${out}")
set(expected "Player name in frame 13: \"Ann\"" "Player name in frame 17: \"An\"" "Player name in frame 21: \"Ana\"")
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "the board window read back:\n${names}\nexpected:\n${expected}\nin:\n${err}${out}")
endif()
set(frame ${run}/frames/frame-0000${NAME_FRAME}.png)
execute_process(COMMAND ${CHECK} ${frame} ${REFERENCE} --window --name Ann RESULT_VARIABLE checked OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "the board window's frame with \"Ann\" (${frame}) against ${REFERENCE}:\n${err}${out}")
endif()
