# Sourced by the other scripts: installs the Debian packages that a preset needs.

packages_for() {
  echo g++ cmake ninja-build libgtest-dev libcli11-dev libde265-dev
  case "$1" in
    format) echo clang-format git ;;
    release) echo libbenchmark-dev qemu-user ;;
    fuzz) echo clang libclang-rt-dev llvm ;;
    # The release preset builds the judge of their streams.
    linux32) echo g++-multilib && packages_for release ;;
    win32) echo g++-mingw-w64-i686-posix wine wine32:i386 && packages_for release ;;
    win64) echo g++-mingw-w64-x86-64-posix wine wine64 && packages_for release ;;
  esac
}

# install_packages PRESET...
install_packages() {
  local preset package arch missing=() as_root=()
  for package in $(for preset in "$@"; do packages_for "$preset"; done | tr ' ' '\n' | sort -u); do
    [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  echo "Installing missing packages: ${missing[*]}" >&2
  ((EUID == 0)) || as_root=(sudo)
  # A package of another architecture, such as Wine's 32-bit half, comes only once dpkg knows that architecture.
  for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/.*://p' | sort -u); do
    [[ $arch == $(dpkg --print-architecture) ]] || dpkg --print-foreign-architectures | grep -qx "$arch" ||
      "${as_root[@]}" dpkg --add-architecture "$arch"
  done
  "${as_root[@]}" apt-get update -qq >&2
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}
