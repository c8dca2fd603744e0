# The mouse through every menu screen of the home screen in the game's window (on the virtual
# display tools/run-under-xvfb gives; TOUR: GameWindowTour.sh, xdotool's clicks and ImageMagick's
# window grabs): the settings, the shop and its buy's way online to the sign-in screen and back,
# the home screen's own Online button to the same screen and back, more games with its gallery,
# friends, the leaderboards (nothing shows while no one is signed in: the home screen stays),
# and each of the three tracks and back. Before each click the window shows the widget clicked
# (its pixel in its sprite's colour, at rest); the sign-in prompt and the gallery's first tile are
# seen where they stand; each popup's window is seen open and the home screen's background again
# once it is closed; each scene change is the player's "scene:" line. The points and colours
# are the replay maker's menus file's (INPUT: its taps' touches and "# probe" notes, made on the
# same screen, which the window shows at scale 1); the Online button, which that tour does not
# take, stands in the menu's column halfway between the third track's button and the settings'.
# The run ends by the player's own close after the last step: its exit status 0, its output
# free of exceptions and placeholders, the scenes in the tour's order.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/NoPlaceholderReached.cmake)
set(run ${WORK}/game-window-menus)
file(REMOVE_RECURSE ${run})
execute_process(COMMAND ${WRITER} ${run}/bundle/Data RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed on the game (${written}):\n${err}${out}")
endif()

set(height 812)
# The window point of a tap the file notes, from the top left.
function(tap_point what out)
  file(STRINGS ${INPUT} noted REGEX "^# tap [0-9]+ ${what}$" LIMIT_COUNT 1)
  string(REGEX REPLACE "^# tap ([0-9]+) .*" "\\1" tick "${noted}")
  file(STRINGS ${INPUT} touch REGEX "^${tick} touch [0-9]+ 0 " LIMIT_COUNT 1)
  if(NOT noted OR NOT touch MATCHES "^[0-9]+ touch [0-9]+ 0 ([0-9]+)[.0-9]* ([0-9]+)[.0-9]* ")
    message(FATAL_ERROR "${INPUT} notes no tap on ${what} with its touch")
  endif()
  set(${out} ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} PARENT_SCOPE)
endfunction()
# A probe the file notes as "x y r g b", its point from the top left (the notes' are from the
# lower left).
function(probe_of what out)
  file(STRINGS ${INPUT} noted REGEX "^# probe [0-9]+ [0-9]+ [0-9]+ [0-9]+ [0-9]+ [0-9]+ ${what}$" LIMIT_COUNT 1)
  if(NOT noted MATCHES "^# probe [0-9]+ ([0-9]+) ([0-9]+) ([0-9]+ [0-9]+ [0-9]+) ")
    message(FATAL_ERROR "${INPUT} notes no probe of ${what}")
  endif()
  math(EXPR row "${height} - ${CMAKE_MATCH_2}")
  set(${out} "${CMAKE_MATCH_1} ${row} ${CMAKE_MATCH_3}" PARENT_SCOPE)
endfunction()

set(steps "scene Home\n")
# A click on a widget the tour clicks, once it is seen.
macro(press what)
  probe_of("${what}" seen)
  tap_point("${what}" point)
  list(JOIN point " " point)
  string(APPEND steps "see ${seen} ${what}\nclick ${point} ${what}\n")
endmacro()
macro(look what)
  probe_of("${what}" seen)
  string(APPEND steps "see ${seen} ${what}\n")
endmacro()
# The point (60, 400) of the design screen is the home screen's background (16 18 34) between
# its buttons' column and the edge, and inside each popup's window, in the art's panel colour
# (40 48 72): a popup open and closed again, told apart from the home screen's buttons beneath.
macro(popup what)
  string(APPEND steps "see 60 400 40 48 72 ${what} open\n")
endmacro()
macro(home what)
  string(APPEND steps "see 60 400 16 18 34 ${what}\n")
endmacro()
macro(arrive scene)
  string(APPEND steps "scene ${scene}\n")
endmacro()

press("settings")
popup(settings)
press("settings close")
home("settings closed")
press("shop")
popup(shop)
press("buy")
popup(message)
press("go online")
arrive(OnlineMenu)
look("sign-in prompt")
press("online back")
arrive(Home)
home("home screen")
# The Online button: seen in the third track's button's colour, at its probe's column.
tap_point("third track" third)
tap_point("settings" settings)
list(GET third 0 online_x)
list(GET third 1 third_y)
list(GET settings 1 settings_y)
math(EXPR online_y "(${third_y} + ${settings_y}) / 2")
probe_of("third track" third_seen)
string(REGEX MATCH "^[0-9]+" online_probe_x "${third_seen}")
string(REGEX MATCH "[0-9]+ [0-9]+ [0-9]+$" online_colour "${third_seen}")
string(APPEND steps "see ${online_probe_x} ${online_y} ${online_colour} online\nclick ${online_x} ${online_y} online\n")
arrive(OnlineMenu)
look("sign-in prompt")
press("online back")
arrive(Home)
home("home screen")
press("more games")
popup("more games")
look("gallery first tile")
press("more games close")
home("more games closed")
press("friends")
popup(friends)
press("friends close")
home("friends closed")
press("leaderboard service")
# Nothing opens while no one is signed in.
home("no leaderboards")
press("first track")
arrive(Track)
press("track back")
arrive(Home)
home("home screen")
press("second track")
arrive(Track)
press("second track back")
arrive(Home)
home("home screen")
press("third track")
arrive(Track)
press("third track back")
arrive(Home)
home("home screen")
look("home again")
file(WRITE ${run}/tour.steps "${steps}")

# The frames bound the run should the tour's close never come (the waits are bounded too).
execute_process(
  COMMAND ${PROGRAM} --bundle ${run}/bundle --frames 4000 --screen 375x812@1 --log-scenes
  COMMAND bash ${TOUR} ${run}/tour.steps ${run}/window.out
  ERROR_VARIABLE err RESULTS_VARIABLE statuses TIMEOUT 240)
file(READ ${run}/window.out out)
if(NOT statuses STREQUAL "0;0")
  message(FATAL_ERROR "the window tour gave ${statuses}:\n${err}${out}")
endif()
no_placeholder_reached("the menus in a window" "${err}${out}")
foreach(wrong "Exception" "couldn't be loaded" "refused")
  string(FIND "${err}${out}" "${wrong}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the window tour logged \"${wrong}\":\n${err}${out}")
  endif()
endforeach()
string(REGEX MATCHALL "scene: [A-Za-z]+" scenes "${out}")
string(REPLACE "scene: " "" scenes "${scenes}")
set(tour_scenes Loading Home OnlineMenu Home OnlineMenu Home Track Home Track Home Track Home)
if(NOT scenes STREQUAL tour_scenes)
  message(FATAL_ERROR "the window's scenes were ${scenes}, not the tour's ${tour_scenes}:\n${err}${out}")
endif()
string(REGEX MATCHALL "clicked: " clicks "${out}")
string(REGEX MATCHALL "seen: " seen "${out}")
list(LENGTH clicks click_count)
list(LENGTH seen seen_count)
message(STATUS "the mouse went through the menus in the window: ${click_count} clicks, ${seen_count} widgets seen, the scenes ${scenes}")
