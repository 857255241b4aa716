# vg_add_library(NAME DIR DEPS...): a library made of every source under DIR/src and
# headers under DIR/include, so adding a file never needs an edit here.
function(vg_add_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# vg_add_test_areas(LIB [ENGINE_PCH] DEPS... [SKIP_ON_WINDOWS files...]): every folder
# under tests/ is one test program (with ENGINE_PCH, compiled with the engine's
# precompiled headers; the files named after SKIP_ON_WINDOWS are left out on Windows),
# labelled with the folder's name (tests/store -> label "store"), so `ctest -L store`
# runs one area. Each GoogleTest case becomes its own CTest test and runs in its own
# process, with a private HOME, APPDATA, LOCALAPPDATA and TMPDIR (vg_test_main).
function(vg_add_test_areas lib)
  if(NOT VG_HAVE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "ENGINE_PCH" "" "DEPS;SKIP_ON_WINDOWS" ${ARGN})
  # CONFIGURE_DEPENDS: a new tests/<area>/ folder reconfigures the build by itself.
  file(GLOB areas CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/tests
       ${CMAKE_CURRENT_SOURCE_DIR}/tests/*)
  foreach(area ${areas})
    set(dir ${CMAKE_CURRENT_SOURCE_DIR}/tests/${area})
    if(NOT IS_DIRECTORY ${dir})
      continue()
    endif()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(WIN32)
      foreach(skip ${ARG_SKIP_ON_WINDOWS})
        list(FILTER srcs EXCLUDE REGEX "/${skip}$")
      endforeach()
    endif()
    if(NOT srcs)
      continue()
    endif()
    set(target ${lib}_${area}_tests)
    add_executable(${target} ${srcs})
    target_include_directories(${target} PRIVATE ${dir} ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${target} PRIVATE ${lib} ${ARG_DEPS} vg_test_main)
    if(ARG_ENGINE_PCH)
      vg_engine_pch(${target} TESTS)
    endif()
    target_compile_definitions(${target} PRIVATE
      VG_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VG_BINARY_DIR="${PROJECT_BINARY_DIR}")
    # A library may rename an area's label where it would clash with another's.
    set(label ${area})
    if(DEFINED VG_TEST_LABEL_${lib}_${area})
      set(label ${VG_TEST_LABEL_${lib}_${area}})
    endif()
    gtest_discover_tests(${target}
      PROPERTIES LABELS ${label}
      DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
  endforeach()
endfunction()

# The tests need GoogleTest, which only the test set-up installs (tools/setup/
# packages-test.txt): without it the program and its tools still configure and build.
find_package(GTest QUIET)
if(GTest_FOUND)
  set(VG_HAVE_TESTS ON)
  include(GoogleTest)
else()
  set(VG_HAVE_TESTS OFF)
  message(STATUS "GoogleTest is not installed: the test programs are left out")
endif()

# vg_add_bench(NAME SOURCES... LIBS libs...): the benchmark program build/bench/NAME.
function(vg_add_bench name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(bench_${name} ${ARG_UNPARSED_ARGUMENTS})
  set_target_properties(bench_${name} PROPERTIES OUTPUT_NAME ${name})
  target_link_libraries(bench_${name} PRIVATE ${ARG_LIBS})
endfunction()
