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
# (for example inside a private D-Bus session with a keyring).
function(mirun_add_test_suite name)
  cmake_parse_arguments(ARG "" "WRAPPER;MAIN" "DIRS;LIBS" ${ARGN})
  mirun_glob_sources(sources ${ARG_DIRS})
  add_executable(${name} ${sources} ${ARG_MAIN})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} mirun_test_support GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # A cross build runs its tests through CMAKE_CROSSCOMPILING_EMULATOR (wine) instead.
  if(ARG_WRAPPER AND NOT CMAKE_CROSSCOMPILING)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${ARG_WRAPPER})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MIRUN_SOURCE_DIR=${CMAKE_SOURCE_DIR};MIRUN_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()
