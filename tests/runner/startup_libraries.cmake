# Fails when a program or library loaded at every start needs the web engine
# or the Quick stack it brings: they belong to the web views' module, loaded
# when the first web view opens.
#   cmake -DOBJDUMP=<objdump> -DFILES="<file>;<file>" -P startup_libraries.cmake
foreach(file IN LISTS FILES)
  execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot read ${file}")
  endif()
  string(REGEX MATCHALL "NEEDED[ \t]+[^\n]+" needed "${headers}")
  if(NOT needed)
    message(FATAL_ERROR "${file} lists no libraries: not what this check expects")
  endif()
  foreach(entry IN LISTS needed)
    if(entry MATCHES "WebEngine|Qt6Quick|Qt6Qml")
      message(FATAL_ERROR "${file} loads ${entry} at start")
    endif()
  endforeach()
endforeach()
