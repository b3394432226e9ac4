# One ctest entry per gtest suite instead of per test: each process start
# costs a fixture-free run of the test main (a third of a second here, seconds
# in the sanitizer build, which relocates and registers its globals before
# main), so that nearly two thousand starts do not take a large share of the run.
#   quillory_suite_tests(<target> [LABELS <label>...] [SERIAL <Suite.Test>...])
# Each entry is named `<target>:<Suite>` and carries the LABELS (ctest -L).
# A SERIAL test gets an entry of its own that runs alone; a name whose suite
# the target does not have is left out.
set(_quillory_suite_tests_script "${CMAKE_CURRENT_LIST_DIR}/suite_tests_add.cmake")
# Suites per entry, run one after another in one process. A sanitized start
# costs seconds of CPU (shadow memory, the instrumented globals, the leak scan
# at exit); four suites a process take about a third off the sanitizer run's
# CPU. The normal tree keeps one, so that a suite that only passes after
# another one in its process still shows there.
if(QUILLORY_SANITIZE)
  set(_quillory_suite_group 4)
else()
  set(_quillory_suite_group 1)
endif()
set(QUILLORY_SUITE_GROUP ${_quillory_suite_group} CACHE STRING "Test suites per ctest entry")

function(quillory_suite_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LABELS;SERIAL")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(QUILLORY_SUITE_EXE [==[$<TARGET_FILE:${target}>]==])
set(QUILLORY_SUITE_PREFIX [==[${target}:]==])
set(QUILLORY_SUITE_LIST [==[${list_file}]==])
set(QUILLORY_SUITE_INCLUDE [==[${include_file}]==])
set(QUILLORY_SUITE_SERIAL [==[${arg_SERIAL}]==])
set(QUILLORY_SUITE_LABELS [==[${arg_LABELS}]==])
set(QUILLORY_SUITE_GROUP [==[${QUILLORY_SUITE_GROUP}]==])
set(QUILLORY_SUITE_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
include([==[${_quillory_suite_tests_script}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
