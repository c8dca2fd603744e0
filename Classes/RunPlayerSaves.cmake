# The saved progress through the player: a bundle whose first scene carries Game.SaveProbe
# (WritePlayerData --demo-scene --save-probe). A first run loads an empty store, makes the first-run calls and
# saves at every update into "<bundle>.preferences" beside the bundle; a second run reads its
# last text back. Runs killed with SIGKILL at seeded points always leave a file that parses,
# holding the text of the last save begun or of the one before it.
cmake_policy(SET CMP0057 NEW)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${WRITER} ${WORK}/saves/Data --demo-scene --save-probe RESULT_VARIABLE written OUTPUT_QUIET)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed (${written})")
endif()
set(bundle ${WORK}/saves)
set(prefs ${bundle}.preferences)

# A run of the probe: its output in `out`, what Start read in `read` ("" for nothing), the texts
# of its saves in `saves`; a first run is told by `first`.
function(probe_run frames)
  execute_process(COMMAND ${PROGRAM} --headless --frames ${frames} --bundle ${bundle} -audio-output none OUTPUT_VARIABLE out ERROR_VARIABLE err
    RESULT_VARIABLE status TIMEOUT 120)
  # Under the sanitizers the heap lies above 16 GB, which the allocator notes; any other error or
  # warning is a fault.
  string(REGEX REPLACE "Using memoryadresses from more than 16GB of memory\n \n\\(Filename: Runtime/Allocator/TrelmDefaultAllocator Line: [0-9]+\\)"
    "" log "${err}${out}")
  if(NOT status EQUAL 0 OR log MATCHES "\\(Filename: |corrupt")
    message(FATAL_ERROR "a probe run gave ${status} or an error:\n${err}${out}")
  endif()
  probe_lines("${out}")
  foreach(name read saves first)
    set(${name} "${${name}}" PARENT_SCOPE)
  endforeach()
endfunction()

function(probe_lines out)
  set(read "")
  if(out MATCHES "\nSaveProbe: read nothing\n")
  elseif(out MATCHES "\nSaveProbe: read ([^\n]*)\n")
    set(read "${CMAKE_MATCH_1}")
  else()
    message(FATAL_ERROR "the probe wrote no read line:\n${out}")
  endif()
  string(FIND "${out}" "\nSaveProbe: first run\n" at)
  if(at EQUAL -1)
    set(first FALSE PARENT_SCOPE)
  else()
    set(first TRUE PARENT_SCOPE)
  endif()
  string(REGEX MATCHALL "SaveProbe: update [0-9]+ saved [^\n]*\n" lines "${out}")
  set(saves "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "SaveProbe: update [0-9]+ saved ([^\n]*)\n" "\\1" text "${line}")
    list(APPEND saves "${text}")
  endforeach()
  set(read "${read}" PARENT_SCOPE)
  set(saves "${saves}" PARENT_SCOPE)
endfunction()

probe_run(3)
list(LENGTH saves count)
list(GET saves -1 last)
if(NOT read STREQUAL "" OR NOT first OR count LESS 3 OR NOT EXISTS ${prefs})
  message(FATAL_ERROR "the first run read '${read}', first run ${first}, ${count} saves, file there: ${prefs}")
endif()
# The first-run values: each track at level 1, skin 0 owned, no points, the profile option on.
foreach(part "\"initialised\":true" "\"profileOption\":true" "\"track0\":{\"level\":1," "\"track2\":{\"level\":1,"
             "\"points\":0}" "\"ownedSkins\":[0]" "\"skin\":${count},")
  string(FIND "${last}" "${part}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the first run's last save lacks ${part}: ${last}")
  endif()
endforeach()

probe_run(1)
if(NOT read STREQUAL last OR first)
  message(FATAL_ERROR "the second run read (first run ${first}):\n${read}\nexpected:\n${last}")
endif()
list(GET saves -1 last)

# Each killed run starts on the text `last` left; it is killed a seeded few milliseconds after
# its seeded update line. Its file then holds `last`, one of its saves, or the save after its
# last line (begun and finished before the line was written).
foreach(seed RANGE 1 10)
  string(RANDOM LENGTH 2 ALPHABET 0123456789 RANDOM_SEED ${seed} update)
  string(RANDOM LENGTH 2 ALPHABET 0123456789 RANDOM_SEED 1${seed} delay)
  math(EXPR update "${update} % 20 + 1")
  math(EXPR delay "${delay} % 25")
  if(delay LESS 10)
    set(delay "0${delay}")
  endif()
  execute_process(COMMAND bash -c [=[
      "$1" --headless --frames 100000 --bundle "$2" -audio-output none > "$3" 2>&1 &
      player=$!
      until grep -q "^SaveProbe: update $4 saved" "$3"; do
        kill -0 $player 2> /dev/null || exit 3
        sleep 0.002
      done
      sleep "0.0$5"
      kill -KILL $player
      wait $player 2> /dev/null
    ]=] kill-run ${PROGRAM} ${bundle} ${WORK}/killed-${seed}.txt ${update} ${delay} RESULT_VARIABLE status TIMEOUT 120)
  file(READ ${WORK}/killed-${seed}.txt out)
  if(NOT status EQUAL 137)
    message(FATAL_ERROR "seed ${seed}: the run to kill at update ${update} ended ${status}:\n${out}")
  endif()
  probe_lines("${out}")
  list(LENGTH saves count)
  list(GET saves -1 killed_last)
  math(EXPR next "${count} + 1")
  string(REPLACE "\"skin\":${count}," "\"skin\":${next}," after "${killed_last}")
  set(allowed "${last}" ${saves} "${after}")
  probe_run(1)
  if(EXISTS ${prefs}.corrupt OR NOT read IN_LIST allowed)
    message(FATAL_ERROR "seed ${seed}: after a kill at update ${update} + 0.0${delay} s (${count} saves logged) the file read:\n${read}")
  endif()
  list(GET saves -1 last)
endforeach()
