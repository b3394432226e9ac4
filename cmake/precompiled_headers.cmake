# Precompiled headers: the Qt, standard library, JSON and test framework
# headers most sources include are parsed once per target instead of once per
# unity batch. Only outside headers are listed, so a change to one of ours
# leaves every precompiled header (and the cache entries built on it) as it
# was.
#
#   quillory_pch(<target> <set>...)   sets: qt, widgets, server, test
option(QUILLORY_PCH "Precompile the outside headers most sources include" ON)

set(_quillory_pch_std <algorithm> <cmath> <functional> <map> <memory> <optional> <string> <string_view> <utility>
    <vector>)
set(_quillory_pch_qt <QByteArray> <QDebug> <QHash> <QList> <QObject> <QPointer> <QString> <QStringList> <QTimer>
    <QVariant> <QCoro/QCoroTask> <nlohmann/json.hpp>)
set(_quillory_pch_widgets <QColor> <QHBoxLayout> <QLabel> <QMouseEvent> <QPainter> <QPainterPath> <QPushButton>
    <QScrollArea> <QVBoxLayout> <QWidget>)
set(_quillory_pch_server <chrono> <filesystem> <fstream> <mutex> <regex> <set> <sstream> <stdexcept>
    <httplib.h> <nlohmann/json.hpp>)
set(_quillory_pch_test <gtest/gtest.h>)
set(_quillory_pch_qttest <QSignalSpy> <QTest> <gmock/gmock.h>)

if(QUILLORY_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CCACHE_PROGRAM)
  # The cache serves units built on a precompiled header only when told that
  # the header's macros and time stamps may be taken as they are.
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros
      ${CCACHE_PROGRAM})
endif()

function(quillory_pch target)
  if(NOT QUILLORY_PCH)
    return()
  endif()
  set(headers ${_quillory_pch_std})
  foreach(set IN LISTS ARGN)
    list(APPEND headers ${_quillory_pch_${set}})
  endforeach()
  list(REMOVE_DUPLICATES headers)
  target_precompile_headers(${target} PRIVATE ${headers})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Lets the cache preprocess a unit without expanding the header again.
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
endfunction()
