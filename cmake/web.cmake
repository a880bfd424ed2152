# The web build (the `web` preset, emcc): the libraries the desktop finds on the system, defined here under
# the same target names from what the web has. Bullet and SDL2 come built for the web from
# build-web/cache (scripts/web/build-libs.sh); the header-only libraries through a folder of links to their
# Debian headers, never the whole /usr/include, whose C library headers do not fit emcc's.
set(FORMHAND_WEB_CACHE ${CMAKE_BINARY_DIR}/cache)
foreach(lib bullet sdl2)
    if(NOT EXISTS ${FORMHAND_WEB_CACHE}/${lib}/stamp)
        message(FATAL_ERROR "${FORMHAND_WEB_CACHE}/${lib} is not built: run scripts/web/build-libs.sh (make web)")
    endif()
endforeach()

set(links ${CMAKE_BINARY_DIR}/header-links)
foreach(dir nlohmann glm stb)
    if(NOT EXISTS /usr/include/${dir})
        message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-deps.sh")
    endif()
    file(MAKE_DIRECTORY ${links})
    file(CREATE_LINK /usr/include/${dir} ${links}/${dir} SYMBOLIC)
endforeach()

add_library(formhand_web_headers INTERFACE)
target_include_directories(formhand_web_headers SYSTEM INTERFACE ${links})
add_library(nlohmann_json::nlohmann_json ALIAS formhand_web_headers)
add_library(glm::glm ALIAS formhand_web_headers)

add_library(formhand_web_sdl2 INTERFACE)
target_include_directories(formhand_web_sdl2 SYSTEM INTERFACE ${FORMHAND_WEB_CACHE}/sdl2/include)
target_link_libraries(formhand_web_sdl2 INTERFACE ${FORMHAND_WEB_CACHE}/sdl2/lib/libSDL2.a)
add_library(SDL2::SDL2 ALIAS formhand_web_sdl2)

add_library(formhand_bullet INTERFACE)
target_include_directories(formhand_bullet SYSTEM INTERFACE ${FORMHAND_WEB_CACHE}/bullet/include)
foreach(lib BulletSoftBody BulletDynamics BulletCollision LinearMath)
    target_link_libraries(formhand_bullet INTERFACE ${FORMHAND_WEB_CACHE}/bullet/lib/lib${lib}.a)
endforeach()

# stb: its implementation is compiled into the engine (engine/platform/stb_implementation_web.cpp).
add_library(PkgConfig::STB ALIAS formhand_web_headers)

# The whole program: exceptions in wasm, the coroutine header where the compiler looks for it, WebGL 2.
add_library(formhand_web_options INTERFACE)
target_compile_options(formhand_web_options INTERFACE -fwasm-exceptions)
target_include_directories(formhand_web_options SYSTEM BEFORE INTERFACE ${CMAKE_SOURCE_DIR}/cmake/web/include)
target_link_options(formhand_web_options INTERFACE -fwasm-exceptions -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=64MB -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2
    # Short decimals are read without the C library's software long double (engine/base/strtod_web.cpp).
    -Wl,--wrap=strtod
    # SDL's audio calls these from its JavaScript (from a file: a '$' does not pass through make and the shell).
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web/library_funcs.json)

# The two programs of the web build, from the same objects:
#  formhand.js/.wasm/.data for the page: the assets packed at /assets, the data folder kept in IndexedDB
#    (the page mounts it, reads it before main starts and passes --data-dir).
#  formhand-node.js/.wasm for Node: the real file system, for the headless runs of tests and benchmarks.
function(formhand_web_programs)
    set_target_properties(formhand PROPERTIES SUFFIX ".js")
    target_link_options(formhand PRIVATE -sENVIRONMENT=web -sEXIT_RUNTIME=0 -lidbfs.js
        -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
        "SHELL:-s EXPORTED_RUNTIME_METHODS=[\"FS\",\"UTF8ToString\"]"
        "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets")
    set_property(TARGET formhand APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/assets/build.json)
    add_executable(formhand-node ${CMAKE_SOURCE_DIR}/app/main.cpp)
    target_link_libraries(formhand-node PRIVATE app)
    # Compiled at once from the file: this emcc would fetch it by URL when node has a fetch of its own.
    target_link_options(formhand-node PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
        -sWASM_ASYNC_COMPILATION=0)
    set_target_properties(formhand-node PROPERTIES SUFFIX ".js")
    # The page and its script beside the program.
    foreach(f index.html page.js)
        configure_file(${CMAKE_SOURCE_DIR}/app/web/${f} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${f} COPYONLY)
    endforeach()
endfunction()
