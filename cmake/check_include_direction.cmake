# Keeps the one include direction of the sources below SOURCE_ROOT:
#   a core file includes only core files, and no Qt;
#   src/widgets (the shared Qt kit) includes core files of src/storage and its own files, so that
#   no subsystem's core is known to every window;
#   a subsystem's windows include core files, src/widgets and windows of their own folder,
#   never src/app and never another subsystem's windows;
#   src/cli includes core files and its own files, and no Qt;
#   src/app, the composition root, may include anything.
# A .cpp file is core when it builds into plendra_core; a header is core when the .cpp beside
# it is, and a header without a .cpp is core unless it includes Qt.
# Arguments: -DSOURCE_ROOT=<src folder>
#            -DCORE_SOURCES=<the .cpp files of plendra_core, absolute, separated by |>
# Exits with an error that lists every include against the direction.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" core_sources "${CORE_SOURCES}")
set(core_cpp)
foreach(source IN LISTS core_sources)
  file(RELATIVE_PATH relative ${SOURCE_ROOT} ${source})
  list(APPEND core_cpp ${relative})
endforeach()

file(GLOB_RECURSE files RELATIVE ${SOURCE_ROOT} ${SOURCE_ROOT}/*.h ${SOURCE_ROOT}/*.cpp)
list(SORT files)

# kind_<file>: core, window, widgets, cli or app.
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" folder ${file})
  if(folder STREQUAL "app" OR folder STREQUAL "widgets" OR folder STREQUAL "cli")
    set(kind_${file} ${folder})
    continue()
  endif()
  string(REGEX REPLACE "\\.(h|cpp)$" ".cpp" cpp ${file})
  if(cpp IN_LIST core_cpp)
    set(kind_${file} core)
  elseif(cpp IN_LIST files)
    set(kind_${file} window)
  else()
    file(STRINGS ${SOURCE_ROOT}/${file} qt_includes REGEX "^[ \t]*#[ \t]*include[ \t]*<Q")
    if(qt_includes)
      set(kind_${file} window)
    else()
      set(kind_${file} core)
    endif()
  endif()
endforeach()

set(violations)
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" folder ${file})
  set(kind ${kind_${file}})
  if(kind STREQUAL "app")
    continue()
  endif()
  file(STRINGS ${SOURCE_ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "<(Q[^>]*)>")
      if(kind STREQUAL "core" OR kind STREQUAL "cli")
        list(APPEND violations "${file} includes <${CMAKE_MATCH_1}>: ${kind} files include no Qt")
      endif()
      continue()
    endif()
    if(NOT line MATCHES "\"([^\"]+)\"")
      continue()
    endif()
    set(target ${CMAKE_MATCH_1})
    string(REGEX MATCH "^[^/]+" target_folder ${target})
    if(DEFINED kind_${target})
      set(target_kind ${kind_${target}})
    elseif(target_folder STREQUAL "app" OR target_folder STREQUAL "widgets"
           OR target_folder STREQUAL "cli")
      set(target_kind ${target_folder})
    else()
      # Not a file of the tree: the compiler reports it.
      continue()
    endif()
    if(target_kind STREQUAL "core")
      if(kind STREQUAL "widgets" AND NOT target_folder STREQUAL "storage")
        list(APPEND violations
             "${file} includes ${target}: src/widgets includes of the core only src/storage")
      endif()
      continue()
    endif()
    if(kind STREQUAL "core")
      list(APPEND violations "${file} includes ${target}: a core file includes only core files")
    elseif(kind STREQUAL "cli" AND NOT target_kind STREQUAL "cli")
      list(APPEND violations "${file} includes ${target}: src/cli includes only core files and its own")
    elseif(kind STREQUAL "widgets" AND NOT target_kind STREQUAL "widgets")
      list(APPEND violations "${file} includes ${target}: src/widgets includes only core files and its own")
    elseif(kind STREQUAL "window")
      if(target_kind STREQUAL "app")
        list(APPEND violations "${file} includes ${target}: only src/app includes src/app")
      elseif(target_kind STREQUAL "window" AND NOT target_folder STREQUAL folder)
        list(APPEND violations
             "${file} includes ${target}: windows reach another subsystem's windows through the widgets kit's interfaces or a signal src/app connects")
      endif()
    endif()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n" report)
  message(FATAL_ERROR "Includes against the include direction:\n${report}")
endif()
list(LENGTH files checked)
message(STATUS "Include direction kept in ${checked} files")
