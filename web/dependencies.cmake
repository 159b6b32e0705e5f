# wasm32's size_t is 32 bits: the icon layer's 64-bit sizes are range-checked
# before they become sizes.
add_compile_options(-Wno-shorten-64-to-32)
# zlib and libpng for the web build, from Debian's source packages (deps.sh),
# built once into the build folder.
set(web_deps ${CMAKE_BINARY_DIR}/deps)
if(NOT EXISTS ${web_deps}/lib/libpng.a)
  message(STATUS "Building zlib and libpng from Debian's sources into ${web_deps}")
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/web/deps.sh ${web_deps} RESULT_VARIABLE deps_result)
  if(NOT deps_result EQUAL 0)
    message(FATAL_ERROR "web/deps.sh failed (${deps_result}); see ${web_deps}/work/apt.log")
  endif()
endif()
set(ZLIB_INCLUDE_DIR ${web_deps}/include CACHE PATH "" FORCE)
set(ZLIB_LIBRARY ${web_deps}/lib/libz.a CACHE FILEPATH "" FORCE)
set(PNG_PNG_INCLUDE_DIR ${web_deps}/include CACHE PATH "" FORCE)
set(PNG_LIBRARY ${web_deps}/lib/libpng.a CACHE FILEPATH "" FORCE)
