# The headless player's start-up cases, each in its own bundle folder under WORK: the expected
# exit code, texts that must appear in its output and texts that must not.
file(REMOVE_RECURSE ${WORK})

# The headless player has the tests' corner probe: every bundle here is the demo scene carrying it.
function(write_data name)
  execute_process(COMMAND ${WRITER} ${WORK}/${name}/Data --demo-scene --corner-probe ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "WritePlayerData ${name} failed (${result}):\n${output}")
  endif()
endfunction()

# expect_run(<bundle> <exit code> [FRAMES count] [SHOWS text...] [HIDES text...] [ENV name=value...]); the
# run's output is left in last_output.
function(expect_run name code)
  cmake_parse_arguments(RUN "" "FRAMES" "SHOWS;HIDES;ENV" ${ARGN})
  if(NOT RUN_FRAMES)
    set(RUN_FRAMES 5)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=TRELM_GIVE_CHANCE_TO_ATTACH_DEBUGGER ${RUN_ENV} ${PLAYER} ${WORK}/${name} ${RUN_FRAMES}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL code)
    message(FATAL_ERROR "${name}: exit ${result}, expected ${code}:\n${output}\n${errors}")
  endif()
  foreach(text IN LISTS RUN_SHOWS)
    string(FIND "${output}" "${text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${name}: \"${text}\" missing from:\n${output}")
    endif()
  endforeach()
  foreach(text IN LISTS RUN_HIDES)
    string(FIND "${output}" "${text}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${name}: \"${text}\" unexpected in:\n${output}")
    endif()
  endforeach()
  set(last_output "${output}" PARENT_SCOPE)
endfunction()

set(native "You can attach a native debugger now if you want")
set(managed "You can attach a managed debugger now if you want")

# The board's corner cells through its loaded grid: 0.84 cells from (-4.2, -9, 0).
set(corners "BoardCornerProbe: cell (0, 0, 0) at (-4.20, -9.00, 0.00)" "BoardCornerProbe: cell (9, 0, 0) at (3.36, -9.00, 0.00)"
  "BoardCornerProbe: cell (0, 19, 0) at (-4.20, 6.96, 0.00)" "BoardCornerProbe: cell (9, 19, 0) at (3.36, 6.96, 0.00)")

write_data(loose)
expect_run(loose 0 SHOWS "Initialize engine version: " "== first scene 'Level0' loaded (3 roots)" "Spawner: spawned Capsule(Clone)"
  ${corners} "== frame 5" HIDES "${native}" "${managed}" "BoardCornerProbe: the board has no grid" "its class is not part of this build")
expect_run(loose 0 SHOWS "${managed}" ENV TRELM_GIVE_CHANCE_TO_ATTACH_DEBUGGER=)

write_data(packed --archive)
if(EXISTS ${WORK}/packed/Data/globalgamemanagers)
  message(FATAL_ERROR "packed: the loose globalgamemanagers is still there")
endif()
expect_run(packed 0 SHOWS "Initialize engine version: " ${corners} "== frame 5")

# The default data, the game's scenes, packed whole: every scene's pair goes into the archive
# (the clips' resource files, named by their paths, stay loose).
execute_process(COMMAND ${WRITER} ${WORK}/game-packed/Data --archive RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB loose RELATIVE ${WORK}/game-packed/Data ${WORK}/game-packed/Data/level* ${WORK}/game-packed/Data/sharedassets*.assets)
if(NOT result EQUAL 0 OR loose OR NOT EXISTS ${WORK}/game-packed/Data/data.trelm3d)
  message(FATAL_ERROR "the game's data did not pack whole (${result}; loose: ${loose}):\n${output}")
endif()
# Its graphics settings preload the first scene's widget shader, warmed when the graphics start.
expect_run(game-packed 0 SHOWS "== preloaded shader variants 'first scene variants' (1 shaders) warmed up\n" "== first scene 'Loading' loaded" "== frame 5")

# The milestone scene's variant collection, written by the data builder and listed in the graphics
# settings, is warmed when the graphics start, before the first scene loads; the demo scene lists
# none.
execute_process(COMMAND ${WRITER} ${WORK}/milestone/Data --milestone RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "WritePlayerData milestone failed (${result}):\n${output}")
endif()
expect_run(milestone 0 FRAMES 2 SHOWS "== preloaded shader variants 'milestone variants' (4 shaders) warmed up\n" "== first scene 'Level0' loaded" "== frame 2")
expect_run(loose 0 FRAMES 1 HIDES "== preloaded shader variants")

foreach(value ON Yes maybe none)
  if(value STREQUAL "none")
    write_data(boot-${value} --boot "wait-for-native-debugger")
    set(shown TRUE)
  else()
    write_data(boot-${value} --boot "wait-for-native-debugger=${value}")
    set(shown FALSE)
    if(NOT value STREQUAL "maybe")
      set(shown TRUE)
    endif()
  endif()
  if(shown)
    expect_run(boot-${value} 0 SHOWS "${native}" "== frame 5")
  else()
    expect_run(boot-${value} 0 SHOWS "== frame 5" HIDES "${native}")
  endif()
endforeach()

write_data(no-managers)
file(REMOVE ${WORK}/no-managers/Data/globalgamemanagers)
expect_run(no-managers 1 SHOWS "No GlobalGameManagers file was found at ${WORK}/no-managers/Data, quitting player!\n   engine initialization failed\n")

write_data(managers-folder)
file(REMOVE ${WORK}/managers-folder/Data/globalgamemanagers)
file(MAKE_DIRECTORY ${WORK}/managers-folder/Data/globalgamemanagers)
expect_run(managers-folder 1 SHOWS "No GlobalGameManagers file was found at" "   engine initialization failed")

write_data(corrupt)
file(WRITE ${WORK}/corrupt/Data/globalgamemanagers "not a serialized file")
expect_run(corrupt 1 SHOWS "PlayerInitEngineNoGraphics settings: Failed to load PlayerSettings (internal index #0)" "   engine initialization failed"
  HIDES "Initialize engine version: ")

write_data(no-scenes --no-scenes)
expect_run(no-scenes 1 SHOWS "No scene is listed in the build settings" HIDES "== frame 1")

foreach(damaged level0 sharedassets0.assets)
  write_data(damaged-${damaged})
  file(WRITE ${WORK}/damaged-${damaged}/Data/${damaged} "not a serialized file, long enough to be read as a header")
  expect_run(damaged-${damaged} 1 SHOWS "HeadlessPlayer: the first scene 'Level0' did not load" HIDES "== frame 1")
endforeach()

# The animation module's script image through the player: the probe's lines, one per case, in
# order, and no missing class, placeholder or exception on the way.
write_data(animation --animation-probe)
expect_run(animation 0 FRAMES 2 SHOWS "== frame 2" HIDES "Exception" "is not implemented yet" "Unable to find")
string(REGEX MATCHALL "AnimationApiProbe: [^\n]*" animation_lines "${last_output}")
set(animation_expected
  "AnimationApiProbe: AnimationLayerMixerPlayable from the null handle: holds the null handle True"
  "AnimationApiProbe: AnimationMixerPlayable from the null handle: holds the null handle True"
  "AnimationApiProbe: AnimationMotionXToDeltaPlayable from the null handle: holds the null handle True"
  "AnimationApiProbe: AnimationOffsetPlayable from the null handle: holds the null handle True"
  "AnimationApiProbe: AnimationPosePlayable from the null handle: holds the null handle True"
  "AnimationApiProbe: AnimationRemoveScalePlayable from the null handle: holds the null handle True"
  "AnimationApiProbe: AnimationScriptPlayable from the null handle: holds the null handle True"
  "AnimationApiProbe: AnimatorControllerPlayable from the null handle: holds the null handle True"
  "AnimationApiProbe: two AnimationMixerPlayable of the null handle: equal True"
  "AnimationApiProbe: AnimationEvent: time 0 function '' string '' object null float 0 int 0 options 0"
  "AnimationApiProbe: AnimatorControllerParameter: name '' type 0 float 0 int 0 bool False equals itself True")
if(NOT animation_lines STREQUAL animation_expected)
  message(FATAL_ERROR "animation: the probe wrote\n${animation_lines}\nexpected\n${animation_expected}\n${last_output}")
endif()

# The director through the player loop (the probe's graph, Tools/HeadlessPlayer/DirectorProbe.h):
# frame by frame, rows 0 and 1 once per fixed step (each right after the probe's own FixedUpdate,
# the loop's own count of the steps), then the frame's delta as behaviours see it, the script
# behaviour's PrepareFrame and rows 2 to 6 once each, in the player loop's order. The graph's
# first evaluation starts it (delta 0); after that its deltas are the frame's, from the third
# frame on the fixed clock's tick of 1/30 s.
write_data(director --director-probe)
expect_run(director 0 FRAMES 8 SHOWS "== frame 8" HIDES "Exception" "is not implemented yet" "rror")
string(REPLACE ";" "," director_text "${last_output}")
string(REPLACE "\n" ";" director_lines "${director_text}")
set(director_frame "")
set(director_steps 0)
foreach(line IN LISTS director_lines)
  if(line MATCHES "^DirectorProbe: (.*)$")
    string(APPEND director_frame "${CMAKE_MATCH_1}|")
  elseif(line MATCHES "^== frame ([0-9]+)$")
    set(number ${CMAKE_MATCH_1})
    if(NOT director_frame MATCHES "^(fixed step\\|row 0\\|row 1\\|)+frame delta ([0-9.]+)\\|PrepareFrame delta ([0-9.]+)\\|row 2\\|row 3\\|row 4\\|row 5\\|row 6\\|$")
      message(FATAL_ERROR "director: frame ${number} ran \"${director_frame}\":\n${last_output}")
    endif()
    set(frame_delta ${CMAKE_MATCH_2})
    set(graph_delta ${CMAKE_MATCH_3})
    if(number EQUAL 1)
      set(frame_delta "0.000000")
    elseif(number GREATER 2 AND NOT frame_delta STREQUAL "0.033333")
      message(FATAL_ERROR "director: frame ${number} lasted ${frame_delta} s, not the clock's 1/30 s")
    endif()
    if(NOT graph_delta STREQUAL frame_delta)
      message(FATAL_ERROR "director: frame ${number}'s PrepareFrame delta ${graph_delta}, expected ${frame_delta}:\n${last_output}")
    endif()
    string(REGEX MATCHALL "fixed step" steps "${director_frame}")
    list(LENGTH steps count)
    math(EXPR director_steps "${director_steps} + ${count}")
    set(director_frame "")
  endif()
endforeach()
# One step per 0.02 s of the 0.24 s the eight frames add (0.02 twice, then six of 1/30).
if(NOT director_steps EQUAL 12)
  message(FATAL_ERROR "director: ${director_steps} fixed steps in 8 frames, expected 12:\n${last_output}")
endif()

# Audio on the outputs headless runs choose, and with audio switched off in the settings.
set(audio_failures "FMOD failed" "Unable to initalize any audio device" "nosound output" "audio settings could not be read")
write_data(audio-memory --boot "audio-output=memory")
expect_run(audio-memory 0 SHOWS "== frame 5" HIDES ${audio_failures})
write_data(audio-none --boot "audio-output=none")
expect_run(audio-none 0 SHOWS "== frame 5" HIDES ${audio_failures})
write_data(audio-disabled --audio "m_DisableAudio=1" --boot "audio-output=memory")
expect_run(audio-disabled 0 SHOWS "== frame 5" HIDES ${audio_failures})
execute_process(COMMAND ${WRITER} ${WORK}/audio-bad/Data --audio "m_Loudness=1" RESULT_VARIABLE result ERROR_VARIABLE errors)
if(result EQUAL 0 OR NOT errors MATCHES "no audio setting is named \"m_Loudness\"")
  message(FATAL_ERROR "audio-bad: WritePlayerData took an unknown audio setting (${result}): ${errors}")
endif()
# The demo scene's own options without it (the default data is the game), and the demo beside
# another first scene, are refused.
foreach(options "--corner-probe" "--director-probe" "--save-probe" "--animation-probe" "--audio-source" "--demo-scene;--game" "--demo-scene;--game-board")
  execute_process(COMMAND ${WRITER} ${WORK}/refused/Data ${options} RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(result EQUAL 0 OR NOT errors MATCHES "go on the demo scene: give --demo-scene|each choose the first scene" OR EXISTS ${WORK}/refused/Data/level0)
    message(FATAL_ERROR "WritePlayerData ${options} was not refused (${result}): ${errors}")
  endif()
endforeach()

# A source that plays its clip on awake, heard through the WAV output: the file holds sound from
# the clip's onset for exactly its 2400 frames, then silence. Headless, the output is mixed on the
# host's fixed clock (a 30th of a second a frame: 1,600 samples at 48 kHz; the 60th frame's update
# reads 59 ticks), so 60 frames hold the clip, the file keeps pace with game time and a second run
# writes the same bytes.
foreach(run audio-source audio-source-again)
  write_data(${run} --audio-source --boot "audio-output=wav:${WORK}/${run}/heard.wav")
  expect_run(${run} 0 FRAMES 60 SHOWS "== first scene 'Level0' loaded (4 roots)" "== frame 60" HIDES ${audio_failures})
  execute_process(COMMAND ${WAVONSET} ${WORK}/${run}/heard.wav RESULT_VARIABLE result OUTPUT_VARIABLE heard)
  if(NOT result EQUAL 0 OR NOT heard MATCHES "WavOnset: onset [0-9]+ sounding 2400 of 94400 frames")
    message(FATAL_ERROR "${run}: the clip is not heard whole once (${result}): ${heard}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/audio-source/heard.wav ${WORK}/audio-source-again/heard.wav RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "two identical headless runs wrote different WAV files")
endif()
