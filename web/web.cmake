# The browser build (configured with emcmake, ZIRPEL_PLATFORM=web): the
# subsystems' libraries with the browser backend, linked with the page into one
# static folder `site/`: page, script, style, WebAssembly and data files.
#
# In the page's file system the program lies at /bin/zirpel and its data beside
# it as installed (share/zirpel/); ZIRPEL.STS and the practice texts live in the
# current directory /zirpel, which the browser's storage keeps.

# The data file generators run on the build machine: built with its compiler.
find_program(ZIRPEL_HOST_CXX NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(site ${CMAKE_BINARY_DIR}/site)
set(host ${CMAKE_BINARY_DIR}/host)
file(MAKE_DIRECTORY ${site} ${host})
set(data_files "")
set(preload "")
foreach(pair "mkfont;font.txt;system.chr" "mksprites;sprites.txt;std256.spr")
  list(GET pair 0 tool)
  list(GET pair 1 source)
  list(GET pair 2 output)
  add_custom_command(OUTPUT ${host}/${tool}
    COMMAND ${ZIRPEL_HOST_CXX} -std=c++20 -O1 -I${CMAKE_SOURCE_DIR}
            ${CMAKE_SOURCE_DIR}/tools/${tool}.cpp ${CMAKE_SOURCE_DIR}/tools/textpicture.cpp
            -o ${host}/${tool}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/${tool}.cpp ${CMAKE_SOURCE_DIR}/tools/textpicture.cpp
    COMMENT "Building ${tool} for the build machine")
  add_custom_command(OUTPUT ${host}/${output}
    COMMAND ${host}/${tool} ${CMAKE_SOURCE_DIR}/data/${source} ${host}/${output}
    DEPENDS ${host}/${tool} ${CMAKE_SOURCE_DIR}/data/${source}
    COMMENT "Generating ${output}")
  list(APPEND data_files ${host}/${output})
  list(APPEND preload "SHELL:--preload-file ${host}/${output}@/${ZIRPEL_DATA_INSTALL_DIR}/${output}")
endforeach()
# The message catalogues, beside the data as installed (share/locale/).
find_program(ZIRPEL_MSGFMT msgfmt REQUIRED)
file(STRINGS ${CMAKE_SOURCE_DIR}/po/LINGUAS web_languages REGEX "^[a-z]")
foreach(language IN LISTS web_languages)
  add_custom_command(OUTPUT ${host}/${language}.mo
    COMMAND ${ZIRPEL_MSGFMT} --check -o ${host}/${language}.mo ${CMAKE_SOURCE_DIR}/po/${language}.po
    DEPENDS ${CMAKE_SOURCE_DIR}/po/${language}.po
    COMMENT "Compiling the ${language} message catalogue")
  list(APPEND data_files ${host}/${language}.mo)
  list(APPEND preload
       "SHELL:--preload-file ${host}/${language}.mo@/${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES/zirpel.mo")
endforeach()
# The page's icon: the program's, 32 x 32.
add_custom_command(OUTPUT ${host}/mkicon
  COMMAND ${ZIRPEL_HOST_CXX} -std=c++20 -O1 -I${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tools/mkicon.cpp
          ${CMAKE_SOURCE_DIR}/tools/textpicture.cpp ${CMAKE_SOURCE_DIR}/platform/png.cpp -lz -o ${host}/mkicon
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/mkicon.cpp ${CMAKE_SOURCE_DIR}/platform/png.cpp
  COMMENT "Building mkicon for the build machine")
add_custom_command(OUTPUT ${site}/zirpel.png
  COMMAND ${host}/mkicon ${CMAKE_SOURCE_DIR}/data/icon.txt ${host}/icons ${host}/window_icon.cpp
  COMMAND ${CMAKE_COMMAND} -E copy ${host}/icons/32x32/apps/zirpel.png ${site}/zirpel.png
  DEPENDS ${host}/mkicon ${CMAKE_SOURCE_DIR}/data/icon.txt
  COMMENT "Generating the page's icon")
add_custom_target(zirpel_web_data DEPENDS ${data_files} ${site}/zirpel.png)

# The data directory as seen from the executable's directory, as on the desktop.
set_source_files_properties(${CMAKE_SOURCE_DIR}/gfx/datafile.cpp PROPERTIES
  COMPILE_DEFINITIONS ZIRPEL_DATA_FROM_BIN="${ZIRPEL_DATA_FROM_BIN}")
# Small code: the page loads all of it.
set_property(TARGET ${ZIRPEL_LIBS} APPEND PROPERTY COMPILE_OPTIONS -Os)
add_executable(zirpel_web ${CMAKE_SOURCE_DIR}/app/main.cpp ${CMAKE_SOURCE_DIR}/web/page_hooks.cpp)
target_link_libraries(zirpel_web PRIVATE zirpel_app)
set_target_properties(zirpel_web PROPERTIES OUTPUT_NAME zirpel SUFFIX .js
                                             RUNTIME_OUTPUT_DIRECTORY ${site})
target_include_directories(zirpel_web PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(zirpel_web PRIVATE -Os)
target_compile_definitions(zirpel_web PRIVATE ZIRPEL_VERSION="${PROJECT_VERSION}")
# ASYNCIFY lets the program's nested modal loops wait for the browser in place.
target_link_options(zirpel_web PRIVATE
  -Os -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,addRunDependency,removeRunDependency]
  -lidbfs.js ${preload})
set_property(TARGET zirpel_web PROPERTY LINK_DEPENDS ${data_files})
add_dependencies(zirpel_web zirpel_web_data)

# The page beside the program.
foreach(file index.html zirpel-page.js zirpel.css)
  add_custom_command(TARGET zirpel_web POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/web/${file} ${site}/${file})
endforeach()
# The screenshots the AppStream metadata shows, served from the program's homepage.
add_custom_command(TARGET zirpel_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/packaging/screenshots
          ${site}/screenshots)
