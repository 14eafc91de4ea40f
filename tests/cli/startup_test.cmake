# plendra-cli loads no shared library but the C library's own: its start costs what a system
# tool's does (libical, ICU and the C++ runtime would be loaded and relocated at every start).
# Arguments: -DCLI=<plendra-cli>
execute_process(COMMAND readelf -d ${CLI} OUTPUT_VARIABLE dynamic RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${CLI}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
foreach(entry IN LISTS needed)
  string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" library "${entry}")
  if(NOT library MATCHES "^(libc|libm|ld-linux-.*)\\.so")
    message(FATAL_ERROR "plendra-cli loads ${library} at every start")
  endif()
endforeach()
