# Each library exports only its own headers: they are linked, under their
# path from the source root, into a folder of the library's own in the build
# tree, and that folder is all a user of the library sees. So an include of a
# layer that a library does not link (one above it, or beside it) fails to
# build instead of building by accident. docs/architecture.md has the table.
#
#   mosak_export_headers(TARGET [PUBLIC folder-or-header ...] [PRIVATE ...])
#
# A folder exports its *.h; a path ending in .h exports that one header.
# PRIVATE headers are seen by the library's own sources only.
function(mosak_export_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PUBLIC;PRIVATE")
  foreach(scope PUBLIC PRIVATE)
    set(root ${CMAKE_BINARY_DIR}/exports/${target}/${scope})
    # Made anew at each configure, so that a moved or deleted header is gone.
    file(REMOVE_RECURSE ${root})
    set(any OFF)
    foreach(item IN LISTS arg_${scope})
      if(item MATCHES "\\.h$")
        set(headers ${CMAKE_SOURCE_DIR}/${item})
      else()
        file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${item}/*.h)
      endif()
      foreach(header IN LISTS headers)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${header})
        get_filename_component(dir ${root}/${rel} DIRECTORY)
        file(MAKE_DIRECTORY ${dir})
        file(CREATE_LINK ${header} ${root}/${rel} SYMBOLIC)
        set(any ON)
      endforeach()
    endforeach()
    if(any)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
      else()
        target_include_directories(${target} ${scope} ${root})
      endif()
    endif()
  endforeach()
endfunction()
