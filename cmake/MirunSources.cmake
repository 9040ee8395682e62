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
