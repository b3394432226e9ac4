# Copies the bundled font faces from the npm packages in assets/node_modules
# into the build tree. Run at build time; a missing package only leaves its
# family to the system fonts.
#   cmake -DSRC=<assets/node_modules> -DDST=<build/assets/fonts> -P copy_fonts.cmake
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
    file(COPY_FILE "${SRC}/${face}" "${DST}/${name}" ONLY_IF_DIFFERENT)
  else()
    math(EXPR missing "${missing} + 1")
  endif()
endforeach()
if(missing GREATER 0)
  message(STATUS "fonts: ${missing} bundled files missing (run npm ci --prefix assets); the system fonts stand in")
endif()
