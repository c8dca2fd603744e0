# The menus' tour (the replay maker's menus file of one screen size) replayed with a capture, and
# what a player must see checked on its frames (GameLayoutCheck): every popup the tour opens, at
# rest just before the tap that answers it, holds its text inside its window; the board, before
# its pause, shows the whole bottle with row 0 above the controls, inside the safe area.
#   -DPROGRAM, -DWRITER, -DCHECK (GameLayoutCheck), -DINPUT, -DWORK
include(${CMAKE_CURRENT_LIST_DIR}/BoardLines.cmake)
maker_frames(${INPUT} menus FRAMES)
get_filename_component(name ${INPUT} NAME_WE)
set(run ${WORK}/${name})
file(REMOVE_RECURSE ${run} ${run}.preferences)
execute_process(COMMAND ${WRITER} ${run}/bundle/Data RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed on the game (${written}):\n${err}${out}")
endif()
execute_process(COMMAND ${PROGRAM} --headless --frames ${FRAMES} --bundle ${run}/bundle --replay ${INPUT} --capture ${run}/frames -audio-output none
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status TIMEOUT 900)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the tour gave ${status}:\n${out}")
endif()

# Each tap that answers a popup, and what the popup is ("<tap>|<popup>").
set(popups
  "music off|the settings"
  "reset refused|the reset's message"
  "buy|the shop"
  "go online|the shop's message"
  "more games close|more games"
  "friends close|the players online"
  "stats close|the statistics"
  "skins close|the skin choice"
  "pause resume|the pause"
  "back to track|the board's settings"
  "third stats close|the third track's statistics")
# The capture of the frame drawn in the tick before the tap's (frame-<t + 2> is drawn in tick t).
function(frame_before tick out)
  math(EXPR frame "${tick} + 1")
  string(LENGTH "${frame}" digits)
  math(EXPR pad "6 - ${digits}")
  string(REPEAT "0" ${pad} zeros)
  set(${out} ${run}/frames/frame-${zeros}${frame}.png PARENT_SCOPE)
endfunction()

maker_notes(${INPUT} tap taps)
set(checked 0)
foreach(popup IN LISTS popups)
  string(REPLACE "|" ";" popup "${popup}")
  list(GET popup 0 tap)
  list(GET popup 1 what)
  set(tick "")
  foreach(line IN LISTS taps)
    if(line MATCHES "^([0-9]+) ${tap}$")
      set(tick ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(tick STREQUAL "")
    message(FATAL_ERROR "${INPUT} notes no tap \"${tap}\"")
  endif()
  frame_before(${tick} png)
  execute_process(COMMAND ${CHECK} --popup ${png} "${what}" RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${name}: ${said}")
  endif()
  math(EXPR checked "${checked} + 1")
endforeach()

set(png "")
foreach(line IN LISTS taps)
  if(line MATCHES "^([0-9]+) pause$")
    frame_before(${CMAKE_MATCH_1} png)
  endif()
endforeach()
execute_process(COMMAND ${CHECK} --board ${png} RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${name}: ${said}")
endif()
message(STATUS "${name}: ${checked} popups with their text inside their windows; ${said}")
