# The game-center kit scene through the player with the GameKit stand-in's profile from the
# service answers: signed in, the service log has the sign-in, the achievement reported complete
# with the banner on, the score and the leaderboard view of all time (the focus taken while it is
# up), the same in a second run; a sign-in view first takes the focus until the player signed in; refused, no report.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${WRITER} ${WORK}/Data --kit-scene game-center RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed on the game-center scene (${written}):\n${err}${out}")
endif()
function(game_center_run name answers)
  file(WRITE ${WORK}/${name}.json "${answers}")
  execute_process(COMMAND ${PROGRAM} --headless --frames 120 --screen 64x48@1 --bundle ${WORK} -audio-output none
    -service-answers ${WORK}/${name}.json -service-log ${WORK}/${name}.log
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the ${name} run ended with ${status}:\n${err}${out}")
  endif()
  include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/NoPlaceholderReached.cmake)
  no_placeholder_reached("the game-center scene" "${err}${out}")
  include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/NoErrorLogged.cmake)
  no_error_logged("the game-center scene" "${err}${out}")
  file(READ ${WORK}/${name}.log log)
  set(run_log "${log}" PARENT_SCOPE)
  set(run_output "${err}${out}" PARENT_SCOPE)
endfunction()
function(expect_line text)
  string(FIND "${run_log}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the service log lacks \"${text}\":\n${run_log}\n${run_output}")
  endif()
endfunction()
function(expect_no_line text)
  string(FIND "${run_log}" "${text}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the service log has \"${text}\":\n${run_log}")
  endif()
endfunction()

function(expect_output pattern)
  if(NOT run_output MATCHES "${pattern}")
    message(FATAL_ERROR "the run's output does not match \"${pattern}\":\n${run_output}")
  endif()
endfunction()

game_center_run(signed-in "{\"gamekit\": {\"localPlayer\": {\"signIn\": \"signed-in\", \"playerID\": \"G:1\", \"alias\": \"Ann\"}}}")
expect_line("GameKit sign-in signed-in G:1")
expect_line("GameKit reportAchievement first-clear 100.0 banner=1")
expect_line("GameKit reportScore high-scores 1234")
expect_line("GameKit present view state=0 leaderboard=high-scores timeScope=2")
# The leaderboard view takes the focus and gives it back when it closes.
expect_output("GameCenterCaller: signed in true.*GameCenterCaller: focus false.*GameCenterCaller: focus true")
expect_output("GameCenterCaller: reported true.*GameCenterCaller: reported true")
# The answers come on the frame clock: a second run says and records the same in the same frames.
# The whole output repeats (a headless run logs the frame clock's times and no addresses) but for
# the allocator's note that the heap lies above 16 GB (under the sanitizers, as the run's addresses
# fall).
set(address_note "Using memoryadresses from more than 16GB of memory\n \n\\(Filename: Runtime/Allocator/TrelmDefaultAllocator Line: [0-9]+\\)\n?")
set(first_log "${run_log}")
string(REGEX REPLACE "${address_note}" "" first_output "${run_output}")
game_center_run(signed-in-again "{\"gamekit\": {\"localPlayer\": {\"signIn\": \"signed-in\", \"playerID\": \"G:1\", \"alias\": \"Ann\"}}}")
string(REGEX REPLACE "${address_note}" "" run_output "${run_output}")
if(NOT run_log STREQUAL first_log OR NOT run_output STREQUAL first_output)
  message(FATAL_ERROR "two signed-in runs differ:\n${first_log}\n${first_output}\n---\n${run_log}\n${run_output}")
endif()

# The sign-in view first: shown with the focus taken, the focus back before the answer.
game_center_run(view-first "{\"gamekit\": {\"localPlayer\": {\"signIn\": \"view-first\", \"playerID\": \"G:2\"}}}")
expect_line("GameKit present sign-in")
expect_line("GameKit sign-in signed-in G:2")
expect_output("GameCenterCaller: signing in.*GameCenterCaller: focus false.*GameCenterCaller: focus true.*GameCenterCaller: signed in true")

game_center_run(refused "{\"gamekit\": {\"localPlayer\": {\"signIn\": \"refused\", \"error\": \"cancelled\"}}}")
expect_line("GameKit sign-in refused cancelled")
expect_no_line("reportAchievement")
expect_no_line("reportScore")
expect_no_line("present view")
