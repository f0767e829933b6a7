# Fails when C++ anywhere in the tree runs a command through a shell: programs are
# spawned with argument lists, so no text from outside can change what runs.
set(bad "")
file(GLOB_RECURSE files
  "${ROOT}/app/*.cpp" "${ROOT}/app/*.h" "${ROOT}/game/*.cpp" "${ROOT}/game/*.h"
  "${ROOT}/content/*.cpp" "${ROOT}/content/*.h" "${ROOT}/platform/*.cpp" "${ROOT}/platform/*.h"
  "${ROOT}/tests/*.cpp" "${ROOT}/tests/*.h" "${ROOT}/bench/*.cpp" "${ROOT}/bench/*.h")
foreach(f ${files})
  file(STRINGS "${f}" calls REGEX "(^|[^A-Za-z0-9_.>])(popen|system|execl|execlp|wordexp)\\(|\"/bin/sh\"|\"sh\"[ \t]*,[ \t]*\"-c\"")
  foreach(call ${calls})
    if(NOT call MATCHES "^[ \t]*//")  # a comment may say what we never do
      string(APPEND bad "\n  ${f}: ${call}")
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "shell calls (spawn with an argument list instead):${bad}")
endif()
