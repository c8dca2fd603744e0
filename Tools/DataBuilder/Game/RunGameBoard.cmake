# The game's board scene through the player: written by the data writer (--game-board), run
# headless on the reference phone's screen (375 x 812 points at 3) with the seed of the replay
# maker's file NOTES for three frames with a capture. The start-up runs without an error and the
# level starts (its banner asked of the advertising service, in the service log); the third frame (drawn in tick 1) holds the probes computed from the scene, the art
# and the monsters the maker saw placed by then, and is the reviewed reference image.
file(STRINGS ${NOTES} seed REGEX "^seed [0-9]+$" LIMIT_COUNT 1)
string(REGEX REPLACE "^seed " "" seed "${seed}")
set(run ${WORK}/game-board)
file(REMOVE_RECURSE ${run})
execute_process(COMMAND ${WRITER} ${run}/Data --game-board RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed on the board scene (${written}):\n${err}${out}")
endif()
execute_process(COMMAND ${PROGRAM} --headless --frames 3 --screen 375x812@3 --seed ${seed} --bundle ${run} --capture ${run}/frames
  -service-log ${run}/service.log OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 240)
if(NOT status EQUAL 0 OR NOT EXISTS ${run}/frames/frame-000003.png)
  message(FATAL_ERROR "the board scene run gave ${status}:\n${err}${out}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/NoPlaceholderReached.cmake)
no_placeholder_reached("the board scene" "${err}${out}")
foreach(refused "Exception" "Board: no level" "Board: the " "SoundManager: no music track")
  string(FIND "${err}${out}" "${refused}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the board scene's run says \"${refused}\":\n${err}${out}")
  endif()
endforeach()
# The level's start asks the advertising service for the board screen's banner.
file(READ ${run}/service.log services)
string(FIND "${services}" "MobileAds show banner " at)
if(at EQUAL -1)
  message(FATAL_ERROR "the board scene's level did not start:\n${err}${out}")
endif()
execute_process(COMMAND ${CHECK} ${run}/frames/frame-000003.png ${REFERENCE} ${NOTES} 1 RESULT_VARIABLE checked OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "the board scene's frame 3 (${run}/frames) against its probes and ${REFERENCE}:\n${err}${out}")
endif()
