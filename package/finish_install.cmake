# The last install step, over the files the install rules before it wrote
# (CMAKE_INSTALL_MANIFEST_FILES), never anything else under the prefix:
# strips the programs when asked (`cmake --install --strip`, cpack) as
# Debian strips them, compresses the manual pages and the changelog as
# Debian does (gzip -9n: no name, no time stamp), and removes the folders
# of the demo drives that are left empty. MOSAK_STRIP and MOSAK_DEMO come
# from the install rule that runs this.
# The manifest names the files without DESTDIR (which cpack uses).
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(files ${CMAKE_INSTALL_MANIFEST_FILES})

if(CMAKE_INSTALL_DO_STRIP)
  foreach(entry IN LISTS files)
    set(file "$ENV{DESTDIR}${entry}")
    if(IS_SYMLINK "${file}" OR NOT EXISTS "${file}")
      continue()
    endif()
    file(READ "${file}" magic LIMIT 4 HEX)
    if(NOT magic STREQUAL "7f454c46")
      continue()
    endif()
    set(options --remove-section=.comment --remove-section=.note)
    if(file MATCHES "\\.so(\\.[0-9]+)*$")
      list(APPEND options --strip-unneeded)
    endif()
    execute_process(COMMAND "${MOSAK_STRIP}" ${options} "${file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "strip failed on ${file}")
    endif()
  endforeach()
endif()

set(kept)
foreach(entry IN LISTS files)
  set(file "$ENV{DESTDIR}${entry}")
  if(NOT IS_SYMLINK "${file}" AND EXISTS "${file}"
     AND (entry MATCHES "/share/man/[^/]+/[^/]+\\.[0-9][^/.]*$" OR entry MATCHES "/changelog(\\.Debian)?$"))
    execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip failed on ${file}")
    endif()
    message(STATUS "Compressed: ${file}.gz")
    list(APPEND kept "${entry}.gz")
  else()
    list(APPEND kept "${entry}")
  endif()
endforeach()
set(CMAKE_INSTALL_MANIFEST_FILES ${kept})

# Deepest first, so that a folder holding only empty folders goes too.
file(GLOB_RECURSE folders LIST_DIRECTORIES true "${root}/${MOSAK_DEMO}/*")
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    file(GLOB inside "${folder}/*" "${folder}/.*")
    if(NOT inside)
      file(REMOVE_RECURSE "${folder}")
    endif()
  endif()
endforeach()
