# The Windows library prefix: Qt (qtbase), libssh, Botan, utf8proc and GoogleTest cross-built
# from Debian's own source packages, plus the header-only libraries. Sourced by scripts/windows.
# The prefix is cached under a folder keyed by the package versions and by this recipe, so a
# machine that keeps /var/cache reuses it and any change to a version or a flag rebuilds it.
# shellcheck shell=bash

MIRUN_WINDOWS_TRIPLE=x86_64-w64-mingw32
MIRUN_WINDOWS_TOOLCHAIN="$MIRUN_ROOT/cmake/mingw-w64-toolchain.cmake"

MIRUN_WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64
  libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev libz-mingw-w64-dev
  dpkg-dev xz-utils cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qcoro-qt6-dev nlohmann-json3-dev googletest
  xvfb xauth x11-apps x11-utils imagemagick openssh-server openssh-client procps
)

# The installed packages whose versions go into the prefix.
MIRUN_WINDOWS_KEY_PACKAGES=(g++-mingw-w64-x86-64-posix libgcrypt-mingw-w64-dev googletest
  nlohmann-json3-dev qcoro-qt6-dev qt6-base-dev-tools)

# The source packages built here, by their Debian names.
MIRUN_WINDOWS_SOURCES=(qt6-base libssh botan utf8proc)

# Qt's host tools (moc, rcc, uic) come from Debian's qt6-base-dev-tools of the same version.
# Only what the program and its tests use: Core, Gui, Widgets, Concurrent, Test and the
# windows, offscreen and minimal platform plugins. Debian's tarball has no src/3rdparty/wintab,
# hence no tablet events; Qt 6.4's windows plugin links only without both Direct2D and
# DirectWrite 3.
MIRUN_WINDOWS_QT_FLAGS=(
  -release -shared -opensource -confirm-license
  -xplatform win32-g++ -qt-host-path /usr
  -nomake examples -nomake tests
  -no-opengl -no-dbus -no-icu -no-libjpeg -no-gif -no-feature-vulkan
  -qt-zlib -qt-libpng -qt-freetype -qt-harfbuzz -qt-pcre
  -no-feature-network -no-feature-sql -no-feature-xml -no-feature-printsupport
  -no-feature-tabletevent -no-feature-direct2d -no-feature-directwrite3
  # Widgets and formats the program never uses, which would only lengthen the build.
  -no-feature-graphicsview -no-feature-mdiarea -no-feature-calendarwidget
  -no-feature-datetimeedit -no-feature-wizard -no-feature-undoview -no-feature-undogroup
  -no-feature-undostack -no-feature-undocommand -no-feature-columnview -no-feature-colordialog
  -no-feature-fontdialog -no-feature-fontcombobox -no-feature-dial -no-feature-lcdnumber
  -no-feature-splashscreen -no-feature-keysequenceedit -no-feature-systemtrayicon
  -no-feature-pdf -no-feature-movie -no-feature-textodfwriter -no-feature-sessionmanager
)

# libssh on libgcrypt. The server part is built too: the client's keepalive
# (ssh_send_keepalive) is declared in libssh/server.h, which is installed only with it.
MIRUN_WINDOWS_LIBSSH_FLAGS=(
  -DBUILD_SHARED_LIBS=ON -DWITH_GCRYPT=ON -DWITH_GSSAPI=OFF -DWITH_NACL=OFF -DWITH_EXAMPLES=OFF
  -DUNIT_TESTING=OFF -DWITH_SERVER=ON -DWITH_ZLIB=ON
)

# Botan: its mingw target builds only a static library; only the algorithms the program uses.
MIRUN_WINDOWS_BOTAN_MODULES=system_rng,ed25519,bcrypt_pbkdf,aes,ctr,sha2_32,sha2_64,pbkdf2,hmac

mirun_windows_enable_deb_src() {
  local file=/etc/apt/sources.list.d/mirun-deb-src.sources
  if apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Version:'; then return; fi
  echo "Enabling Debian source packages in $file"
  mirun_as_root tee "$file" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  mirun_as_root apt-get update -qq
}

# All versions a source package offers, newest first.
mirun_windows_source_versions() {
  apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -rV | uniq
}

# Bump when the way a library is built changes in a way its flags do not show.
MIRUN_WINDOWS_RECIPE=1

# The cache key: the versions of everything that goes into the prefix, and how it is built.
mirun_windows_prefix_key() {
  {
    local source
    for source in "${MIRUN_WINDOWS_SOURCES[@]}"; do
      echo "$source $(mirun_windows_source_versions "$source" | head -1)"
    done
    dpkg-query -W "${MIRUN_WINDOWS_KEY_PACKAGES[@]}"
    echo "${MIRUN_WINDOWS_QT_FLAGS[*]} ${MIRUN_WINDOWS_LIBSSH_FLAGS[*]} $MIRUN_WINDOWS_BOTAN_MODULES"
    echo "$MIRUN_WINDOWS_RECIPE"
    cat "$MIRUN_WINDOWS_TOOLCHAIN"
  } | sha256sum | cut -c1-16
}

# Downloads and unpacks a source package into the current folder, trying each version the
# archive lists: the mirror sometimes serves a .dsc whose tarball is gone.
mirun_windows_fetch_source() {
  local package="$1" target="$2" version
  for version in $(mirun_windows_source_versions "$package"); do
    if apt-get source --download-only -qq "$package=$version" >/dev/null 2>&1; then
      local dsc
      dsc=$(ls "${package}_${version#*:}.dsc")
      dpkg-source -x "$dsc" "$target" >/dev/null 2>&1
      echo "$package $version"
      return
    fi
    echo "$package $version could not be downloaded; trying an older version" >&2
  done
  echo "No version of the source package $package could be downloaded" >&2
  return 1
}

# ccache, when installed, makes a rebuilt prefix cheap on a machine that built one before.
mirun_windows_launcher() {
  if command -v ccache >/dev/null; then
    echo -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
  fi
}

mirun_windows_cmake_build() {
  local source="$1" build="$2"
  shift 2
  # shellcheck disable=SC2046
  cmake -G Ninja -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$MIRUN_WINDOWS_TOOLCHAIN" $(mirun_windows_launcher) \
    -DMIRUN_WINDOWS_PREFIX="$MIRUN_WINDOWS_PREFIX" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$MIRUN_WINDOWS_PREFIX" "$@" >"$build.configure.log" 2>&1 ||
    { tail -40 "$build.configure.log"; return 1; }
  cmake --build "$build" --parallel "$MIRUN_WINDOWS_JOBS" >"$build.build.log" 2>&1 ||
    { tail -40 "$build.build.log"; return 1; }
  cmake --install "$build" >/dev/null
}

mirun_windows_build_qt() {
  mkdir -p qt-build
  (cd qt-build && ../qtbase/configure -prefix "$MIRUN_WINDOWS_PREFIX" "${MIRUN_WINDOWS_QT_FLAGS[@]}" \
    -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$MIRUN_WINDOWS_TOOLCHAIN" $(mirun_windows_launcher) \
    -DMIRUN_WINDOWS_PREFIX="$MIRUN_WINDOWS_PREFIX" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake) >qt-build.configure.log 2>&1 ||
    { tail -60 qt-build.configure.log; return 1; }
  cmake --build qt-build --parallel "$MIRUN_WINDOWS_JOBS" >qt-build.build.log 2>&1 ||
    { tail -60 qt-build.build.log; return 1; }
  cmake --install qt-build >/dev/null
}

mirun_windows_build_libssh() {
  mirun_windows_cmake_build libssh libssh-build "${MIRUN_WINDOWS_LIBSSH_FLAGS[@]}"
}

mirun_windows_build_botan() {
  local compiler="$MIRUN_WINDOWS_TRIPLE-g++-posix"
  if command -v ccache >/dev/null; then compiler="ccache $compiler"; fi
  (cd botan && python3 configure.py --os=mingw --cpu=x86_64 --cc=gcc \
    --cc-bin="$compiler" --ar-command="$MIRUN_WINDOWS_TRIPLE-ar" \
    --build-targets=static --minimized-build --enable-modules="$MIRUN_WINDOWS_BOTAN_MODULES" \
    --without-documentation --prefix="$MIRUN_WINDOWS_PREFIX") >botan.configure.log 2>&1 ||
    { tail -40 botan.configure.log; return 1; }
  make -C botan -j"$MIRUN_WINDOWS_JOBS" install >botan.build.log 2>&1 || { tail -40 botan.build.log; return 1; }
}

mirun_windows_build_utf8proc() {
  mirun_windows_cmake_build utf8proc utf8proc-build -DBUILD_SHARED_LIBS=ON -DUTF8PROC_ENABLE_TESTING=OFF
}

mirun_windows_build_googletest() {
  mirun_windows_cmake_build /usr/src/googletest googletest-build -DBUILD_SHARED_LIBS=OFF \
    -Dgtest_disable_pthreads=OFF
}

# nlohmann-json and QCoro are used through their headers only (the program calls none of
# QCoro's compiled parts), so Debian's headers serve as they are.
mirun_windows_install_headers() {
  mkdir -p "$MIRUN_WINDOWS_PREFIX/include" "$MIRUN_WINDOWS_PREFIX/share/cmake"
  cp -r /usr/include/nlohmann "$MIRUN_WINDOWS_PREFIX/include/"
  cp -r /usr/share/cmake/nlohmann_json "$MIRUN_WINDOWS_PREFIX/share/cmake/"
  cp -r /usr/include/qcoro6 "$MIRUN_WINDOWS_PREFIX/include/"
}

# Runs one stage of the prefix build unless an earlier run finished it.
mirun_windows_stage() {
  local name="$1"
  shift
  if [[ -f "$MIRUN_WINDOWS_SLOT/stages/$name" ]]; then return; fi
  local started=$SECONDS
  (cd "$MIRUN_WINDOWS_SLOT/work" && "$@")
  echo "  $name: $((SECONDS - started)) s"
  touch "$MIRUN_WINDOWS_SLOT/stages/$name"
}

mirun_windows_fetch_sources() {
  local source
  for source in "${MIRUN_WINDOWS_SOURCES[@]}"; do
    local folder="$source"
    [[ "$source" == qt6-base ]] && folder=qtbase
    rm -rf "$folder"
    mirun_windows_fetch_source "$source" "$folder" >>"$MIRUN_WINDOWS_SLOT/versions" 2>>sources.log
  done
}

# Whether the cache holds a finished prefix for this recipe (false before the toolchain is
# installed: the key needs its version).
mirun_windows_prefix_cached() {
  dpkg-query -W "${MIRUN_WINDOWS_KEY_PACKAGES[@]}" >/dev/null 2>&1 || return 1
  mirun_windows_enable_deb_src >/dev/null
  [[ -f "$MIRUN_WINDOWS_CACHE/$(mirun_windows_prefix_key)/complete" ]]
}

# Builds the prefix unless the cache already holds it; sets MIRUN_WINDOWS_PREFIX. A run that
# failed part-way resumes after its last finished stage.
mirun_windows_prefix() {
  mirun_windows_enable_deb_src
  local key
  key=$(mirun_windows_prefix_key)
  MIRUN_WINDOWS_SLOT="$MIRUN_WINDOWS_CACHE/$key"
  MIRUN_WINDOWS_PREFIX="$MIRUN_WINDOWS_SLOT/prefix"
  export MIRUN_WINDOWS_PREFIX
  if [[ -f "$MIRUN_WINDOWS_SLOT/complete" ]]; then
    echo "Windows prefix: cached in $MIRUN_WINDOWS_SLOT"
    return
  fi
  echo "Windows prefix: building into $MIRUN_WINDOWS_SLOT (logs in $MIRUN_WINDOWS_SLOT/work)"
  mkdir -p "$MIRUN_WINDOWS_SLOT/work" "$MIRUN_WINDOWS_SLOT/stages"
  mirun_windows_stage sources mirun_windows_fetch_sources
  mirun_windows_stage qt mirun_windows_build_qt
  mirun_windows_stage libssh mirun_windows_build_libssh
  mirun_windows_stage botan mirun_windows_build_botan
  mirun_windows_stage utf8proc mirun_windows_build_utf8proc
  mirun_windows_stage googletest mirun_windows_build_googletest
  mirun_windows_stage headers mirun_windows_install_headers
  # The sources and build trees are several GB; only the installed prefix is kept.
  rm -rf "$MIRUN_WINDOWS_SLOT/work"
  touch "$MIRUN_WINDOWS_SLOT/complete"
}
