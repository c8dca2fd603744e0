# The game's scenes through the player: the data writer's default data (the game) run headless on
# SCREEN (default the reference phone's screen at scale 1) with a capture of each frame and the
# menus' input file (INPUT: the first track's button on the home screen, then the track's play):
# the loading bar at 50 % and full, the home screen after it, the track scene after the tap and
# the board after play, each probed where the scenes put their widgets (PROBES, KitProbeCheck),
# on a tablet or a notched screen where the layout adjusters and the notched scenes put them; no
# exception, no refused load or address, no placeholder. (The game's information lines are
# logged the way errors are, so the log is read for those.) RUN names the run's folder (default
# game-menus), ANSWERS a service-answers file for the player.
if(NOT DEFINED RUN)
  set(RUN game-menus)
endif()
if(NOT DEFINED SCREEN)
  set(SCREEN 375x812@1)
endif()
set(run ${WORK}/${RUN})
set(answers)
if(DEFINED ANSWERS)
  set(answers -service-answers ${ANSWERS})
endif()
file(REMOVE_RECURSE ${run} ${run}.preferences)
execute_process(COMMAND ${WRITER} ${run}/Data RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed on the game (${written}):\n${err}${out}")
endif()
file(STRINGS ${PROBES} frames REGEX "^frames ")
string(REPLACE "frames " "" frames "${frames}")
execute_process(COMMAND ${PROGRAM} --headless --frames ${frames} --screen ${SCREEN} --bundle ${run} --replay ${INPUT} --capture ${run}/frames ${answers}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 600)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the game ran with ${status}:\n${err}${out}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/NoPlaceholderReached.cmake)
no_placeholder_reached("the game's menus" "${err}${out}")
foreach(wrong "Exception" "couldn't be loaded" "could not" "refused" "has no engine Camera")
  string(FIND "${err}${out}" "${wrong}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the game's run logged \"${wrong}\":\n${err}${out}")
  endif()
endforeach()
execute_process(COMMAND ${CHECK} ${PROBES} ${run}/frames RESULT_VARIABLE checked OUTPUT_VARIABLE said ERROR_VARIABLE wrong)
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "the game's frames are not the scenes' (${checked}):\n${wrong}${said}")
endif()
