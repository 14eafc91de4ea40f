# The include check on a small tree that breaks every rule once beside files that keep them:
# it must fail, name each broken include and leave the others alone.
# Arguments: -DCHECK=<check_include_direction.cmake> -DFIXTURE=<fixture src folder>
cmake_minimum_required(VERSION 3.25)
set(core_sources
  ${FIXTURE}/storage/text.cpp
  ${FIXTURE}/storage/bad_core.cpp
  ${FIXTURE}/storage/qt_in_core.cpp
  ${FIXTURE}/contacts/list.cpp)
list(JOIN core_sources "|" core_argument)
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=${FIXTURE} -DCORE_SOURCES=${core_argument}
                        -P ${CHECK}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(report "${out}${err}")
if(code EQUAL 0)
  message(FATAL_ERROR "the check passed a tree against the include direction:\n${report}")
endif()

set(expected
  "storage/bad_core.cpp includes widgets/kit.h"
  "storage/qt_in_core.cpp includes <QString>"
  "widgets/kit.h includes app/frame.h"
  "widgets/kit.h includes contacts/list.h"
  "records/page.cpp includes contacts/page.h"
  "contacts/page.cpp includes app/frame.h"
  "contacts/page.cpp includes records/page.h"
  "cli/main.cpp includes widgets/kit.h")
foreach(violation IN LISTS expected)
  string(FIND "${report}" "${violation}:" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the check did not report \"${violation}\":\n${report}")
  endif()
endforeach()

set(allowed
  "storage/text.h includes"
  "storage/text.cpp includes"
  "contacts/list.h includes"
  "contacts/list.cpp includes"
  "app/frame.h includes"
  "widgets/kit.h includes storage/text.h"
  "widgets/kit.h includes <QWidget>"
  "records/page.cpp includes contacts/list.h"
  "records/page.cpp includes widgets/kit.h"
  "records/page.cpp includes records/page.h"
  "cli/main.cpp includes cli/io.h"
  "cli/main.cpp includes storage/text.h")
foreach(kept IN LISTS allowed)
  string(FIND "${report}" "${kept}" found)
  if(NOT found EQUAL -1)
    message(FATAL_ERROR "the check reported an include that keeps the direction (${kept}):\n${report}")
  endif()
endforeach()
