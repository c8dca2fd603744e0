# The board scene through the player: written by the data writer (--board-scene), run headless on
# a 220 x 440 screen for three frames with a capture. Game.BoardPainter's Start lays the board
# out before the first frame and writes the world points of its first and last cells; the third
# frame is the picture computed from the scene and the reviewed reference image, pixel for pixel.
# With -DWINDOW=ON the scene also has Game.BoardWindow (--board-window), whose GUI window is in
# both pictures, drawn in the built-in skin with its texts in the built-in font, and nothing it
# needs may be missing.
set(name board)
set(writer_options --board-scene)
set(check_options)
if(WINDOW)
  set(name board-window)
  list(APPEND writer_options --board-window)
  set(check_options --window)
endif()
set(run ${WORK}/${name})
file(REMOVE_RECURSE ${run})
execute_process(COMMAND ${WRITER} ${run}/Data ${writer_options} RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed on the board scene (${written}):\n${err}${out}")
endif()
execute_process(COMMAND ${PROGRAM} --headless --frames 3 --screen 220x440@1 --bundle ${run} --capture ${run}/frames
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0 OR NOT EXISTS ${run}/frames/frame-000003.png)
  message(FATAL_ERROR "the board scene run gave ${status}:\n${err}${out}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/NoPlaceholderReached.cmake)
no_placeholder_reached("the ${name} scene" "${err}${out}")
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/NoErrorLogged.cmake)
no_error_logged("the ${name} scene" "${err}${out}")
# Cell (0, 0) at the board's origin; cell (9, 19) at 9 and 19 steps of 0.8 + 0.04 from it.
string(REGEX MATCHALL "BoardPainter: [^\n]*" painter "${out}")
set(expected "BoardPainter: cell (0, 0, 0) at (-4.2, -8.4, 0)" "BoardPainter: cell (9, 19, 0) at (3.36, 7.56, 0)")
if(NOT painter STREQUAL expected)
  message(FATAL_ERROR "the board's painter wrote:\n${painter}\nexpected:\n${expected}\nin:\n${err}${out}")
endif()
string(REGEX MATCHALL "BoardWindow: [^\n]*" window "${out}")
if(window)
  message(FATAL_ERROR "the board's window wrote:\n${window}\nin:\n${err}${out}")
endif()
# The window is drawn in the built-in skin and its texts in the built-in font, which the player
# finds.
if(WINDOW AND "${err}${out}" MATCHES "Failed to find default skin")
  message(FATAL_ERROR "the player did not find the built-in skin:\n${err}${out}")
endif()
if(WINDOW AND "${err}${out}" MATCHES "Couldn't load default font")
  message(FATAL_ERROR "the player did not find the built-in font:\n${err}${out}")
endif()
execute_process(COMMAND ${CHECK} ${run}/frames/frame-000003.png ${REFERENCE} ${check_options} RESULT_VARIABLE checked OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "the board scene's frame 3 (${run}/frames/frame-000003.png) against ${REFERENCE}:\n${err}${out}")
endif()
