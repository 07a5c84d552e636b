# Sourced by the build scripts: installs the Debian packages the build needs,
# only those that are missing, with one apt-get update at most.
quorvik_ensure_packages() {
  local wanted=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
    libcurl4-openssl-dev libssl-dev python3 clang libclang-rt-14-dev locales tzdata openssl
    ca-certificates unicode-data clang-format "$@")
  local missing=()
  local p
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" != 0 ]; then
      echo "Missing packages (run as root to install): ${missing[*]}" >&2
      return 1
    fi
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  # Locales with other time separators and number forms, for the tests that
  # must not depend on the user's regional settings; zh_CN writes its time of
  # day with unit characters, not a separator.
  if [ "$(id -u)" = 0 ] && command -v locale-gen >/dev/null; then
    local need=0 l
    for l in de_DE.UTF-8 fi_FI.UTF-8 zh_CN.UTF-8; do
      locale -a 2>/dev/null | grep -qi "^${l%%.*}.utf8$" || need=1
    done
    if [ $need = 1 ]; then
      sed -i -E 's/^# *(de_DE.UTF-8 UTF-8|fi_FI.UTF-8 UTF-8|zh_CN.UTF-8 UTF-8)/\1/' /etc/locale.gen
      grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
      grep -q '^fi_FI.UTF-8 UTF-8' /etc/locale.gen || echo 'fi_FI.UTF-8 UTF-8' >> /etc/locale.gen
      grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' >> /etc/locale.gen
      locale-gen >/dev/null
    fi
  fi
}

# Fails with a message naming the variable that chooses another port when the
# loopback port is taken.
quorvik_require_free_port() {
  local port=$1 variable=$2
  if ! python3 -c "import socket,sys; s=socket.socket(); s.bind(('127.0.0.1', int(sys.argv[1])))" "$port" 2>/dev/null; then
    echo "Port $port on 127.0.0.1 is taken; choose another with $variable." >&2
    exit 1
  fi
}

# Installs MinGW-w64 and Wine for the Windows build and its runs, and the
# packages named as arguments. Wine's 32-bit half comes from the i386
# architecture; GnuTLS is what Wine's TLS runs on.
quorvik_ensure_wine() {
  if [ "$(id -u)" = 0 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386 && apt-get update -qq || return 1
  fi
  quorvik_ensure_packages g++-mingw-w64-i686 mingw-w64 wine wine32 libgnutls30:i386 "$@"
}

# Points Wine at the 32-bit prefix in the given folder, made there when it is
# missing: quiet, with no Mono or Gecko installers (nothing here is .NET or
# HTML) and no desktop.
quorvik_use_wine_prefix() {
  export WINEPREFIX="$1" WINEARCH=win32 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
  unset DISPLAY WAYLAND_DISPLAY
  if [ ! -d "$WINEPREFIX" ]; then
    timeout 180 wineboot -i >/dev/null 2>&1 || return 1
    timeout 30 wineserver -w || true
  fi
}
