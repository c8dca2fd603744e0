# The game from its first scene: the replay maker's level-one file (INPUT, ReplayMaker --game:
# the loading screen, the home screen's first track, the track's play, level 1 steered to its
# clear, Next on the level-cleared screen, level 2's first frames) replayed on the data writer's
# default data, headless with a capture, the sound into a WAV file and the service log, each pass
# in its own bundle with its own preferences.
# PASS 1 or 2 runs one replay into WORK/pass<PASS> (the two are separate tests, run side by
# side); PASS compare checks what they left:
#   - both passes drew the same frames (FrameHashes), wrote the same sound bytes, logged the same
#     scenes, board lines and service calls and left the same preferences;
#   - the scenes "Loading", "Home", "Track", "Board" (and "Board" again after Next) became the
#     active one in the ticks the maker noted, the board's lines came in the maker's ticks;
#   - the frames: the loading bar at 50 % and full with its label, the home screen's buttons, the
#     track's title and buttons, the board's first frame (the monsters placed by then, the waiting
#     capsule), its HUD at "1 / 130", the level-cleared popup at rest with its score and time
#     (against the reviewed reference REFERENCE), level 2's HUD at "2 / 130" (PROBES,
#     KitProbeCheck, and GameBoardCheck);
#   - the sounds (WavTones): the theme from the first block through the home and track scenes
#     (each resumes it on a sound manager of its own) and the board to the level's end, again on
#     level 2's board; the clear clip as the home screen starts and at each clear; a click at
#     each tap; the popup cue as the track's ranking panel starts; the level-cleared clip after
#     the last clear and the level-cleared screen's clip with its line;
#   - the services: both ad networks initialised once, the banner made at the bottom centre,
#     hidden on the loading screen and shown by each later screen's rule; the loading
#     placement's count run out (one interstitial, shown before the home screen, its count
#     restarted) and the level end's not; the push client started and its ids saved; the social
#     client initialised and the app activated; no rating request;
#   - the preferences file: one saved root, first-run set up, track 0 at level 2 with the score
#     and seconds the level-cleared popup showed, skin 0 owned and chosen, both sound switches
#     on; no temporary file beside it.
# The loading screen sets the frame rate to 40: every tick of the run is 1/40 s, 1200 samples of
# the 48 kHz sound file; a sound a tick t starts is in the file from block (t - 1) * 1200 / 1024.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/NoPlaceholderReached.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/BoardLines.cmake)
maker_frames(${INPUT} game FRAMES)
include(${CMAKE_CURRENT_LIST_DIR}/BoardTones.cmake)
if(PASS MATCHES "^[12]$")
  set(run ${WORK}/pass${PASS})
  file(REMOVE_RECURSE ${run})
  execute_process(COMMAND ${WRITER} ${run}/bundle/Data RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT written EQUAL 0)
    message(FATAL_ERROR "the data writer failed on the game (${written}):\n${err}${out}")
  endif()
  execute_process(COMMAND ${PROGRAM} --headless --frames ${FRAMES} --bundle ${run}/bundle --replay ${INPUT} --capture ${run}/frames --log-draws
    --log-scenes -audio-output wav:${run}/sound${PASS}.wav -service-log ${run}/service.log OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status
    TIMEOUT 900)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the replay ${PASS} gave ${status}:\n${out}")
  endif()
  no_placeholder_reached("the game's first level" "${out}")
  foreach(wrong "Exception" "couldn't be loaded" "refused")
    string(FIND "${out}" "${wrong}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the replay ${PASS} logged \"${wrong}\":\n${out}")
    endif()
  endforeach()
  execute_process(COMMAND ${HASHES} ${run}/frames OUTPUT_FILE ${run}/hashes RESULT_VARIABLE hashed)
  if(NOT hashed EQUAL 0)
    message(FATAL_ERROR "no frame hashes of the replay ${PASS}")
  endif()
  file(WRITE ${run}/output "${out}")
  return()
elseif(NOT PASS STREQUAL "compare")
  message(FATAL_ERROR "PASS is 1, 2 or compare, not \"${PASS}\"")
endif()

set(run ${WORK}/pass1)
foreach(pass 1 2)
  file(READ ${WORK}/pass${pass}/output out${pass})
  board_lines("${out${pass}}" board${pass})
  scene_lines("${out${pass}}" scenes${pass})
  file(READ ${WORK}/pass${pass}/hashes hashes${pass})
  file(READ ${WORK}/pass${pass}/bundle.preferences preferences${pass})
  file(READ ${WORK}/pass${pass}/service.log services${pass})
  file(SHA256 ${WORK}/pass${pass}/sound${pass}.wav sound${pass})
  file(GLOB left ${WORK}/pass${pass}/bundle.preferences.*)
  # The generation before the last write is kept on purpose.
  list(FILTER left EXCLUDE REGEX "\\.preferences\\.previous$")
  if(left)
    message(FATAL_ERROR "the replay ${pass} left temporary files beside its preferences: ${left}")
  endif()
endforeach()
string(REGEX MATCHALL "[^\n]+\n" frame_lines "${hashes1}")
list(LENGTH frame_lines counted)
if(NOT counted EQUAL FRAMES OR NOT hashes1 STREQUAL hashes2)
  message(FATAL_ERROR "the two replays drew different frames (or other than ${FRAMES})")
endif()
if(NOT sound1 STREQUAL sound2)
  message(FATAL_ERROR "the two replays wrote different sound files")
endif()
foreach(what board scenes services preferences)
  if(NOT ${what}1 STREQUAL ${what}2)
    message(FATAL_ERROR "the two replays differ in their ${what}:\n${${what}1}\n---\n${${what}2}")
  endif()
endforeach()

# The maker's notes: its scenes and board lines in its ticks, its taps.
maker_notes(${INPUT} scene noted_scenes)
maker_notes(${INPUT} line noted_lines)
maker_notes(${INPUT} tap noted_taps)
list(SUBLIST scenes1 0 4 first_scenes)
string(REGEX MATCHALL "[A-Za-z]+" scene_names "${scenes1}")
if(NOT scene_names STREQUAL "Loading;Home;Track;Board;Board" OR NOT first_scenes STREQUAL noted_scenes)
  message(FATAL_ERROR "the scenes (tick, name) are not the maker's, then the board again:\n${scenes1}\n--- the maker's:\n${noted_scenes}")
endif()
if(NOT board1 STREQUAL noted_lines)
  message(FATAL_ERROR "the replay's board lines (tick, line) are not the maker's:\n${board1}\n--- the maker's:\n${noted_lines}")
endif()
string(REGEX MATCH "Board: level cleared \\(mode 0, level 1, score ([0-9]+)\\)" cleared_line "${board1}")
set(score ${CMAKE_MATCH_1})
if(NOT score MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "the replay did not clear level 1 of track 0:\n${board1}")
endif()
list(GET scenes1 4 level_two)
string(REGEX REPLACE " .*" "" level_two_tick "${level_two}")

# The preferences: one saved root after the first run's set-up, track 0 at level 2 with the
# level's score and seconds, skin 0 owned and chosen, both switches on.
string(REGEX MATCHALL "\n@ SaveRoot " roots "${preferences1}")
list(LENGTH roots root_count)
string(REGEX MATCH "\n@ SaveRoot ([^\n]*)\n" root_line "${preferences1}")
set(root "${CMAKE_MATCH_1}")
if(NOT root_count EQUAL 1 OR root STREQUAL "")
  message(FATAL_ERROR "the preferences do not hold one saved root:\n${preferences1}")
endif()
string(JSON initialised ERROR_VARIABLE bad GET "${root}" initialised)
string(JSON level ERROR_VARIABLE bad GET "${root}" appData track0 level)
string(JSON seconds ERROR_VARIABLE bad GET "${root}" appData track0 totalSeconds)
string(JSON saved_score ERROR_VARIABLE bad GET "${root}" appData track0 totalScore)
string(JSON owned ERROR_VARIABLE bad GET "${root}" appData ownedSkins)
string(JSON skin ERROR_VARIABLE bad GET "${root}" skin)
string(JSON push ERROR_VARIABLE bad GET "${root}" appData pushPlayerId)
if(bad OR NOT initialised STREQUAL "ON" OR NOT level EQUAL 2 OR NOT saved_score EQUAL score OR NOT seconds MATCHES "^[1-9][0-9]*$"
    OR NOT owned MATCHES "^\\[ *0 *\\]$" OR NOT skin EQUAL 0 OR NOT push STREQUAL "test-push-player")
  message(FATAL_ERROR "the saved root is not the first level's result after a first run (${bad}):\n${root}")
endif()
foreach(switch MusicOn SoundOn)
  if(NOT preferences1 MATCHES "\ni ${switch} 1\n")
    message(FATAL_ERROR "the preferences do not hold ${switch} 1:\n${preferences1}")
  endif()
endforeach()

# The frames: the probes file's, then the labels, the board and the level-cleared popup.
function(frame_name frame out)
  string(LENGTH "000000${frame}" digits)
  math(EXPR digits "${digits} - 6")
  string(SUBSTRING "000000${frame}" ${digits} 6 name)
  set(${out} ${run}/frames/frame-${name}.png PARENT_SCOPE)
endfunction()
execute_process(COMMAND ${CHECK} ${PROBES} ${run}/frames RESULT_VARIABLE checked OUTPUT_VARIABLE said ERROR_VARIABLE wrong)
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "the game's frames are not the scenes' (${checked}):\n${wrong}${said}")
endif()
# The frame the tick t drew is frame t + 2. The home screen and the track scene as they show
# before their taps, the board's first frame once the maker saw the monsters placed.
list(GET noted_taps 0 home_tap)
list(GET noted_taps 1 play_tap)
list(GET noted_taps 2 next_tap)
foreach(tap home_tap play_tap next_tap)
  string(REGEX REPLACE " .*" "" ${tap} "${${tap}}")
endforeach()
file(STRINGS ${INPUT} monsters REGEX "^# monster [0-9]+ ")
set(placed -1)
foreach(monster IN LISTS monsters)
  string(REGEX REPLACE "^# monster ([0-9]+) .*" "\\1" tick "${monster}")
  if(tick LESS next_tap AND tick GREATER placed)
    set(placed ${tick})
  endif()
endforeach()
math(EXPR board_frame "${placed} + 2")
frame_name(${board_frame} board_png)
execute_process(COMMAND ${BOARDCHECK} --board ${board_png} ${INPUT} ${placed} RESULT_VARIABLE checked OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "the board's first frame (tick ${placed}) is not the placed monsters and the waiting capsule:\n${said}")
endif()
math(EXPR rest_frame "${next_tap} + 1")
frame_name(${rest_frame} rest_png)
execute_process(COMMAND ${BOARDCHECK} --cleared ${rest_png} ${REFERENCE} ${score} ${seconds} OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE checked)
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "the level-cleared popup at rest (frame ${rest_frame}) is not as laid out with score ${score} and time ${seconds}:\n${said}")
endif()
math(EXPR home_frame "${home_tap} + 1")
math(EXPR track_frame "${play_tap} + 1")
math(EXPR hud_one_frame "${board_frame} + 1")
# The loading label, the first track's caption, the track's two titles and play, the HUD's level.
foreach(entry "50|0|-40|Loading 50%" "100|0|-40|Loading 100%" "${home_frame}|0|220|Easy track" "${track_frame}|0|200|Easy track"
    "${track_frame}|0|360|Easy track" "${track_frame}|0|-150|Play" "${hud_one_frame}|-100|386|1 / 130" "${FRAMES}|-100|386|2 / 130")
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 frame)
  list(GET entry 1 x)
  list(GET entry 2 y)
  list(GET entry 3 text)
  frame_name(${frame} png)
  execute_process(COMMAND ${BOARDCHECK} --label ${png} ${x} ${y} "${text}" RESULT_VARIABLE checked OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(NOT checked EQUAL 0)
    message(FATAL_ERROR "frame ${frame} does not show \"${text}\" at (${x}, ${y}):\n${said}")
  endif()
endforeach()

# The sounds, each from the block of the tick that starts it or up to MOST blocks after.
function(block_of tick out)
  math(EXPR block "(${tick} - 1) * 1200 / 1024")
  set(${out} ${block} PARENT_SCOPE)
endfunction()
function(expect_from what hertz tick most)
  block_of(${tick} block)
  set(said "${heard_${hertz}}")
  string(REGEX MATCHALL "[0-9]+-[0-9]+" runs "${said}")
  starts_within("${runs}" ${block} ${most} heard)
  if(heard)
    return()
  endif()
  message(FATAL_ERROR "no ${what} (${hertz} Hz) starts in blocks ${block}-${block}+${most}: ${said}")
endfunction()
list(GET scenes1 1 home_scene)
list(GET scenes1 2 track_scene)
list(GET scenes1 3 board_scene)
foreach(scene home_scene track_scene board_scene)
  string(REGEX REPLACE " .*" "" ${scene} "${${scene}}")
endforeach()
set(run ${WORK}/pass1)
listen(${run}/sound1.wav 1500 880 2640 1760 1320 392 494 587)
foreach(tap ${home_tap} ${play_tap} ${next_tap})
  expect_from("click of the tap in tick ${tap}" 1500 ${tap} 2)
endforeach()
string(REGEX MATCHALL "[0-9]+-[0-9]+" clicks "${heard_1500}")
# A click (50 ms) spans more than a block; a run in one block is the file's cut-off last block.
set(click_count 0)
foreach(click IN LISTS clicks)
  string(REGEX REPLACE "-.*" "" from "${click}")
  string(REGEX REPLACE ".*-" "" to "${click}")
  if(to GREATER from)
    math(EXPR click_count "${click_count} + 1")
  endif()
endforeach()
if(NOT click_count EQUAL 3)
  message(FATAL_ERROR "the clicks sound in blocks ${clicks}, not at the three taps alone")
endif()
expect_from("home screen's clear clip" 880 ${home_scene} 2)
expect_from("track ranking panel's popup cue" 2640 ${track_scene} 2)
clear_ticks(${INPUT} clears)
foreach(tick IN LISTS clears)
  expect_from("clear clip of the clear in tick ${tick}" 880 ${tick} 2)
  set(last_clear ${tick})
endforeach()
list(FILTER board1 INCLUDE REGEX " Board: level cleared ")
string(REGEX REPLACE " .*" "" cleared_tick "${board1}")
expect_from("level-cleared screen's clip" 1760 ${cleared_tick} 2)
# The level-cleared clip between the last clear and the screen (the board's second of waiting).
tone_blocks(1320 level_cleared_first level_cleared_last)
block_of(${last_clear} last_clear_block)
block_of(${cleared_tick} cleared_block)
if(level_cleared_first LESS last_clear_block OR level_cleared_first GREATER cleared_block)
  message(FATAL_ERROR "the level-cleared clip starts in block ${level_cleared_first}, not between the last clear's ${last_clear_block} and the screen's ${cleared_block}")
endif()
# The theme's three tones take turns every 2/3 s (31 blocks), and each scene that plays or
# resumes it starts it afresh: heard without a gap longer than a scene's switch from the first
# block through the home, track and board scenes to the level-cleared clip, not after it until
# level 2's board, and again from that board on.
block_of(${home_scene} home_block)
block_of(${board_scene} board_block)
block_of(${level_two_tick} level_two_block)
set(theme_runs "")
foreach(hertz 392 494 587)
  string(REGEX MATCHALL "[0-9]+-[0-9]+" runs "${heard_${hertz}}")
  list(APPEND theme_runs ${runs})
endforeach()
list(SORT theme_runs COMPARE NATURAL)
set(covered -1)
set(heard_level_two OFF)
math(EXPR level_end "${level_cleared_first} + 1")
math(EXPR level_two_early "${level_two_block} - 1")
math(EXPR level_two_late "${level_two_block} + 2")
foreach(tone_run IN LISTS theme_runs)
  string(REGEX REPLACE "-.*" "" from "${tone_run}")
  string(REGEX REPLACE ".*-" "" to "${tone_run}")
  if(from GREATER_EQUAL level_two_block AND from LESS_EQUAL level_two_late)
    set(heard_level_two ON)
  endif()
  if(to GREATER level_end AND from LESS level_two_early)
    message(FATAL_ERROR "the theme sounds in blocks ${from}-${to}, after the level's end (${level_cleared_first}-${level_two_block})")
  endif()
  math(EXPR reach "${covered} + 3")
  if(from LESS_EQUAL reach AND to GREATER covered AND from LESS level_end)
    set(covered ${to})
  endif()
endforeach()
# The clip stops the theme: its last block may be the one before the clip's first.
math(EXPR theme_end "${level_cleared_first} - 1")
if(covered LESS theme_end OR NOT heard_level_two)
  message(FATAL_ERROR "the theme is not heard from the first block to the level-cleared clip (block ${level_cleared_first}; the menus from block ${home_block}, the board from ${board_block}) but up to block ${covered}, or not on level 2's board (${heard_level_two}): ${theme_runs}")
endif()

# The services: the whole log, so that nothing else (a rating request, a second initialisation)
# is in it.
string(REPLACE "\n" ";" calls "${services1}")
set(request "keywords=game childDirected=1 birthday=1985-01-01 gender=0 extras=contentRating:everyone")
set(startup
  "Facebook init" "Push startInit" "Push setReceivedHandler" "Push setOpenedHandler" "Push inFocusDisplay 2" "Push endInit" "Push idsAvailable"
  "MobileAds setPauseOnBackground 0" "MobileAds initialize trelm-game-app" "MobileAds createRewarded trelm-game-rewarded"
  "MobileAds load rewarded trelm-game-rewarded testDevices=test-device-simulator,test-device-phone ${request}"
  "MobileAds createBanner trelm-game-banner size=smart position=1" "MobileAds load banner trelm-game-banner testDevices= ${request}"
  "MobileAds createInterstitial trelm-game-interstitial" "MobileAds load interstitial trelm-game-interstitial testDevices= ${request}"
  "EngineAds initialize trelm-game-engine-ads testMode=1" "Facebook activateApp")
# The loading screen hides the banner, its end shows the interstitial (loaded again after it);
# the home screen, the track and both boards show the banner by their rules.
set(screens
  "MobileAds hide banner trelm-game-banner" "MobileAds show interstitial trelm-game-interstitial" "MobileAds destroy interstitial trelm-game-interstitial"
  "MobileAds createInterstitial trelm-game-interstitial" "MobileAds load interstitial trelm-game-interstitial testDevices= ${request}"
  "MobileAds show banner trelm-game-banner" "MobileAds show banner trelm-game-banner" "MobileAds show banner trelm-game-banner"
  "MobileAds show banner trelm-game-banner")
set(expected ${startup} ${screens} "")
if(NOT calls STREQUAL expected)
  string(REPLACE ";" "\n" calls "${calls}")
  string(REPLACE ";" "\n" expected "${expected}")
  message(FATAL_ERROR "the service log is\n${calls}\nnot\n${expected}")
endif()
string(REGEX MATCHALL "Ads: placement restarts [a-zA-Z]+ -> [0-9]+" restarts "${out1}")
if(NOT restarts STREQUAL "Ads: placement restarts loading -> 1")
  message(FATAL_ERROR "the placements restarted are \"${restarts}\", not the loading screen's alone")
endif()
message(STATUS "the first level replayed alike twice through the game's scenes: ${FRAMES} frames, score ${score} in ${seconds} s")
