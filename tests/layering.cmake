# Fails when a layer includes a header from a layer above it.
set(rules
  "platform/engine|kits/,game/,content/,app/,sdl/"
  "platform/kits|game/,content/,app/,sdl/"
  "platform/sdl|kits/,game/,content/,app/"
  "game|content/,app/,sdl/"
  "content|app/")
set(bad "")
foreach(rule ${rules})
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 dir)
  list(GET parts 1 forbidden)
  string(REPLACE "," ";" forbidden "${forbidden}")
  file(GLOB_RECURSE files "${ROOT}/${dir}/*.h" "${ROOT}/${dir}/*.cpp")
  foreach(f ${files})
    file(STRINGS "${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(inc ${includes})
      foreach(prefix ${forbidden})
        if(inc MATCHES "\"${prefix}")
          string(APPEND bad "\n  ${f}: ${inc}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "includes that point upwards:${bad}")
endif()
