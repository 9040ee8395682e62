# Files the application reads at run time, compiled into the UI layer as Qt resources under
# ":/assets/...", the same relative paths as in this folder.
set(MIRUN_ASSET_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
# Licence texts of what only one platform ships (see app/platform/*linked_libraries.cpp).
if(WIN32)
  set(MIRUN_PLATFORM_LICENSES
    ${MIRUN_ASSET_ROOT}/assets/licenses/libgcrypt.txt
    ${MIRUN_ASSET_ROOT}/assets/licenses/libgpg-error.txt
    ${MIRUN_ASSET_ROOT}/assets/licenses/mingw-w64.txt
    ${MIRUN_ASSET_ROOT}/assets/licenses/GCC-runtime.txt)
else()
  set(MIRUN_PLATFORM_LICENSES
    ${MIRUN_ASSET_ROOT}/assets/licenses/OpenSSL.txt
    ${MIRUN_ASSET_ROOT}/assets/licenses/QtKeychain.txt
    ${MIRUN_ASSET_ROOT}/assets/licenses/Linux-PAM.txt)
endif()
qt_add_resources(mirun_ui mirun_assets
  PREFIX "/"
  BASE ${MIRUN_ASSET_ROOT}
  FILES
    ${MIRUN_ASSET_ROOT}/assets/fonts/OFL.txt
    ${MIRUN_ASSET_ROOT}/assets/fonts/Roboto-LICENSE.txt
    ${MIRUN_ASSET_ROOT}/assets/fonts/Roboto-Regular.ttf
    ${MIRUN_ASSET_ROOT}/assets/fonts/Roboto-Medium.ttf
    ${MIRUN_ASSET_ROOT}/assets/fonts/Roboto-Bold.ttf
    ${MIRUN_ASSET_ROOT}/assets/fonts/IBMPlexMono-Regular.ttf
    ${MIRUN_ASSET_ROOT}/assets/fonts/IBMPlexMono-Italic.ttf
    ${MIRUN_ASSET_ROOT}/assets/fonts/IBMPlexMono-Bold.ttf
    ${MIRUN_ASSET_ROOT}/assets/fonts/IBMPlexMono-BoldItalic.ttf
    ${MIRUN_ASSET_ROOT}/assets/fonts/MaterialIcons-Regular.ttf
    ${MIRUN_ASSET_ROOT}/assets/fonts/MaterialIcons-LICENSE.txt
    ${MIRUN_ASSET_ROOT}/assets/brand/host-server.rgba
    ${MIRUN_ASSET_ROOT}/assets/licenses/Qt.txt
    ${MIRUN_ASSET_ROOT}/assets/licenses/libssh.txt
    ${MIRUN_ASSET_ROOT}/assets/licenses/zlib.txt
    ${MIRUN_ASSET_ROOT}/assets/licenses/Botan.txt
    ${MIRUN_ASSET_ROOT}/assets/licenses/QCoro.txt
    ${MIRUN_ASSET_ROOT}/assets/licenses/utf8proc.txt
    ${MIRUN_ASSET_ROOT}/assets/licenses/nlohmann-json.txt
    ${MIRUN_PLATFORM_LICENSES})

# Redraws assets/brand/host-server.rgba; built only on request (`cmake --build ... --target
# draw_host_server`), the drawn file is committed.
add_executable(draw_host_server EXCLUDE_FROM_ALL ${MIRUN_ASSET_ROOT}/assets/brand/tools/draw_host_server.cpp)
target_link_libraries(draw_host_server PRIVATE Qt6::Gui)

# Redraws launcher/windows/mirun.ico (icon resource 101) from the brand symbol; built only on
# request (`cmake --build ... --target draw_app_icon`), the drawn file is committed.
add_executable(draw_app_icon EXCLUDE_FROM_ALL ${MIRUN_ASSET_ROOT}/assets/brand/tools/draw_app_icon.cpp)
target_link_libraries(draw_app_icon PRIVATE mirun_ui)
