# The game's scenes drawn through Metal against the same runs on OpenGL ES: the board scene
# (the game's board painter over its grid, tile map and sprites, then with the game's GUI window
# over it), the menus (the game from its
# loading bar to the home screen's menu, on the reference phone's screen at scale 1) and the
# milestone scene (two cameras over meshes, sprites and a grab pass), its fog variant (the
# scene's fog, the built-in fog values through the device's constant buffers); and a canvas scene (the
# canvas UI's text, images and buttons). On Metal the stand-in GPU
# runs the data's shaders as the CPU kernels of their functions. Every captured frame of a
# Metal run is within the limits of the OpenGL ES run's frame (FrameDifference: the mean channel
# difference at most 0.05 of 255, at most 0.1 % of the pixels with a channel more than 2 apart:
# the two rasterisers differ on some edges), no shader is unsupported on either device and the
# stand-in reports no misuse; a second Metal run of each but the menus captures the same
# bytes (the menus' 105 frames take the stand-in long under the sanitizers: one run).
#   -DPROGRAM, -DWRITER, -DDIFFERENCE (FrameDifference), -DWORK, -DSCENES (the scenes to run, by
#   name, split by commas; all when empty)
# The OpenGL ES runs draw through llvmpipe, which leaks blocks of its own at exit now and then
# (Platform/Host/LlvmpipeLeaks.supp): one probe room run in three lost 179 KB in the driver.
set(ENV{LSAN_OPTIONS} "$ENV{LSAN_OPTIONS}:suppressions=${CMAKE_CURRENT_LIST_DIR}/../Platform/Host/LlvmpipeLeaks.supp")
set(mean_limit 0.05)
set(differing_limit 0.001)
string(REPLACE "," ";" SCENES "${SCENES}")
set(run_count 0)
file(REMOVE_RECURSE ${WORK})

# A scene: its name, the data writer's options, the player's, the Metal runs; MEAN and
# DIFFERING replace the limits, METAL_UNSUPPORTED is a line the Metal run may print (passes the
# scene never draws that have no Metal form).
function(compare_scene name writer_options player_options renderers)
  cmake_parse_arguments(PARSE_ARGV 4 scene "" "MEAN;DIFFERING;METAL_UNSUPPORTED" "")
  if(SCENES)
    list(FIND SCENES ${name} asked)
    if(asked EQUAL -1)
      return()
    endif()
  endif()
  math(EXPR run_count "${run_count} + 1")
  set(run_count ${run_count} PARENT_SCOPE)
  if(NOT DEFINED scene_MEAN)
    set(scene_MEAN ${mean_limit})
  endif()
  if(NOT DEFINED scene_DIFFERING)
    set(scene_DIFFERING ${differing_limit})
  endif()
  set(run ${WORK}/${name})
  execute_process(COMMAND ${WRITER} ${run}/bundle/Data ${writer_options} RESULT_VARIABLE written OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT written EQUAL 0)
    message(FATAL_ERROR "the data writer failed on ${name} (${written}):\n${err}")
  endif()
  foreach(renderer gles ${renderers})
    # Each run starts from no saved progress (a run saves it beside its bundle).
    file(REMOVE ${run}/bundle.preferences)
    set(options)
    if(NOT renderer STREQUAL "gles")
      set(options --renderer metal)
    endif()
    execute_process(COMMAND ${PROGRAM} --headless ${player_options} --bundle ${run}/bundle --capture ${run}/${renderer} ${options} -audio-output none
      OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 600)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${name} on ${renderer} gave ${status}:\n${err}${out}")
    endif()
    set(said "${err}${out}")
    if(DEFINED scene_METAL_UNSUPPORTED AND NOT renderer STREQUAL "gles")
      string(REPLACE "${scene_METAL_UNSUPPORTED}" "" said "${said}")
    endif()
    foreach(refused "Unsupported: " "is not available in shader blob" "Metal stand-in:")
      string(FIND "${said}" "${refused}" at)
      if(NOT at EQUAL -1)
        message(FATAL_ERROR "${name} on ${renderer} says \"${refused}\":\n${err}${out}")
      endif()
    endforeach()
  endforeach()
  file(GLOB frames RELATIVE ${run}/metal ${run}/metal/frame-*.png)
  list(LENGTH frames count)
  if(count EQUAL 0)
    message(FATAL_ERROR "${name} on Metal captured no frame")
  endif()
  foreach(frame IN LISTS frames)
    execute_process(COMMAND ${DIFFERENCE} ${run}/metal/${frame} ${run}/gles/${frame} ${scene_MEAN} ${scene_DIFFERING}
      OUTPUT_VARIABLE difference ERROR_VARIABLE err RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${name}'s ${frame} on Metal against OpenGL ES: ${difference}${err}")
    endif()
    list(FIND renderers metal-again repeated)
    if(NOT repeated EQUAL -1)
      execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${run}/metal/${frame} ${run}/metal-again/${frame} RESULT_VARIABLE different)
      if(NOT different EQUAL 0)
        message(FATAL_ERROR "${name}'s ${frame} differs between two Metal runs (${run})")
      endif()
    endif()
  endforeach()
  message(STATUS "${name}: ${count} frames; the last: ${difference}")
endfunction()

compare_scene(board "--board-scene" "--frames;3;--screen;220x440@1" "metal;metal-again")
compare_scene(board-window "--board-scene;--board-window" "--frames;3;--screen;220x440@1" "metal;metal-again")
compare_scene(menus "" "--frames;105;--screen;375x812@1" "metal")
compare_scene(milestone "--milestone" "--frames;3;--screen;160x80@4" "metal;metal-again")
compare_scene(milestone-fog "--milestone;--fog" "--frames;3;--screen;160x80@4" "metal;metal-again")
compare_scene(canvas "--canvas-scene;canvas-text" "--frames;10;--screen;240x160@1" "metal;metal-again")
# The lit scene's forward variant (Lit/Diffuse's base pass with the main light, the ambient
# harmonics and vertex lights, its additive point and spot passes; the directional light off
# from frame 10). The two rasterisers' multisampled edges differ more often on its 3-D shapes:
# every pixel more than 2 apart lies on an edge of the shapes or the horizon, one sample of four
# covered on one side and not on the other. The shader's passes
# outside the forward, deferred and pre-pass ones and the shadow caster (motion vectors, meta)
# have no Metal form yet.
compare_scene(lit-forward "--lit-scene;forward" "--frames;12;--screen;320x240@1" "metal;metal-again" MEAN 0.2 DIFFERING 0.01
  METAL_UNSUPPORTED "Unsupported: 'Lit/Diffuse' - Pass '' has no vertex shader")
# Its sky variants under the same limits: the six-sided skybox (every pixel more than 2 apart
# on an edge of the shapes, of the cube's faces or the ground's near edge) and the direction
# sky over the sky sphere; and its image-effect variant, the forward picture inverted, then
# halved, through the camera's two blits; its shadows variant, the sun's four cascades
# collected into the camera's screen-space mask; its command-buffer variant, a yellow quad drawn
# by one command buffer and the picture grabbed and blitted back inverted by another; and its
# stack variant, an inverting effect and a depth-only camera's cube through one intermediate.
foreach(variant skybox sky-sphere image-effect shadows command-buffer stack)
  compare_scene(lit-${variant} "--lit-scene;${variant}" "--frames;12;--screen;320x240@1" "metal;metal-again" MEAN 0.2 DIFFERING 0.01
    METAL_UNSUPPORTED "Unsupported: 'Lit/Diffuse' - Pass '' has no vertex shader")
endforeach()
# The deferred paths under the same limits: their reference forward-all, every light per pixel
# (the spot through its cookie, a point light whose culling mask leaves the sphere out; every
# pixel more than 2 apart on an edge of the shapes or the horizon), deferred-hdr (the G-buffer,
# each light's volume or quad adding into the camera's floating-point target) and prepass-hdr
# (the normals, each light adding into a floating-point light buffer, the shapes again reading it).
foreach(variant forward-all deferred-hdr prepass-hdr)
  compare_scene(lit-${variant} "--lit-scene;${variant}" "--frames;12;--screen;320x240@1" "metal;metal-again" MEAN 0.2 DIFFERING 0.01
    METAL_UNSUPPORTED "Unsupported: 'Lit/Diffuse' - Pass '' has no vertex shader")
endforeach()
# The lit scene's camera textures: its depth shown as linear depth; its motion vectors (the
# cube's motion pass over the camera's, which writes the depth texture's depth) shown in red and
# green; the shader's vertex-lit fallback; a light's halo; the LOD group's dithered cross-fade;
# and the line and trail renderers under the orthographic camera (20 frames: the trail reaches
# its full lifetime of 15 Updates).
foreach(variant depth motion halo lod)
  compare_scene(lit-${variant} "--lit-scene;${variant}" "--frames;12;--screen;320x240@1" "metal;metal-again" MEAN 0.2 DIFFERING 0.01
    METAL_UNSUPPORTED "Unsupported: 'Lit/Diffuse' - Pass '' has no vertex shader")
endforeach()
compare_scene(lit-vertex-lit "--lit-scene;vertex-lit" "--frames;12;--screen;320x240@1" "metal;metal-again" MEAN 0.2 DIFFERING 0.01)
compare_scene(lit-lines "--lit-scene;lines" "--frames;20;--screen;320x240@1" "metal;metal-again" MEAN 0.2 DIFFERING 0.01)
# The lit scene's particle-lights variant under the same limits: the particle's real-time point
# light drawn as one more additive pass, its magenta pool on the ground within the forward
# scene's figures;
# its lightmapped variant, the ground and the cube through the baked RGBM lightmap and the sun
# through the shadow mask (the pixels more than 2 apart on the shapes' edges and the horizon);
# its shadows-all variant, every light per pixel over the sun's screen-space shadow (the others
# on the shadows' edges); its gi-off variant, the realtime GI's room drawn by Standard's plain
# base pass with realtime lightmaps off (Standard's meta pass has its Metal form too); and its gi
# variant, the room through the realtime GI's shared-exponent lightmap, its albedo from the meta
# pass drawn on Metal (its surfaces within 1 of OpenGL ES's, the others on the edges).
foreach(variant particle-lights lightmapped shadows-all gi-off gi)
  compare_scene(lit-${variant} "--lit-scene;${variant}" "--frames;12;--screen;320x240@1" "metal;metal-again" MEAN 0.2 DIFFERING 0.01
    METAL_UNSUPPORTED "Unsupported: 'Lit/Diffuse' - Pass '' has no vertex shader")
endforeach()
# The probe room (its walls captured by the realtime reflection probe, refreshed every frame or
# one face a frame, the cube filtered by the probes' copy, blur and blend shaders) and the mirror
# sphere reflecting the probe's cube, under the same limits.
foreach(variant probe probe-faces)
  compare_scene(lit-${variant} "--lit-scene;${variant}" "--frames;12;--screen;320x240@1" "metal;metal-again" MEAN 0.2 DIFFERING 0.01)
endforeach()
list(LENGTH SCENES asked_count)
if(NOT run_count EQUAL asked_count AND SCENES)
  message(FATAL_ERROR "asked for ${asked_count} scenes (${SCENES}), ran ${run_count}")
endif()
file(REMOVE_RECURSE ${WORK})
