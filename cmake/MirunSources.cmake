# Each layer takes every source below its folders, so adding a class is adding its two files.
function(mirun_glob_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
    list(APPEND files ${found})
  endforeach()
  # Files for one operating system only: windows_* build on Windows; posix_*, the Secret
  # Service (keychain_*) and PAM (pam_*) layers everywhere else.
  if(WIN32)
    list(FILTER files EXCLUDE REGEX "/(posix|keychain|pam)_[^/]*$")
  else()
    list(FILTER files EXCLUDE REGEX "/windows_[^/]*$")
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# How CTest runs the GoogleTest suites: "test" starts a process per test, so every test is seen
# (and retried) on its own; "suite" runs a suite's tests in a few processes, for builds where a
# process costs seconds to start and end (the sanitizer build). MIRUN_SUITE_SHARDS splits each
# suite in that many processes (GoogleTest shards) so that they share the processors.
set(MIRUN_TEST_PROCESSES test CACHE STRING "How CTest runs the suites: test (a process per test) or suite")
set_property(CACHE MIRUN_TEST_PROCESSES PROPERTY STRINGS test suite)
set(MIRUN_SUITE_SHARDS 1 CACHE STRING "Processes per suite when MIRUN_TEST_PROCESSES is suite")

# Registers `name` as MIRUN_SUITE_SHARDS CTest tests of a few GoogleTest tests each, through its
# wrapper; the tests that ON_SCREEN selects run once more on a virtual X server ("xcb." shards).
function(mirun_add_suite_processes name on_screen wrapper)
  set(kinds offscreen)
  if(on_screen)
    list(APPEND kinds xcb)
  endif()
  foreach(kind IN LISTS kinds)
    if(kind STREQUAL "xcb")
      set(selection "${on_screen}")
      set(environment "MIRUN_XVFB=1")
      set(prefix "xcb.")
      set(command ${CMAKE_SOURCE_DIR}/tests/support/xvfb/on-xvfb ${wrapper} $<TARGET_FILE:${name}>)
    else()
      set(selection "")
      set(environment "QT_QPA_PLATFORM=offscreen")
      set(prefix "")
      set(command ${wrapper} $<TARGET_FILE:${name}>)
    endif()
    set(arguments)
    if(selection)
      list(APPEND arguments "--gtest_filter=${selection}")
    endif()
    math(EXPR last "${MIRUN_SUITE_SHARDS} - 1")
    foreach(shard RANGE ${last})
      set(test "${prefix}${name}")
      if(MIRUN_SUITE_SHARDS GREATER 1)
        set(test "${test}.${shard}")
      endif()
      add_test(NAME ${test} COMMAND ${command} ${arguments})
      set_tests_properties(${test} PROPERTIES TIMEOUT 3600
        ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${MIRUN_SUITE_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
  endforeach()
endfunction()

# A GoogleTest executable per library. WRAPPER runs every test of it through a script
# (for example inside a private D-Bus session with a keyring). ON_SCREEN, a GoogleTest filter,
# runs the tests it selects a second time, as "xcb." tests, on Qt's real X11 platform: each on
# a private virtual X server, where painting, focus and activation work as for users.
function(mirun_add_test_suite name)
  cmake_parse_arguments(ARG "" "WRAPPER;MAIN;ON_SCREEN" "DIRS;LIBS" ${ARGN})
  mirun_glob_sources(sources ${ARG_DIRS})
  add_executable(${name} ${sources} ${ARG_MAIN})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} mirun_test_support GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # A cross build runs its tests through CMAKE_CROSSCOMPILING_EMULATOR (wine) instead, and
  # has no X server to run them on.
  if(CMAKE_CROSSCOMPILING)
    set(ARG_ON_SCREEN "")
  endif()
  set(wrappers)
  if(ARG_ON_SCREEN)
    list(APPEND wrappers ${CMAKE_SOURCE_DIR}/tests/support/xvfb/on-xvfb)
  endif()
  if(ARG_WRAPPER AND NOT CMAKE_CROSSCOMPILING)
    list(APPEND wrappers ${ARG_WRAPPER})
  endif()
  if(wrappers)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${wrappers}")
  endif()
  if(MIRUN_TEST_PROCESSES STREQUAL "suite")
    mirun_add_suite_processes(${name} "${ARG_ON_SCREEN}" "${ARG_WRAPPER}")
    return()
  endif()
  # One variable per test kind: gtest_discover_tests splits a list here, and everything after
  # its first ";" would be lost. The folders reach tests compiled in (MIRUN_BUILD_DIR and
  # MIRUN_SOURCE_DIR of the test support library), and on-xvfb chooses the xcb platform.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_ON_SCREEN)
    gtest_discover_tests(${name}
      TEST_PREFIX "xcb."
      TEST_FILTER "${ARG_ON_SCREEN}"
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 300 LABELS xcb
        ENVIRONMENT "MIRUN_XVFB=1")
  endif()
endfunction()

# Makes the layering a build failure rather than a convention: before `target` compiles, every
# one of its sources is read and an include from a layer it may not see fails the build.
#   QUOTED     prefixes its quoted includes may start with, e.g. core/ platform/
#   FORBIDDEN  regular expressions its <...> includes may not match, e.g. ^QtWidgets/
function(mirun_check_layer target)
  cmake_parse_arguments(ARG "" "" "QUOTED;FORBIDDEN" ${ARGN})
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(files)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
    if(source MATCHES "\\.(cpp|h)$")
      list(APPEND files ${source})
    endif()
  endforeach()
  set(config ${CMAKE_CURRENT_BINARY_DIR}/${target}_layer.cmake)
  file(CONFIGURE OUTPUT ${config} CONTENT
    "set(LAYER [[${target}]])\nset(SOURCES [[${files}]])\nset(QUOTED [[${ARG_QUOTED}]])\nset(FORBIDDEN [[${ARG_FORBIDDEN}]])\n")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_layer.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DCONFIG=${config} -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/check_layer.cmake
    DEPENDS ${files} ${config} ${CMAKE_SOURCE_DIR}/cmake/check_layer.cmake
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  add_custom_target(${target}_layer_check DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layer_check)
endfunction()
