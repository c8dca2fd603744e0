# The debugger waits' alerts through the player, headless: each start-up wait shows the "Debug"
# alert and the run goes on only once it is answered, by the alert delay or by a replayed
# "alert ok" line; both alerts are said on the console, in order, and the run ends normally.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${WRITER} ${WORK}/Data --demo-scene RESULT_VARIABLE written OUTPUT_QUIET)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed (${written})")
endif()
set(native "alert: Debug: You can attach a native debugger now if you want [Ok]")
set(managed "alert: Debug: You can attach a managed debugger now if you want [Ok]")
function(alert_run what)
  execute_process(COMMAND ${PROGRAM} --headless --bundle ${WORK} --frames 3 -wait-for-native-debugger 1 -wait-for-managed-debugger 1
    -audio-output none ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
  string(FIND "${out}" "${native}" first)
  string(FIND "${out}" "${managed}" second)
  if(NOT status EQUAL 0 OR first EQUAL -1 OR second LESS first OR NOT out MATCHES "trelm_player: [0-9]+ frames( and [0-9]+ at the quit)? in")
    message(FATAL_ERROR "${what}: status ${status}, the alerts not both said in order or the frames not run:\n${err}${out}")
  endif()
endfunction()
alert_run("the alert delay" --alert-delay 4)
# Both alerts come before any tick: the file's next lines, "alert ok", answer them (a delay of
# 10^9 wait frames would outlast the time-out).
file(WRITE ${WORK}/taps.input "trelm-input 1\nscreen 375 667 2 0 0 0 0\n0 alert ok\n0 alert ok\n2 key a down\n")
alert_run("replayed taps" --replay ${WORK}/taps.input --alert-delay 1000000000)
