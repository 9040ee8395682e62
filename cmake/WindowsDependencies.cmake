# Windows builds find their libraries in the cross-built prefix (scripts/windows), where two
# of the Linux dependencies do not exist:
# - QCoro: only its headers are used (tasks, futures and signals are header-only), so an
#   interface target stands in for the compiled library;
# - QtKeychain: the secure store is our own, on the Credential Manager (app/platform).
find_path(MIRUN_QCORO_INCLUDE_DIR qcoro/qcorotask.h PATH_SUFFIXES qcoro6 REQUIRED)
add_library(QCoro6::Core INTERFACE IMPORTED)
set_target_properties(QCoro6::Core PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES
    "${MIRUN_QCORO_INCLUDE_DIR};${MIRUN_QCORO_INCLUDE_DIR}/qcoro;${MIRUN_QCORO_INCLUDE_DIR}/QCoro"
  INTERFACE_COMPILE_DEFINITIONS QCOROCORE_STATIC_DEFINE)

macro(qcoro_enable_coroutines)
  set(CMAKE_CXX_FLAGS "${CMAKE_CXX_FLAGS} -fcoroutines")
endmacro()
