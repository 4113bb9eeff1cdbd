# The layering rules of cmake/layers.cmake on small source trees (run with cmake -P,
# LAYERS naming that file): each case is one source file checked in a cmake of its
# own, against a table like the program's, and must fail exactly when it breaks a
# rule, with a message that names the file.
cmake_minimum_required(VERSION 3.25)
set(work ${CMAKE_CURRENT_BINARY_DIR}/layers_test)

# expected: "ok", or a regular expression the error message must match.
function(check_case path content expected)
  string(MAKE_C_IDENTIFIER ${path} name)
  set(dir ${work}/${name})
  file(REMOVE_RECURSE ${dir})
  file(WRITE ${dir}/${path} "${content}")
  string(REGEX MATCH "^[a-z]+" sub ${path})
  file(WRITE ${dir}/check.cmake "cmake_minimum_required(VERSION 3.25)
include(${LAYERS})
set(ZIRPEL_SUBSYSTEMS platform support gfx gui app)
set(ZIRPEL_USES_platform \"\")
set(ZIRPEL_USES_support platform)
set(ZIRPEL_USES_gfx platform support)
set(ZIRPEL_USES_gui platform support gfx)
set(ZIRPEL_USES_app platform support gfx gui)
set(ZIRPEL_EXCEPTIONS support/mouse.cpp:gfx)
zirpel_check_table()
zirpel_check_layers(${sub} ${dir}/${path})
")
  execute_process(COMMAND ${CMAKE_COMMAND} -P check.cmake WORKING_DIRECTORY ${dir}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " err "${err}")
  if(expected STREQUAL "ok")
    if(NOT rc EQUAL 0)
      message(SEND_ERROR "${path}: refused, but it keeps the rules: ${err}")
    endif()
  elseif(rc EQUAL 0)
    message(SEND_ERROR "${path}: accepted, but it breaks a rule")
  elseif(NOT err MATCHES "${expected}")
    message(SEND_ERROR "${path}: the message does not say \"${expected}\": ${err}")
  endif()
endfunction()

check_case(gui/view.cpp [=[#include "gui/view.h"
#include "gfx/draw.h"
#include "platform/platform.h"
#include <vector>
]=] ok)
check_case(gfx/draw.cpp [=[#include "gfx/draw.h"
#include "gui/view.h"
]=] "gfx/draw.cpp includes a header of gui/, which gfx/ may not use")
# An include written with blanks is an include all the same.
check_case(support/utils.cpp [=[  #  include   "app/desktop.h"
]=] "support/utils.cpp includes a header of app/")
# The exception is for its one file.
check_case(support/mouse.cpp [=[#include "gfx/sprite.h"
]=] ok)
check_case(support/mouse.h [=[#include "gfx/sprite.h"
]=] "support/mouse.h includes a header of gfx/")
# A folder that is no subsystem (tests, tools) is out of reach of every library.
check_case(app/startup.cpp [=[#include "tools/textpicture.h"
]=] "app/startup.cpp includes a header of tools/, which is no subsystem")
# An include that is commented out includes nothing.
check_case(gfx/font.cpp [=[// #include "app/desktop.h"
]=] ok)
check_case(gui/window.cpp [=[#include <SDL2/SDL.h>
]=] "gui/window.cpp includes an SDL header")
check_case(platform/sdl_platform.cpp [=[#include <SDL.h>
#include "platform/platform.h"
]=] ok)

# A table whose row names a layer above it (a cycle waiting to happen).
file(REMOVE_RECURSE ${work}/table)
file(WRITE ${work}/table/check.cmake "cmake_minimum_required(VERSION 3.25)
include(${LAYERS})
set(ZIRPEL_SUBSYSTEMS platform gfx gui)
set(ZIRPEL_USES_gfx platform gui)
zirpel_check_table()
")
execute_process(COMMAND ${CMAKE_COMMAND} -P check.cmake WORKING_DIRECTORY ${work}/table
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "gfx may use only the layers below it, not gui")
  message(SEND_ERROR "a table with gfx using gui was accepted: ${err}")
endif()
