# The menus' tour from the first scene: the replay maker's menus file (INPUT, ReplayMaker --menus)
# replayed on the data writer's default data, headless with a capture, the sound into a WAV file,
# the service log and the addresses the game would open, in a bundle of its own. Checked:
#   - no exception, refused load, placeholder or address opened; the scenes (the loading screen,
#     home, the online menu, home, the first track, its board, the track, home, the second and
#     the third track, each back home) in the maker's ticks;
#   - each step's widget probed in the frame the maker saw it at rest, where its sprite is and in
#     its sprite's colour (the maker's "# probe" notes, KitProbeCheck): the settings' knobs after
#     each switch, the reset's and the shop's message popups, the sign-in prompt of the online
#     menu the shop's confirm opens, the gallery's first tile (the data's promotions), the friends' popup, the
#     home screen after the leaderboard service (which shows nothing while Game Center is not
#     signed in), each track's statistics popup, the skin choice, the board's pause and in-game
#     settings popups, the home screen at the end;
#   - a click (WavTones) from each tap's block, but for the tap that switches the effects on
#     again (its click plays while they are still off) and the board's pause (its popup opens
#     and stops time without a sound), where none is heard;
#   - the preferences: both switches on again, the volume at a half, the profile option off;
#   - the service log: the start-up's calls and the banner's, nothing signed in or sent.
# The loading screen sets the frame rate to 40: a tick t's sound is in the file from block
# (t - 1) * 1200 / 1024.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/NoPlaceholderReached.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/BoardLines.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/BoardTones.cmake)
maker_frames(${INPUT} menus FRAMES)
set(run ${WORK}/menus)
file(REMOVE_RECURSE ${run} ${run}.preferences)
execute_process(COMMAND ${WRITER} ${run}/bundle/Data RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed on the game (${written}):\n${err}${out}")
endif()
execute_process(COMMAND ${PROGRAM} --headless --frames ${FRAMES} --bundle ${run}/bundle --replay ${INPUT} --capture ${run}/frames --log-draws
  --log-scenes --log-urls -audio-output wav:${run}/sound1.wav -service-log ${run}/service.log OUTPUT_VARIABLE out ERROR_VARIABLE out
  RESULT_VARIABLE status TIMEOUT 900)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the tour gave ${status}:\n${out}")
endif()
no_placeholder_reached("the menus' tour" "${out}")
foreach(wrong "Exception" "couldn't be loaded" "refused" "open URL:")
  string(FIND "${out}" "${wrong}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the tour logged \"${wrong}\":\n${out}")
  endif()
endforeach()

maker_notes(${INPUT} scene noted_scenes)
maker_notes(${INPUT} tap noted_taps)
maker_notes(${INPUT} probe noted_probes)
scene_lines("${out}" scenes)
string(REGEX MATCHALL "[A-Za-z]+" scene_names "${scenes}")
set(tour_scenes Loading Home OnlineMenu Home Track Board Track Home Track Home Track Home)
if(NOT scene_names STREQUAL tour_scenes OR NOT scenes STREQUAL noted_scenes)
  message(FATAL_ERROR "the scenes (tick, name) are not the maker's:\n${scenes}\n--- the maker's:\n${noted_scenes}")
endif()

# The probes: the maker's, as a probes file.
set(probes "frames ${FRAMES}\nscreen 375x812\n")
foreach(probe IN LISTS noted_probes)
  string(REGEX REPLACE "^([0-9]+ [0-9]+ [0-9]+ [0-9]+ [0-9]+ [0-9]+) (.*)$" "\\1 255 8 \\2" line "${probe}")
  string(APPEND probes "probe ${line}\n")
endforeach()
file(WRITE ${run}/tour.probes "${probes}")
execute_process(COMMAND ${CHECK} ${run}/tour.probes ${run}/frames RESULT_VARIABLE checked OUTPUT_VARIABLE said ERROR_VARIABLE wrong)
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "the tour's frames are not the scenes' (${checked}):\n${wrong}${said}")
endif()

# The clicks: one from each tap's block or up to two after it, none at the effects' switch back
# on and the pause.
execute_process(COMMAND ${TONES} ${run}/sound1.wav 1500 OUTPUT_VARIABLE said)
string(REGEX MATCHALL "[0-9]+-[0-9]+" clicks "${said}")
foreach(tap IN LISTS noted_taps)
  string(REGEX REPLACE " .*" "" tick "${tap}")
  string(REGEX REPLACE "^[0-9]+ " "" what "${tap}")
  math(EXPR block "(${tick} - 1) * 1200 / 1024")
  starts_within("${clicks}" ${block} 2 heard)
  if(what STREQUAL "sound on" OR what STREQUAL "pause")
    if(heard)
      message(FATAL_ERROR "a click sounds at the tap \"${what}\" (tick ${tick}, block ${block}): ${said}")
    endif()
  elseif(NOT heard)
    message(FATAL_ERROR "no click from the tap \"${what}\" in tick ${tick} (block ${block}): ${said}")
  endif()
endforeach()

# The preferences: the switches on again, the volume the slider set, the profile option (on
# after a first run) off.
file(READ ${run}/bundle.preferences preferences)
foreach(switch MusicOn SoundOn)
  if(NOT preferences MATCHES "\ni ${switch} 1\n")
    message(FATAL_ERROR "the preferences do not hold ${switch} 1:\n${preferences}")
  endif()
endforeach()
if(NOT preferences MATCHES "\nf Volume 0\\.(49[89][0-9]*|50[01][0-9]*|5)\n")
  message(FATAL_ERROR "the settings' close did not store the volume 0.5:\n${preferences}")
endif()
string(REGEX MATCH "\n@ SaveRoot ([^\n]*)\n" root_line "${preferences}")
string(JSON option ERROR_VARIABLE bad GET "${CMAKE_MATCH_1}" appData profileOption)
if(bad OR NOT option STREQUAL "OFF")
  message(FATAL_ERROR "the saved root does not hold the profile option off (${bad}):\n${preferences}")
endif()

# The services: nothing beyond the start-up's calls and the banner's.
file(STRINGS ${run}/service.log calls)
foreach(call IN LISTS calls)
  if(NOT call MATCHES "^(Facebook (init|activateApp)|Push |MobileAds |EngineAds initialize )")
    message(FATAL_ERROR "the tour called a service beyond the start-up and the banner: \"${call}\"\n(the whole log: ${calls})")
  endif()
endforeach()
list(LENGTH noted_taps taps)
message(STATUS "the menus' tour replayed: ${FRAMES} frames, ${taps} taps")
