# Unity builds for one-off builds: each target compiles its sources in batches of eight, one
# compiler run per batch, so the Qt, QCoro and GoogleTest headers are parsed and their inline code
# generated once per batch rather than once per source. A clean build then takes about a third of
# the processor time, which is what a CI machine with two processors waits for.
#
# A build that goes through a compiler cache (ccache) builds source by source, as a batch's cache
# entry is lost whenever any of its eight sources changes. So MIRUN_UNITY_BUILD=AUTO (the default)
# means: batches unless a compiler launcher is set or the compiler is ccache's, and never in cross
# builds. ON and OFF force it either way.
#
# Batched sources share one translation unit: when two sources of a target define the same name
# at file scope (in an anonymous namespace or static), or a source's file-scope `using namespace`
# makes a later one's name ambiguous, that batch does not compile, though every source does on its
# own. scripts/common.sh then builds that target source by source (MIRUN_UNITY_BUILD_EXCLUDE) and
# says so; renaming one of the two names brings the batches back.
set(MIRUN_UNITY_BUILD AUTO CACHE STRING
  "Compile each target's sources in batches: AUTO (unless a compiler launcher such as ccache is set), ON or OFF")
set_property(CACHE MIRUN_UNITY_BUILD PROPERTY STRINGS AUTO ON OFF)
set(MIRUN_UNITY_BUILD_EXCLUDE "" CACHE STRING "Targets built source by source in a unity build")

if(MIRUN_UNITY_BUILD STREQUAL "AUTO")
  if(CMAKE_CROSSCOMPILING OR CMAKE_CXX_COMPILER_LAUNCHER OR CMAKE_CXX_COMPILER MATCHES "ccache")
    set(CMAKE_UNITY_BUILD OFF)
  else()
    set(CMAKE_UNITY_BUILD ON)
  endif()
else()
  set(CMAKE_UNITY_BUILD ${MIRUN_UNITY_BUILD})
endif()
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
# scripts/common.sh reads it to know that a failed build compiled batches.
set(MIRUN_UNITY_BUILD_IN_USE ${CMAKE_UNITY_BUILD} CACHE INTERNAL "")

if(CMAKE_UNITY_BUILD)
  message(STATUS "Unity build: sources compiled in batches of ${CMAKE_UNITY_BUILD_BATCH_SIZE}")
  # GCC sees a batched source's anonymous-namespace types as coming from an included file and
  # warns about every coroutine frame that holds one.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-subobject-linkage)
  endif()
endif()

# Called once every target exists: the targets MIRUN_UNITY_BUILD_EXCLUDE names build source by
# source.
function(mirun_apply_unity_exclusions)
  foreach(target IN LISTS MIRUN_UNITY_BUILD_EXCLUDE)
    if(TARGET ${target})
      set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    endif()
  endforeach()
endfunction()
