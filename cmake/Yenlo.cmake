# Small helpers so that each module owns a CMakeLists.txt of a few lines and the
# top level discovers modules by folder: adding a module touches no shared file.

# yenlo_module(<target> [LIBS lib...])
# Static library from every .cpp below the calling folder.
function(yenlo_module target)
  cmake_parse_arguments(M "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${M_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${M_LIBS})
  endif()
  string(REGEX MATCH "^[a-z]+" layer ${target})
  set_property(GLOBAL APPEND PROPERTY YENLO_MODULES_${layer} ${target})
endfunction()

# yenlo_layer(<name>): an interface target that links every module of the layer.
function(yenlo_layer name)
  get_property(mods GLOBAL PROPERTY YENLO_MODULES_${name})
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${mods})
endfunction()

# Component types register themselves from static initialisers, which a plain static link would
# drop; executables take the whole of every module they link.
function(yenlo_whole_archive target)
  get_property(e GLOBAL PROPERTY YENLO_MODULES_engine)
  get_property(g GLOBAL PROPERTY YENLO_MODULES_game)
  set(mods)
  foreach(m ${e} ${g})
    get_target_property(kind ${m} TYPE)
    if(kind STREQUAL "STATIC_LIBRARY")
      list(APPEND mods ${m})
    endif()
  endforeach()
  if(mods)
    list(JOIN mods "," joined)
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE "WHOLE_ARCHIVE,${joined}")
  endif()
endfunction()

# yenlo_test(<name> LIBS lib... [SOURCES ...] [LABELS ...])
# One GoogleTest executable per folder; each test case becomes a ctest entry.
function(yenlo_test name)
  cmake_parse_arguments(T "" "" "LIBS;SOURCES;LABELS" ${ARGN})
  if(NOT T_SOURCES)
    file(GLOB_RECURSE T_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  yenlo_whole_archive(${name})
  target_compile_definitions(${name} PRIVATE
    YENLO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    YENLO_BINARY_DIR="${PROJECT_BINARY_DIR}"
    YENLO_DATA_DIR="${YENLO_DATA_DIR}")
  include(GoogleTest)
  set(props ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# Adds every sub-folder of the calling folder that has a CMakeLists.txt.
function(yenlo_add_subdirs)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
