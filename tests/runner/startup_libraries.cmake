# Fails when a program or library loaded at every start needs a library that
# belongs to a module loaded on first use: the web engine and the Quick stack
# it brings (the web views' module), or the audio, video and speech
# libraries (the media module); or when the program, which draws the first
# frame, needs one of the app's own (the runner library brings them).
#   cmake -DOBJDUMP=<objdump> -DFILES="<file>;<file>" -DPATTERN=<regex> -P startup_libraries.cmake
if(NOT PATTERN)
  message(FATAL_ERROR "no PATTERN of libraries to look for")
endif()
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
    if(entry MATCHES "${PATTERN}")
      message(FATAL_ERROR "${file} loads ${entry} at start")
    endif()
  endforeach()
endforeach()
