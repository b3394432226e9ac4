# One ctest entry per gtest suite instead of per test: for trees whose every
# process start is slow (the sanitizer build spends seconds relocating before
# main), so that a thousand starts do not take most of the run.
set(_quillory_suite_tests_script "${CMAKE_CURRENT_LIST_DIR}/suite_tests_add.cmake")

function(quillory_suite_tests target)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(QUILLORY_SUITE_EXE [==[$<TARGET_FILE:${target}>]==])
set(QUILLORY_SUITE_PREFIX [==[${target}:]==])
set(QUILLORY_SUITE_LIST [==[${list_file}]==])
set(QUILLORY_SUITE_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
include([==[${_quillory_suite_tests_script}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
