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
# drop; executables take the whole of every module up front. (Modules may depend on each other in
# a cycle, which CMake resolves by repeating libraries; one whole-archive group ahead of the normal
# link keeps each object once.)
function(yenlo_whole_archive target)
  get_property(e GLOBAL PROPERTY YENLO_MODULES_engine)
  get_property(g GLOBAL PROPERTY YENLO_MODULES_game)
  set(all ${e} ${g})
  # The modules this target reaches through its links, followed through every module's links.
  get_target_property(todo ${target} LINK_LIBRARIES)
  set(seen)
  while(todo)
    list(POP_FRONT todo item)
    if(NOT TARGET ${item} OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(kind ${item} TYPE)
    if(kind STREQUAL "INTERFACE_LIBRARY")
      get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(next ${item} LINK_LIBRARIES)
    endif()
    if(next)
      list(APPEND todo ${next})
    endif()
  endwhile()
  set(files)
  foreach(m ${all})
    if(m IN_LIST seen)
      get_target_property(kind ${m} TYPE)
      if(kind STREQUAL "STATIC_LIBRARY")
        list(APPEND files "$<TARGET_FILE:${m}>")
      endif()
    endif()
  endforeach()
  if(files)
    list(JOIN files " " joined)
    target_link_options(${target} PRIVATE "SHELL:-Wl,--whole-archive ${joined} -Wl,--no-whole-archive")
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

# Runs the tests of `target` matching `filter` again from the asan build (build/asan, built by
# tools/asan.sh) under the label asan; the entry skips when that build is absent and fails when it
# broke. Not added inside the asan build itself.
function(yenlo_asan_rerun name target filter)
  if(CMAKE_CXX_FLAGS MATCHES "sanitize=address")
    return()
  endif()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(bin "${PROJECT_SOURCE_DIR}/build/asan/${rel}/${target}")
  add_test(NAME ${name}
    COMMAND sh -c "[ -e '${PROJECT_SOURCE_DIR}/build/asan/build-failed' ] && { echo 'the asan build failed (tools/asan.sh build)'; exit 1; }; [ -x '${bin}' ] || { echo '${bin} not built (tools/asan.sh build)'; exit 77; }; exec '${bin}' '--gtest_filter=${filter}'")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 LABELS asan TIMEOUT 300
    ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=1:halt_on_error=1;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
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
