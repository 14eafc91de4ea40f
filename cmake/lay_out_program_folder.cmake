cmake_minimum_required(VERSION 3.25)
# Copies the shipped data into the program folder. Files the program writes (user list,
# counter, alarm clocks, rates, user databases) are copied only where missing, so a rebuild
# never resets a user's data; files the program only reads are kept current.
set(READ_ONLY_FILES "db/default.tdb" "alarm.wav" "plendra.desktop")
file(GLOB_RECURSE shipped RELATIVE ${SOURCE} LIST_DIRECTORIES true ${SOURCE}/*)
foreach(entry ${shipped})
  if(IS_DIRECTORY ${SOURCE}/${entry})
    file(MAKE_DIRECTORY ${TARGET}/${entry})
  elseif(entry MATCHES "(^|/)\\.keep$")
    continue()
  elseif(entry IN_LIST READ_ONLY_FILES OR entry MATCHES "^help/" OR NOT EXISTS ${TARGET}/${entry})
    get_filename_component(folder ${TARGET}/${entry} DIRECTORY)
    file(COPY ${SOURCE}/${entry} DESTINATION ${folder})
  endif()
endforeach()
# The launcher's picture beside the executable (the program's own window icon).
if(DEFINED ICON)
  configure_file(${ICON} ${TARGET}/plendra.svg COPYONLY)
endif()
