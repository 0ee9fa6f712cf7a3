# Shared settings of every Brimlet target.

function(brimlet_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
    -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual -Wno-missing-field-initializers)
  if(BRIMLET_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(BRIMLET_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# brimlet_library(<name> DEPS <targets...>)
# One static library per folder of src/, made of every source in that folder.
function(brimlet_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(brimlet_${name} STATIC ${sources})
  add_library(brimlet::${name} ALIAS brimlet_${name})
  target_include_directories(brimlet_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(brimlet_${name} PUBLIC ${ARG_DEPS})
  set_target_properties(brimlet_${name} PROPERTIES AUTOMOC ON POSITION_INDEPENDENT_CODE ON)
  brimlet_target_options(brimlet_${name})
endfunction()

# brimlet_test(<name> [WIDGETS] [LOCK <resource>] [PLATFORM <qpa>] DEPS <targets...>)
# One test program per folder of tests/, made of every source in that folder;
# each GoogleTest case becomes a CTest test. WIDGETS runs the tests under a
# QApplication instead of a QGuiApplication. LOCK names a resource that no two
# tests holding it use at once ("desktop": the pointer, the keyboard and what
# is on the shared display). PLATFORM is Qt's platform plugin (offscreen
# unless given). WATCHED runs its tests under the stall watchdog
# (tests/support/stall_watchdog.h): a main thread that stalls longer than
# BRIMLET_STALL_LIMIT_MS fails the test; not in the sanitizer build, whose
# slowness is no stall of the program's.
set(BRIMLET_STALL_LIMIT_MS 250 CACHE STRING
  "The longest stall of the main thread that watched tests allow, in milliseconds")
function(brimlet_test name)
  cmake_parse_arguments(ARG "WIDGETS;WATCHED" "LOCK;PLATFORM" "DEPS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  set(main brimlet_test_main)
  if(ARG_WIDGETS)
    set(main brimlet_test_main_widgets)
  endif()
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock ${main})
  set_target_properties(test_${name} PROPERTIES AUTOMOC ON)
  brimlet_target_options(test_${name})
  set(labels unit)
  if(ARG_LABELS)
    set(labels ${ARG_LABELS})
  endif()
  set(platform offscreen)
  if(ARG_PLATFORM)
    set(platform ${ARG_PLATFORM})
  endif()
  set(properties LABELS "${labels}" ENVIRONMENT "QT_QPA_PLATFORM=${platform}")
  if(ARG_LOCK)
    list(APPEND properties RESOURCE_LOCK ${ARG_LOCK})
  endif()
  gtest_discover_tests(test_${name} PROPERTIES ${properties} DISCOVERY_TIMEOUT 60)
  if(ARG_WATCHED AND NOT BRIMLET_SANITIZE)
    # Names the stalled functions of the program itself in the stacks.
    set_target_properties(test_${name} PROPERTIES ENABLE_EXPORTS ON)
    # Lists do not pass through the discovery's properties whole: set on the
    # discovered tests once ctest has read them.
    set(script ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_watched.cmake)
    file(WRITE ${script}
      "if(test_${name}_TESTS)\n"
      "  set_tests_properties(\${test_${name}_TESTS} PROPERTIES\n"
      "    LABELS \"${labels};watched\"\n"
      "    ENVIRONMENT \"QT_QPA_PLATFORM=${platform};BRIMLET_STALL_LIMIT_MS=${BRIMLET_STALL_LIMIT_MS}\")\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
endfunction()
