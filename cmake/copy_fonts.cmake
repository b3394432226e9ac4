# Copies the bundled font faces from the npm packages in assets/node_modules
# into the build tree. Run at build time; a missing package only leaves its
# family to the system fonts. WOFF faces are unpacked into the plain files
# they wrap (woff_to_sfnt.py): opening a WOFF inflates it again at every start.
#   cmake -DSRC=<assets/node_modules> -DDST=<build/assets/fonts> -DPYTHON=<python3> -P copy_fonts.cmake
set(faces
  vazirmatn/fonts/ttf/Vazirmatn-Regular.ttf
  vazirmatn/fonts/ttf/Vazirmatn-Medium.ttf
  vazirmatn/fonts/ttf/Vazirmatn-SemiBold.ttf
  vazirmatn/fonts/ttf/Vazirmatn-Bold.ttf
  vazirmatn/OFL.txt
  @fontsource/lexend-deca/files/lexend-deca-latin-400-normal.woff
  @fontsource/lexend-deca/files/lexend-deca-latin-500-normal.woff
  @fontsource/lexend-deca/files/lexend-deca-latin-600-normal.woff
  @fontsource/lexend-deca/files/lexend-deca-latin-700-normal.woff
  @fontsource/lexend-deca/LICENSE
  @fontsource/cinzel/files/cinzel-latin-400-normal.woff
  @fontsource/cinzel/files/cinzel-latin-500-normal.woff
  @fontsource/cinzel/files/cinzel-latin-600-normal.woff
  @fontsource/cinzel/files/cinzel-latin-700-normal.woff
  @fontsource/cinzel/LICENSE
  @fontsource/indie-flower/files/indie-flower-latin-400-normal.woff
  @fontsource/indie-flower/LICENSE
  @fontsource/exo-2/files/exo-2-latin-200-normal.woff
  @fontsource/exo-2/files/exo-2-latin-300-normal.woff
  @fontsource/exo-2/files/exo-2-latin-400-normal.woff
  @fontsource/exo-2/LICENSE
  @fontsource/noto-sans-arabic/files/noto-sans-arabic-arabic-200-normal.woff
  @fontsource/noto-sans-arabic/files/noto-sans-arabic-arabic-300-normal.woff
  @fontsource/noto-sans-arabic/files/noto-sans-arabic-arabic-400-normal.woff
  @fontsource/noto-sans-arabic/LICENSE)
file(MAKE_DIRECTORY "${DST}")
set(missing 0)
foreach(face IN LISTS faces)
  if(EXISTS "${SRC}/${face}")
    get_filename_component(name "${face}" NAME)
    if(name STREQUAL "LICENSE" OR name STREQUAL "OFL.txt")
      string(REGEX REPLACE "^(@fontsource/)?([^/]+)/.*$" "\\2" pkg "${face}")
      set(name "${pkg}-LICENSE.txt")
    endif()
    if(name MATCHES "\\.woff$")
      string(REGEX REPLACE "\\.woff$" ".ttf" unpacked "${name}")
      # A tree built before the faces were unpacked keeps no second copy.
      file(REMOVE "${DST}/${name}")
      if("${SRC}/${face}" IS_NEWER_THAN "${DST}/${unpacked}")
        execute_process(COMMAND "${PYTHON}" "${CMAKE_CURRENT_LIST_DIR}/woff_to_sfnt.py" "${SRC}/${face}"
                                "${DST}/${unpacked}" RESULT_VARIABLE failed)
        if(failed)
          file(REMOVE "${DST}/${unpacked}")
          message(FATAL_ERROR "fonts: ${face} could not be unpacked")
        endif()
      endif()
    else()
      file(COPY_FILE "${SRC}/${face}" "${DST}/${name}" ONLY_IF_DIFFERENT)
    endif()
  else()
    math(EXPR missing "${missing} + 1")
  endif()
endforeach()
if(missing GREATER 0)
  message(STATUS "fonts: ${missing} bundled files missing (run npm ci --prefix assets); the system fonts stand in")
endif()
