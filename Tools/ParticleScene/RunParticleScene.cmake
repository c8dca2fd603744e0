# One particle scene through the player (SCENE): the kit scenes' run of it (RunKitScene.cmake with
# OPTION --particle-scene: written, run headless with a capture of every frame, its lines, logs,
# probes and reviewed picture checked); then the independent reference (PARTICLE_REFERENCE, run by
# PYTHON) checks the particles the run logged and writes probes from its own positions, which
# must hold on the captured frames and on the reviewed picture (frame REVIEWED), for a scene the
# reference holds (PARTICLE_REFERENCE given); with VERTEX_COUNTS (run by PYTHON), the vertices of
# each frame the player's statistics logged must be those the probes' particle and trail point
# counts give; then two more
# runs of the same data, one held to one processor by TASKSET (so one job worker), each of whose
# captured frames must equal the first run's byte for byte.
set(OPTION --particle-scene)
include(${CMAKE_CURRENT_LIST_DIR}/../SpriteKitScene/RunKitScene.cmake)
if(PARTICLE_REFERENCE)
  execute_process(COMMAND ${PYTHON} ${PARTICLE_REFERENCE} ${SCENE} ${run}/output.txt ${run}/reference-probes.txt RESULT_VARIABLE compared
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT compared EQUAL 0)
    message(FATAL_ERROR "the particle scene ${SCENE}'s particles (${run}/output.txt) against the reference (${compared}):\n${err}${out}")
  endif()
  foreach(shown ${run}/frames "--frame;${REVIEWED};${REVIEWED_DIR}/${SCENE}-frame${REVIEWED}.png")
    execute_process(COMMAND ${CHECK} ${run}/reference-probes.txt ${shown} RESULT_VARIABLE checked OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT checked EQUAL 0)
      message(FATAL_ERROR "the particle scene ${SCENE}'s pictures (${shown}) against the reference's probes:\n${err}${out}")
    endif()
  endforeach()
endif()
if(VERTEX_COUNTS)
  execute_process(COMMAND ${PYTHON} ${VERTEX_COUNTS} ${SCENE} ${run}/output.txt RESULT_VARIABLE counted OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT counted EQUAL 0)
    message(FATAL_ERROR "the particle scene ${SCENE}'s drawn vertices (${run}/output.txt) against its probes' counts (${counted}):\n${err}${out}")
  endif()
endif()
set(KIND "particle scene")
include(${CMAKE_CURRENT_LIST_DIR}/../SpriteKitScene/RunKitSceneAgain.cmake)
