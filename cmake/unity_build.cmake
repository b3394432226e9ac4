# Unity builds: a target's sources are compiled in batches, each batch one
# translation unit. Most of a compile here is code generation for the same
# inline Qt, QCoro and JSON templates in every file; a batch emits them once,
# which cuts a cold build to about a fifth. Batches are made per folder (the
# files of one folder share most headers), so a file added in one folder
# leaves every other batch as it was. A source whose file-local names clash
# with a neighbour's is listed in unity_alone.txt (paths from the project
# root) and compiled on its own until the clash is gone.
#
#   quillory_unity(<target>)
option(QUILLORY_UNITY "Compile each target in batches of sources" ON)
# 16 rather than 8: a cold build takes a fifth less compiler time, and an
# edited file recompiles with 15 neighbours instead of 7.
set(QUILLORY_UNITY_BATCH 16 CACHE STRING "Most sources in one unity batch")

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/unity_alone.txt _quillory_unity_alone REGEX "^[^#]")
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/unity_alone.txt)

function(quillory_unity target)
  if(NOT QUILLORY_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(by_folder)
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${source_dir})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
    if(rel MATCHES "^\\.\\." OR rel IN_LIST _quillory_unity_alone)
      continue()
    endif()
    get_filename_component(folder ${rel} DIRECTORY)
    string(MAKE_C_IDENTIFIER "${folder}" key)
    list(APPEND _files_${key} ${abs})
    list(APPEND by_folder ${key})
  endforeach()
  list(REMOVE_DUPLICATES by_folder)
  foreach(key IN LISTS by_folder)
    set(files ${_files_${key}})
    list(SORT files)
    set(index 0)
    foreach(abs IN LISTS files)
      math(EXPR chunk "${index} / ${QUILLORY_UNITY_BATCH}")
      set_source_files_properties(${abs} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${key}_${chunk})
      math(EXPR index "${index} + 1")
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
