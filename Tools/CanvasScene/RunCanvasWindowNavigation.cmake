# The canvas-navigation scene in the player's window (on the virtual display tools/run-under-xvfb
# gives; TOUR: the game's GameWindowTour.sh, xdotool's keys and ImageMagick's window grabs): the
# arrow keys move the selection down the column of buttons, past its end (nothing changes) and up
# again. After each key the selected button's middle is seen in its amber tint and the one it
# left in grey again; the run ends by the player's own close, its exit status 0 and its output free
# of exceptions and placeholders, and the buttons' logged selections (Game.SelectionLogger, the
# frames aside) are exactly the keys' moves.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/NoPlaceholderReached.cmake)
set(run ${WORK}/canvas-window-navigation)
file(REMOVE_RECURSE ${run})
execute_process(COMMAND ${WRITER} ${run}/bundle/Data --canvas-scene canvas-navigation RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed on the canvas-navigation scene (${written}):\n${err}${out}")
endif()

# The buttons' middles from the window's top left (the scene's 320 x 480 screen at scale 1: the
# buttons at y 360, 240 and 120 from the bottom), and the tints.
set(top "160 120")
set(middle "160 240")
set(bottom "160 360")
set(amber "255 204 51")
set(grey "102 102 102")
set(steps "see ${top} ${amber} Top first selected
see ${middle} ${grey} Middle not selected
key Down the first down
see ${middle} ${amber} Middle selected
see ${top} ${grey} Top left
key Down the second down
see ${bottom} ${amber} Bottom selected
see ${middle} ${grey} Middle left
key Down a down below the last button
see ${bottom} ${amber} Bottom still selected
key Up the up
see ${middle} ${amber} Middle selected again
see ${bottom} ${grey} Bottom left
")
file(WRITE ${run}/tour.steps "${steps}")

# The frames bound the run should the tour's close never come (the waits are bounded too).
execute_process(
  COMMAND ${PROGRAM} --bundle ${run}/bundle --frames 4000 --screen 320x480@1
  COMMAND bash ${TOUR} ${run}/tour.steps ${run}/window.out
  ERROR_VARIABLE err RESULTS_VARIABLE statuses TIMEOUT 120)
file(READ ${run}/window.out out)
if(NOT statuses STREQUAL "0;0")
  message(FATAL_ERROR "the window navigation gave ${statuses}:\n${err}${out}")
endif()
no_placeholder_reached("the canvas navigation in a window" "${err}${out}")
string(FIND "${err}${out}" "Exception" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the window navigation logged an exception:\n${err}${out}")
endif()
string(REGEX MATCHALL "frame [0-9]+: [A-Za-z]+ (select|deselect)" moves "${out}")
list(TRANSFORM moves REPLACE "^frame [0-9]+: " "")
set(expected "Top select;Top deselect;Middle select;Middle deselect;Bottom select;Bottom deselect;Middle select;Middle deselect")
if(NOT moves STREQUAL expected)
  message(FATAL_ERROR "the window's selections were ${moves}, not ${expected}:\n${err}${out}")
endif()
