# Every third-party library is found here once and linked PRIVATE to the platform target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Debian's BulletConfig.cmake is broken; pkg-config is reliable.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)

# librecast-dev ships neither a CMake config nor a pkg-config file.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
find_library(DETOUR_CROWD_LIBRARY DetourCrowd REQUIRED)
add_library(harnvik_recast INTERFACE)
target_include_directories(harnvik_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(harnvik_recast INTERFACE ${DETOUR_CROWD_LIBRARY} ${DETOUR_LIBRARY} ${RECAST_LIBRARY})

find_package(SDL2 REQUIRED CONFIG)
if(HARNVIK_GL_ES_HEADERS)
  # Android's NDK names the ES 3 library GLESv3; Mesa and Emscripten serve ES 3 from GLESv2.
  find_library(GLES_LIBRARY NAMES GLESv3 GLESv2 REQUIRED)
  find_library(EGL_LIBRARY EGL REQUIRED)
else()
  pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
endif()
find_package(OpenAL REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
find_package(nlohmann_json 3.11 REQUIRED CONFIG)

if(HARNVIK_BUILD_TESTS)
  find_package(GTest REQUIRED CONFIG)
endif()
if(HARNVIK_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
