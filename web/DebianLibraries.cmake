# zlib, libpng and libmd for the WebAssembly build, compiled from Debian's source packages
# (scripts/web-sources fetches them). The native programs link the same code as Debian's
# binaries, so both write the same PNG bytes. Defines ZLIB::ZLIB and PNG::PNG like the
# find modules do, and duomaze_libmd for the SHA-256 of online play.

enable_language(C)

set(DUOMAZE_WEB_SOURCES "${PROJECT_SOURCE_DIR}/build/web-sources"
    CACHE PATH "Folder holding Debian's zlib and libpng sources (scripts/web-sources)")
set(zlib_dir ${DUOMAZE_WEB_SOURCES}/zlib)
set(png_dir ${DUOMAZE_WEB_SOURCES}/libpng)
set(md_dir ${DUOMAZE_WEB_SOURCES}/libmd)
if(NOT EXISTS ${zlib_dir}/deflate.c OR NOT EXISTS ${png_dir}/pngwrite.c OR NOT EXISTS ${md_dir}/src/sha2.c)
  message(FATAL_ERROR "Debian's zlib, libpng and libmd sources are missing in ${DUOMAZE_WEB_SOURCES}: "
                      "run scripts/web-sources (scripts/web does so).")
endif()

add_library(duomaze_libz STATIC
  ${zlib_dir}/adler32.c ${zlib_dir}/compress.c ${zlib_dir}/crc32.c ${zlib_dir}/deflate.c
  ${zlib_dir}/infback.c ${zlib_dir}/inffast.c ${zlib_dir}/inflate.c ${zlib_dir}/inftrees.c
  ${zlib_dir}/trees.c ${zlib_dir}/uncompr.c ${zlib_dir}/zutil.c)
target_include_directories(duomaze_libz SYSTEM PUBLIC ${zlib_dir})
# Debian builds zlib with these, so the sources compile as they do there.
target_compile_definitions(duomaze_libz PRIVATE HAVE_UNISTD_H HAVE_STDARG_H)
target_compile_options(duomaze_libz PRIVATE -w)
add_library(ZLIB::ZLIB ALIAS duomaze_libz)

# libpng's configuration header as its own build generates it with the default options.
set(png_config ${CMAKE_CURRENT_BINARY_DIR}/libpng-config/pnglibconf.h)
configure_file(${png_dir}/scripts/pnglibconf.h.prebuilt ${png_config} COPYONLY)
add_library(duomaze_libpng STATIC
  ${png_dir}/png.c ${png_dir}/pngerror.c ${png_dir}/pngget.c ${png_dir}/pngmem.c
  ${png_dir}/pngset.c ${png_dir}/pngtrans.c ${png_dir}/pngwio.c ${png_dir}/pngwrite.c
  ${png_dir}/pngwtran.c ${png_dir}/pngwutil.c)
target_include_directories(duomaze_libpng SYSTEM PUBLIC ${png_dir} ${CMAKE_CURRENT_BINARY_DIR}/libpng-config)
target_compile_definitions(duomaze_libpng PRIVATE PNG_ARM_NEON_OPT=0 PNG_INTEL_SSE_OPT=0)
target_compile_options(duomaze_libpng PRIVATE -w)
target_link_libraries(duomaze_libpng PUBLIC duomaze_libz)
add_library(PNG::PNG ALIAS duomaze_libpng)

# libmd's SHA-2 alone. sha2.c asks its configuration header only whether the target is
# big-endian (WORDS_BIGENDIAN); WebAssembly is little-endian, so an empty header stands in.
set(md_config ${CMAKE_CURRENT_BINARY_DIR}/libmd-config)
file(CONFIGURE OUTPUT ${md_config}/config.h CONTENT "")
add_library(duomaze_libmd STATIC ${md_dir}/src/sha2.c)
target_include_directories(duomaze_libmd SYSTEM PUBLIC ${md_dir}/include PRIVATE ${md_dir}/src ${md_config})
target_compile_options(duomaze_libmd PRIVATE -w)

# nlohmann-json and CLI11 are header-only Debian packages. The compiler must not see the rest
# of /usr/include (the host's C library), so a folder of their two include folders stands in.
set(header_only ${CMAKE_CURRENT_BINARY_DIR}/header-only)
file(MAKE_DIRECTORY ${header_only})
foreach(folder nlohmann CLI)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: run scripts/deps.")
  endif()
  file(CREATE_LINK /usr/include/${folder} ${header_only}/${folder} SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${header_only})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${header_only})

# The font generator, the picture tool and the icon tool run at build time; the native build has
# them.
set(DUOMAZE_NATIVE_BUILD "${PROJECT_SOURCE_DIR}/build/release"
    CACHE PATH "Native build folder whose tools make the font tables and the closing pictures")
foreach(tool duomaze-fontgen duomaze-pictures duomaze-icon)
  if(NOT EXISTS ${DUOMAZE_NATIVE_BUILD}/tools/${tool})
    message(FATAL_ERROR "${DUOMAZE_NATIVE_BUILD}/tools/${tool} is missing: build the release "
                        "preset first (scripts/web does so).")
  endif()
  add_executable(${tool} IMPORTED)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${DUOMAZE_NATIVE_BUILD}/tools/${tool})
endforeach()
