# trelm_area(<target> SOURCES ... [DEPS ...])
#   One static library per area. Includes are rooted at the repository top:
#   #include "Runtime/Allocator/MemoryManager.h".
function(trelm_area target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# trelm_tests(<library> SOURCES ... [DEPS ...] [OWN_MAIN] [NAME <executable>])
#   One GoogleTest executable per library, run by ctest as "<library>Tests".
#   OWN_MAIN: the sources bring their own main() (for set-up that must precede every test).
#   NAME: a further executable for the library (for process-wide state a test must own).
function(trelm_tests library)
  if(NOT TRELM_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "OWN_MAIN" "NAME" "SOURCES;DEPS" ${ARGN})
  set(exe ${library}Tests)
  if(ARG_NAME)
    set(exe ${ARG_NAME})
  endif()
  add_executable(${exe} ${ARG_SOURCES})
  target_link_libraries(${exe} PRIVATE ${library} ${ARG_DEPS} GTest::gtest GTest::gmock)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${exe} PRIVATE GTest::gtest_main)
  endif()
  add_test(NAME ${exe} COMMAND ${exe} --gtest_brief=1)
endfunction()

# trelm_benchmark(<name> SOURCES ... [DEPS ...])
#   A Google Benchmark program under bench/; built only with TRELM_BENCHMARKS.
function(trelm_benchmark name)
  if(NOT TRELM_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# trelm_fuzzer(<name> SOURCES ... [DEPS ...])
#   A libFuzzer target <Name>Fuzz beside the reader it feeds; built only with TRELM_FUZZ (clang).
#   tools/fuzz builds and runs every one for a bounded time.
function(trelm_fuzzer name)
  if(NOT TRELM_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY TRELM_FUZZERS ${name})
endfunction()
