# Runs the player headless on bundles the data writer made: the demo scene complete (with its
# script behaviour's lines), without "boot.config", without "globalgamemanagers", with a damaged
# first scene (loaded at once, and behind the splash screen) or none behind the splash, the
# milestone scene captured against its reference image; and with a bad host option.
function(run_player bundle expected_status)
  execute_process(COMMAND ${PROGRAM} --headless --frames 5 --bundle ${bundle} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  set(all "${err}${out}" PARENT_SCOPE)
  if(NOT status EQUAL ${expected_status})
    message(FATAL_ERROR "${bundle}: exit ${status}, expected ${expected_status}:\n${err}${out}")
  endif()
endfunction()

function(expect_lines text)
  foreach(line IN LISTS ARGN)
    string(FIND "${text}" "${line}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "missing line '${line}' in:\n${text}")
    endif()
  endforeach()
endfunction()

file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${WRITER} ${WORK}/complete/Data --demo-scene RESULT_VARIABLE written OUTPUT_QUIET)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed (${written})")
endif()
file(COPY ${WORK}/complete/ DESTINATION ${WORK}/no-boot-config)
file(REMOVE ${WORK}/no-boot-config/Data/boot.config)
file(COPY ${WORK}/complete/ DESTINATION ${WORK}/no-managers)
file(REMOVE ${WORK}/no-managers/Data/globalgamemanagers)

run_player(${WORK}/complete 0)
expect_lines("${all}" "Built from 'trunk' branch, Version '2019.1.12f1', Build type 'Release', Scripting Backend 'tarnix'"
  "-> registered mono modules 0x" "-> applicationDidFinishLaunching()" "-> applicationDidBecomeActive()"
  "Initialize engine version: 2019.1.12f1" "-> applicationWillResignActive()" "-> applicationDidEnterBackground()"
  "-> applicationWillTerminate()")
# The run's last line: the frames (the five, then the resignation's pause frame) and the times.
if(NOT all MATCHES "trelm_player: 5 frames and 1 at the quit in [0-9]+\\.[0-9][0-9] s, after a start-up of [0-9]+\\.[0-9][0-9] s\n")
  message(FATAL_ERROR "no run summary line:\n${all}")
endif()
string(FIND "${all}" "no boot config" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "a bundle with boot.config reported none:\n${all}")
endif()
# The demo scene's data (tools/play --demo-scene) runs without an error or a warning (with sound
# off: the machine running the tests may have no sound device). An error or a warning is logged with its
# "(Filename: ...)" line, a shader's with "ERROR:" or "WARNING:" (lower-case "error" is no sign:
# the GL extensions list has GL_KHR_no_error).
execute_process(COMMAND ${PROGRAM} --headless --frames 5 --bundle ${WORK}/complete -audio-output none OUTPUT_VARIABLE out ERROR_VARIABLE err
  RESULT_VARIABLE status TIMEOUT 120)
# Under the sanitizers the heap lies above 16 GB, which the allocator notes.
string(REGEX REPLACE "Using memoryadresses from more than 16GB of memory\n \n\\(Filename: Runtime/Allocator/TrelmDefaultAllocator Line: [0-9]+\\)"
  "" default_run "${err}${out}")
if(NOT status EQUAL 0 OR default_run MATCHES "\\(Filename: |ERROR|WARNING|[Ff]ailed|Could not")
  message(FATAL_ERROR "the demo data's run gave ${status} or an error or a warning:\n${err}${out}")
endif()
# A headless run repeats itself: the same run again logs the same bytes (the run summary's
# times on standard output aside).
set(first_log "${err}")
execute_process(COMMAND ${PROGRAM} --headless --frames 5 --bundle ${WORK}/complete -audio-output none OUTPUT_QUIET ERROR_VARIABLE err
  RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0 OR NOT err STREQUAL first_log)
  message(FATAL_ERROR "the demo data's second run gave ${status} or another log:\n${first_log}\n--- then ---\n${err}")
endif()

# On the machine's own sound device (none on a test machine) the start is quiet: no line of the
# sound library's, and at most one saying it runs on no sound.
execute_process(COMMAND ${PROGRAM} --headless --frames 2 --bundle ${WORK}/complete OUTPUT_VARIABLE out ERROR_VARIABLE err
  RESULT_VARIABLE status TIMEOUT 120)
string(REGEX MATCHALL "FMOD initialized on nosound output|running on emulated software output" off "${err}${out}")
list(LENGTH off offs)
if(NOT status EQUAL 0 OR "${err}${out}" MATCHES "ALSA lib|\\(Filename: Modules/Audio" OR offs GREATER 1)
  message(FATAL_ERROR "the run on the machine's sound device gave ${status} or was not quiet:\n${err}${out}")
endif()

# The first scene's script behaviour, Game.Spawner, on the fixed 30 Hz clock: Start clones the
# capsule, the coroutine moves the clone a unit a frame, and after 0.5 s the clone is gone and
# the coroutine sees it equal null and ends.
execute_process(COMMAND ${PROGRAM} --headless --frames 20 --bundle ${WORK}/complete OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the spawner run exited ${status}:\n${err}${out}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/NoPlaceholderReached.cmake)
no_placeholder_reached("the spawner run" "${err}${out}")
string(REGEX MATCHALL "Spawner: [^\n]*" spawner "${out}")
set(expected "Spawner: spawned Capsule(Clone)")
foreach(frame RANGE 1 16)
  math(EXPR y "10 - ${frame}")
  list(APPEND expected "Spawner: frame ${frame}: Capsule(Clone) at y ${y}")
endforeach()
list(APPEND expected "Spawner: frame 17: obj == null")
if(NOT spawner STREQUAL expected)
  message(FATAL_ERROR "the spawner wrote:\n${spawner}\nexpected:\n${expected}\nin:\n${err}${out}")
endif()

# A driver older than the device's level is refused at the graphics start-up: the test hook
# makes llvmpipe report OpenGL 2.0 to the check of the player's ES 3.0 device.
execute_process(COMMAND ${PROGRAM} --headless --frames 5 --bundle ${WORK}/complete -force-reported-gl-version 2.0
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 1
   OR NOT "${err}${out}" MATCHES "PlayerInitEngineGraphics: GPU not supported; OpenGL ES 3\\.0 is required\\. Your GPU \\(llvmpipe[^\n]*\\) or OpenGL ES drivers only supports OpenGL 2\\.0\n"
   OR NOT "${err}${out}" MATCHES "gfx intialization failed" OR "${err}${out}" MATCHES "Spawner: spawned")
  message(FATAL_ERROR "the run with an old driver gave ${status}:\n${err}${out}")
endif()

# The device and language the start-up reports: the reference phone unless --device names
# another; the language from LANG when LANGUAGE is unset (pt-BR is the engine's 28).
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LANGUAGE LANG=pt_BR.UTF-8 ${PROGRAM} --headless --frames 1 --bundle ${WORK}/complete
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0 OR NOT "${err}${out}" MATCHES "-> device iPhone10,3 \\(generation 39, 458 dpi\\), system language 28 \\(pt-BR\\)")
  message(FATAL_ERROR "the pt_BR run gave ${status}:\n${err}${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LANGUAGE LANG=C ${PROGRAM} --headless --frames 1 --device iPad6,7 --bundle ${WORK}/complete
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0 OR NOT "${err}${out}" MATCHES "-> device iPad6,7 \\(generation 27, 264 dpi\\), system language 42 \\(none\\)")
  message(FATAL_ERROR "the iPad6,7 run gave ${status}:\n${err}${out}")
endif()
execute_process(COMMAND ${PROGRAM} --headless --frames 1 --device "iPad 6,7" --bundle ${WORK}/complete RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 2 OR NOT err MATCHES "bad value for --device: 'iPad 6,7'")
  message(FATAL_ERROR "a bad --device gave ${status}: ${err}")
endif()

run_player(${WORK}/no-boot-config 0)
string(REGEX MATCHALL "no boot config - using default values" found "${all}")
list(LENGTH found count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "the no-boot.config line came ${count} times:\n${all}")
endif()

run_player(${WORK}/no-managers 1)
expect_lines("${all}" "   engine initialization failed")

# A first scene whose file does not read ends the start-up.
file(COPY ${WORK}/complete/ DESTINATION ${WORK}/damaged-level)
file(WRITE ${WORK}/damaged-level/Data/level0 "not a serialized file, long enough to be read as a header")
run_player(${WORK}/damaged-level 1)
expect_lines("${all}" "could not be opened; the scene loads empty." "   first scene load failed")
# Behind the splash screen the damaged scene fails when its load finishes, past the splash's
# logos (2.5 s with its fade, WritePlayerData --splash): the run ends there.
execute_process(COMMAND ${WRITER} ${WORK}/damaged-behind-splash/Data --demo-scene --splash RESULT_VARIABLE written OUTPUT_QUIET)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed with --splash (${written})")
endif()
file(WRITE ${WORK}/damaged-behind-splash/Data/level0 "not a serialized file, long enough to be read as a header")
execute_process(COMMAND ${PROGRAM} --headless --frames 90 --bundle ${WORK}/damaged-behind-splash --log-draws OUTPUT_VARIABLE out
  ERROR_VARIABLE out RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 1 OR NOT out MATCHES "could not be opened; the scene loads empty\\..*draws: frame 60,.*   first scene load failed\n"
   OR out MATCHES "draws: frame 61,")
  message(FATAL_ERROR "the damaged scene behind the splash gave ${status}:\n${out}")
endif()
# And without a scene to load the start-up ends before the first frame.
execute_process(COMMAND ${WRITER} ${WORK}/no-scenes-behind-splash/Data --no-scenes --splash RESULT_VARIABLE written OUTPUT_QUIET)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed with --no-scenes --splash (${written})")
endif()
execute_process(COMMAND ${PROGRAM} --headless --frames 5 --bundle ${WORK}/no-scenes-behind-splash --log-draws OUTPUT_VARIABLE out
  ERROR_VARIABLE out RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 1 OR NOT out MATCHES "No scene is listed in the build settings.*   first scene load failed\n" OR out MATCHES "draws: frame")
  message(FATAL_ERROR "no scene behind the splash gave ${status}:\n${out}")
endif()

execute_process(COMMAND ${PROGRAM} --frames 0 RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 2 OR NOT err MATCHES "bad value for --frames")
  message(FATAL_ERROR "a bad --frames gave ${status}: ${err}")
endif()
# A misspelt host option is refused by name, before anything runs (as a boot option the
# headless run would never end).
execute_process(COMMAND ${PROGRAM} --headless --frame 5 --bundle ${WORK}/complete RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
  TIMEOUT 60)
if(NOT status EQUAL 2 OR NOT err MATCHES "unknown option '--frame'" OR out MATCHES "applicationDidFinishLaunching")
  message(FATAL_ERROR "a misspelt host option gave ${status}:\n${err}${out}")
endif()

# Headless with --capture: every presented frame lands as a PNG of the screen's pixel size (the
# five frames and the resignation's extra one, less the first: showing the game UI fills the new
# surface without presenting).
execute_process(COMMAND ${PROGRAM} --headless --frames 5 --bundle ${WORK}/complete --capture ${WORK}/capture
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the capture run exited ${status}:\n${err}${out}")
endif()
file(GLOB frames ${WORK}/capture/frame-*.png)
list(LENGTH frames count)
if(NOT count EQUAL 5)
  message(FATAL_ERROR "the capture run wrote ${count} frames, expected 5")
endif()
# The run's last line says where the frames went.
if(NOT out MATCHES "trelm_player: 5 frames and 1 at the quit in [0-9.]+ s, after a start-up of [0-9.]+ s; frames captured in ${WORK}/capture\n")
  message(FATAL_ERROR "the capture run's last line does not name its folder:\n${out}")
endif()
# The PNG header's width and height (big-endian, bytes 16 to 23): 750 x 1334.
file(READ ${WORK}/capture/frame-000001.png header OFFSET 16 LIMIT 8 HEX)
if(NOT header STREQUAL "000002ee00000536")
  message(FATAL_ERROR "the captured frame's size is ${header}, expected 750 x 1334")
endif()

# A screen whose pixel size the GLES surface cannot hold is refused before launch; the largest
# side (16384 pixels on Mesa's renderer) still runs, as the 4096 x 1 points at 4 here.
execute_process(COMMAND ${PROGRAM} --headless --frames 2 --bundle ${WORK}/complete --screen 4097x1@4 --capture ${WORK}/too-wide
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 2 OR NOT err MATCHES "trelm_player: the screen 4097 x 1 at 4 is 16388 x 4 pixels; the GLES surface holds at most" OR out MATCHES "applicationDidFinishLaunching")
  message(FATAL_ERROR "a screen too large for the surface gave ${status}:\n${err}${out}")
endif()
execute_process(COMMAND ${PROGRAM} --headless --frames 2 --bundle ${WORK}/complete --screen 4096x1@4 --capture ${WORK}/widest
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/widest/frame-000001.png)
  message(FATAL_ERROR "the widest screen gave ${status}:\n${err}${out}")
endif()

# A capture that cannot be written ends the run with exit 1: a folder under a regular file is
# refused before launch; a frame whose file cannot be made ends the run at that frame.
file(WRITE ${WORK}/plain-file "")
execute_process(COMMAND ${PROGRAM} --headless --frames 5 --bundle ${WORK}/complete --capture ${WORK}/plain-file/frames
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 1 OR NOT err MATCHES "trelm_player: no capture folder '[^']*/plain-file/frames'" OR out MATCHES "applicationDidFinishLaunching")
  message(FATAL_ERROR "a capture folder under a file gave ${status}:\n${err}${out}")
endif()
file(MAKE_DIRECTORY ${WORK}/blocked-capture/frame-000002.png)
execute_process(COMMAND ${PROGRAM} --headless --frames 5 --bundle ${WORK}/complete --capture ${WORK}/blocked-capture
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
string(REGEX MATCHALL "capture: cannot write" failures "${err}")
list(LENGTH failures count)
if(NOT status EQUAL 1 OR NOT count EQUAL 1 OR NOT err MATCHES "trelm_player: the capture failed" OR EXISTS ${WORK}/blocked-capture/frame-000003.png)
  message(FATAL_ERROR "an unwritable frame gave ${status}, ${count} errors:\n${err}${out}")
endif()

# A window presents to itself: --capture without --headless is refused before a window opens
# (the display named here does not exist; without the refusal the run fell back to headless).
execute_process(COMMAND ${CMAKE_COMMAND} -E env DISPLAY=:4093 ${PROGRAM} --frames 5 --bundle ${WORK}/complete --capture ${WORK}/window-capture
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 2 OR NOT err STREQUAL "trelm_player: --capture needs --headless\n" OR EXISTS ${WORK}/window-capture)
  message(FATAL_ERROR "--capture with a window gave ${status}:\n${err}${out}")
endif()

# A replayed input file: a tap through the root view, focus lost and regained; the run ends after
# the file's last tick. A bad file is refused before the first frame, naming its line.
file(WRITE ${WORK}/tap.input "trelm-input 1\nscreen 375 667 2 0 0 0 0\n2 touch 0 0 100 200\n3 touch 0 3 100 200\n5 life resign\n6 life activate\n8 clock 2.5\n")
execute_process(COMMAND ${PROGRAM} --bundle ${WORK}/complete --replay ${WORK}/tap.input OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the replay run exited ${status}:\n${err}${out}")
endif()
file(WRITE ${WORK}/bad.input "trelm-input 1\nscreen 375 667 2 0 0 0 0\n0 touch 0 0 1 1\n1 touch 0 0 1 1\n")
execute_process(COMMAND ${PROGRAM} --bundle ${WORK}/complete --replay ${WORK}/bad.input OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 1 OR NOT err MATCHES "bad.input: line 4: touch 0 began while it is down")
  message(FATAL_ERROR "a bad input file gave ${status}:\n${err}${out}")
endif()
string(FIND "${out}" "applicationDidFinishLaunching" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "a refused input file still launched:\n${out}")
endif()
# A --screen beside a replay keeps the file's points and sets the scale: the frames are drawn
# and captured at the screen's pixels; other points than the file's are refused.
execute_process(COMMAND ${PROGRAM} --headless --frames 3 --bundle ${WORK}/complete --replay ${WORK}/tap.input --screen 375x667@3
  --capture ${WORK}/tap-frames OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
if(EXISTS ${WORK}/tap-frames/frame-000003.png)
  file(READ ${WORK}/tap-frames/frame-000003.png header LIMIT 24 HEX)
endif()
if(NOT status EQUAL 0 OR NOT header MATCHES "00000465000007d1$")
  message(FATAL_ERROR "a replay with --screen 375x667@3 gave ${status} and not a 1125 x 2001 capture (${header}):\n${err}${out}")
endif()
execute_process(COMMAND ${PROGRAM} --headless --frames 3 --bundle ${WORK}/complete --replay ${WORK}/tap.input --screen 320x568@1
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 2 OR NOT err MATCHES "--screen 320x568 differs from the screen of .*tap.input \\(375x667 points\\)")
  message(FATAL_ERROR "a replay with other points on --screen gave ${status}:\n${err}${out}")
endif()

# The milestone scene through the player: written by the data writer, run headless on a 160 x 80
# screen for three frames with a capture; the third frame is the tests' reviewed reference image,
# byte for byte (the same pixels written by the same PNG writer; llvmpipe renders
# deterministically).
execute_process(COMMAND ${WRITER} ${WORK}/milestone/Data --milestone RESULT_VARIABLE written OUTPUT_QUIET)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed on the milestone scene (${written})")
endif()
execute_process(COMMAND ${PROGRAM} --headless --frames 3 --screen 160x80@1 --bundle ${WORK}/milestone --capture ${WORK}/milestone/frames
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/milestone/frames/frame-000003.png)
  message(FATAL_ERROR "the milestone run gave ${status}:\n${err}${out}")
endif()
no_placeholder_reached("the milestone run" "${err}${out}")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/milestone/frames/frame-000003.png ${MILESTONE_REFERENCE} RESULT_VARIABLE different)
if(NOT different EQUAL 0)
  message(FATAL_ERROR "the milestone's frame 3 (${WORK}/milestone/frames/frame-000003.png) is not the reference ${MILESTONE_REFERENCE}:\n${err}${out}")
endif()

# Its fog variant likewise (tools/play --milestone --fog): the scene's render settings reach the
# fog shader of the opaque quads; frame 3 is the fog test's reviewed reference, whose probes are
# each quad's colour mixed towards the fog colour by its depth.
execute_process(COMMAND ${WRITER} ${WORK}/milestone-fog/Data --milestone --fog RESULT_VARIABLE written OUTPUT_QUIET)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed on the milestone's fog variant (${written})")
endif()
execute_process(COMMAND ${PROGRAM} --headless --frames 3 --screen 160x80@1 --bundle ${WORK}/milestone-fog --capture ${WORK}/milestone-fog/frames
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/milestone-fog/frames/frame-000003.png)
  message(FATAL_ERROR "the milestone fog run gave ${status}:\n${err}${out}")
endif()
no_placeholder_reached("the milestone fog run" "${err}${out}")
string(FIND "${err}${out}" "could not be loaded" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the milestone fog run missed a resource:\n${err}${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/milestone-fog/frames/frame-000003.png ${MILESTONE_FOG_REFERENCE} RESULT_VARIABLE different)
if(NOT different EQUAL 0)
  message(FATAL_ERROR "the milestone fog frame 3 (${WORK}/milestone-fog/frames/frame-000003.png) is not the reference ${MILESTONE_FOG_REFERENCE}:\n${err}${out}")
endif()
