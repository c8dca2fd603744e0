# The forward lit scene behind the engine's splash screen (WritePlayerData --splash): the kit
# scenes' run (RunKitScene.cmake) of the splash's frames and probes, its reviewed picture mid-logo,
# then the scene's own probes on the run's last frame, the scene alone after the fade. The first
# scene loads behind the splash and activates on the frame past its logos (the probes file's
# "scene-frame", computed from the settings): a second run on one processor (when taskset is
# there) logs the scene's activation just before that frame's present and captures the same
# frames byte for byte. A run that ends during the logos, with the load still held back, quits
# cleanly.
set(OPTION --splash --lit-scene)
# The host's GL driver leaves blocks of its threaded rasterizer at exit in this run (see the
# suppression's file): they are not counted, the engine's are.
set(ENV{LSAN_OPTIONS} "$ENV{LSAN_OPTIONS}:suppressions=${CMAKE_CURRENT_LIST_DIR}/../../Platform/Host/LlvmpipeLeaks.supp")
include(${CMAKE_CURRENT_LIST_DIR}/../SpriteKitScene/RunKitScene.cmake)

file(STRINGS ${run}/probes.txt scene_frame REGEX "^scene-frame ")
string(REPLACE "scene-frame " "" scene_frame "${scene_frame}")
if(NOT scene_frame MATCHES "^[0-9]+$")
  message(FATAL_ERROR "the probes file ${run}/probes.txt gives no scene-frame")
endif()
math(EXPR before_scene "${scene_frame} - 1")

find_program(taskset_program taskset)
set(one_processor "")
if(taskset_program)
  set(one_processor ${taskset_program} -c 0)
endif()
set(again ${run}-again)
file(REMOVE_RECURSE ${again} ${run}.preferences)
execute_process(COMMAND ${one_processor} ${PROGRAM} --headless --frames ${frames} --screen ${screen}@1 --bundle ${run} --capture ${again}
  --log-draws --log-scenes OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the second splash run exited ${status}:\n${err}${out}")
endif()
if(NOT out MATCHES "draws: frame ${before_scene}, [0-9]+ draw calls[^\n]*\nscene: [^\n]+\ndraws: frame ${scene_frame}, ")
  message(FATAL_ERROR "the first scene did not activate on frame ${scene_frame}, just past the splash's logos:\n${out}")
endif()
# Splash frames count their own draw calls (no player loop resets the device's counters): from
# the second on, where the logos have faded in, every logo frame draws as many as the second.
string(REGEX MATCH "draws: frame 2, ([0-9]+) draw calls" second_draws "${out}")
set(second_draws ${CMAKE_MATCH_1})
string(REGEX MATCH "draws: frame ${before_scene}, ([0-9]+) draw calls" last_draws "${out}")
if(NOT second_draws OR NOT "${CMAKE_MATCH_1}" STREQUAL "${second_draws}")
  message(FATAL_ERROR "the splash's logo frames 2 and ${before_scene} drew ${second_draws} and ${CMAKE_MATCH_1} draw calls:\n${out}")
endif()
string(REGEX MATCHALL "\nscene: " activations "${out}")
list(LENGTH activations activation_count)
if(NOT activation_count EQUAL 1)
  message(FATAL_ERROR "the first scene became active ${activation_count} times:\n${out}")
endif()
file(GLOB first_frames RELATIVE ${run}/frames ${run}/frames/*.png)
file(GLOB second_frames RELATIVE ${again} ${again}/*.png)
list(LENGTH first_frames first_count)
if(NOT first_frames STREQUAL second_frames OR first_count EQUAL 0)
  message(FATAL_ERROR "the two splash runs captured different frames:\n${first_frames}\n${second_frames}")
endif()
foreach(frame IN LISTS first_frames)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${run}/frames/${frame} ${again}/${frame} RESULT_VARIABLE different)
  if(NOT different EQUAL 0)
    message(FATAL_ERROR "the splash runs' ${frame} differ (${run}/frames, ${again})")
  endif()
endforeach()

# Quit halfway through the logos: the pending load goes with the engine.
math(EXPR mid_logo "${scene_frame} / 2")
file(REMOVE_RECURSE ${run}.preferences)
execute_process(COMMAND ${PROGRAM} --headless --frames ${mid_logo} --screen ${screen}@1 --bundle ${run} --log-scenes
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0 OR NOT out MATCHES "the start-up did not finish")
  message(FATAL_ERROR "the run ended during the splash's logos gave ${status}:\n${err}${out}")
endif()
no_error_logged("the run ended during the splash's logos" "${err}${out}")
