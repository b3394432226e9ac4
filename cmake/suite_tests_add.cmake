# Run by ctest: lists the suites of QUILLORY_SUITE_EXE (again only when the
# program, the serial list or this script is newer than the list) and adds one test per suite.
if(NOT EXISTS "${QUILLORY_SUITE_EXE}")
  add_test("${QUILLORY_SUITE_PREFIX}NOT_BUILT" "${QUILLORY_SUITE_PREFIX}NOT_BUILT")
  return()
endif()
if(NOT EXISTS "${QUILLORY_SUITE_LIST}" OR NOT "${QUILLORY_SUITE_LIST}" IS_NEWER_THAN "${QUILLORY_SUITE_EXE}"
   OR NOT "${QUILLORY_SUITE_LIST}" IS_NEWER_THAN "${QUILLORY_SUITE_INCLUDE}"
   OR NOT "${QUILLORY_SUITE_LIST}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
  execute_process(COMMAND "${QUILLORY_SUITE_EXE}" --gtest_list_tests
                  WORKING_DIRECTORY "${QUILLORY_SUITE_DIR}"
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 300)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "listing the tests of ${QUILLORY_SUITE_EXE} failed (${status}):\n${listing}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(content "")
  set(suite "")
  set(runnable 0)
  # A suite whose every test is disabled gets no entry (gtest would run none).
  # A test named in QUILLORY_SUITE_SERIAL gets an entry of its own that runs
  # alone, and its suite's entry leaves it out.
  macro(_quillory_flush)
    if(NOT suite STREQUAL "" AND runnable)
      set(filter "${suite}.*")
      set(negative "")
      foreach(serial IN LISTS QUILLORY_SUITE_SERIAL)
        string(FIND "${serial}" "${suite}." at)
        if(at EQUAL 0)
          string(APPEND negative ":${serial}")
          string(APPEND content
            "add_test([==[${QUILLORY_SUITE_PREFIX}${serial}]==] [==[${QUILLORY_SUITE_EXE}]==] [==[--gtest_filter=${serial}]==])\n"
            "set_tests_properties([==[${QUILLORY_SUITE_PREFIX}${serial}]==] PROPERTIES WORKING_DIRECTORY [==[${QUILLORY_SUITE_DIR}]==] RUN_SERIAL TRUE)\n")
        endif()
      endforeach()
      if(NOT negative STREQUAL "")
        string(SUBSTRING "${negative}" 1 -1 negative)
        string(APPEND filter "-${negative}")
      endif()
      string(APPEND content
        "add_test([==[${QUILLORY_SUITE_PREFIX}${suite}]==] [==[${QUILLORY_SUITE_EXE}]==] [==[--gtest_filter=${filter}]==])\n"
        "set_tests_properties([==[${QUILLORY_SUITE_PREFIX}${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${QUILLORY_SUITE_DIR}]==])\n")
    endif()
  endmacro()
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.")
      _quillory_flush()
      set(suite "${CMAKE_MATCH_1}")
      set(runnable 0)
    elseif(line MATCHES "^  ([^ ]+)")
      if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT suite MATCHES "(^|/)DISABLED_")
        set(runnable 1)
      endif()
    endif()
  endforeach()
  _quillory_flush()
  file(WRITE "${QUILLORY_SUITE_LIST}" "${content}")
endif()
include("${QUILLORY_SUITE_LIST}")
