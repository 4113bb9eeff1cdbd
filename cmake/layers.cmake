# The rules that keep the subsystems' libraries in their layers, checked when the
# build is configured. The table they check against (ZIRPEL_SUBSYSTEMS, bottom layer
# first, ZIRPEL_USES_<subsystem> and ZIRPEL_EXCEPTIONS) stands in CMakeLists.txt;
# tests/build/layers_test.cmake tries the rules on small source trees.

# The project folders a list of source files includes headers of ("#include "gfx/...").
function(zirpel_included_subsystems out)
  set(found "")
  foreach(src IN LISTS ARGN)
    file(STRINGS ${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS lines)
      if(line MATCHES "#[ \t]*include[ \t]*\"([a-z_]+)/")
        list(APPEND found ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(zirpel_includes_sdl out)
  set(result FALSE)
  foreach(src IN LISTS ARGN)
    file(STRINGS ${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL2/)?SDL")
    if(lines)
      set(result TRUE)
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Stops the configuration when a row of the table names a subsystem that is not
# below it: the libraries then cannot form a cycle.
function(zirpel_check_table)
  set(below "")
  foreach(sub IN LISTS ZIRPEL_SUBSYSTEMS)
    foreach(dep IN LISTS ZIRPEL_USES_${sub})
      if(NOT dep IN_LIST below)
        message(FATAL_ERROR "${sub} may use only the layers below it, not ${dep}")
      endif()
    endforeach()
    list(APPEND below ${sub})
  endforeach()
endfunction()

# Stops the configuration when a source of subsystem sub includes a header of a
# subsystem the table does not let it use or of a folder that is no subsystem, or an
# SDL header outside platform/. An exception "file:subsystem" allows that one file.
function(zirpel_check_layers sub)
  foreach(src IN LISTS ARGN)
    file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${src})
    zirpel_included_subsystems(deps ${src})
    foreach(dep IN LISTS deps)
      if(dep STREQUAL sub OR dep IN_LIST ZIRPEL_USES_${sub}
         OR "${name}:${dep}" IN_LIST ZIRPEL_EXCEPTIONS)
        continue()
      endif()
      if(NOT dep IN_LIST ZIRPEL_SUBSYSTEMS)
        message(FATAL_ERROR "${name} includes a header of ${dep}/, which is no subsystem")
      endif()
      message(FATAL_ERROR "${name} includes a header of ${dep}/, which ${sub}/ may not use "
                          "(its table in CMakeLists.txt: ${ZIRPEL_USES_${sub}})")
    endforeach()
    zirpel_includes_sdl(sdl ${src})
    if(sdl AND NOT sub STREQUAL "platform")
      message(FATAL_ERROR "${name} includes an SDL header: only platform/ may use SDL")
    endif()
  endforeach()
endfunction()
