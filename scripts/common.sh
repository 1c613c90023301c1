# Shared by the project's scripts: installs what is missing and builds.
# Sourced, not run.

set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev libqt6sql6-sqlite libsqlite3-dev libpq-dev libasound2-dev espeak-ng
    qt6-translations-l10n libqt6svg6 fonts-dejavu-core)
PACKAGING_PACKAGES=(dpkg-dev file lintian man-db)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
MEMCHECK_PACKAGES=(valgrind)
# The program's code layout, checked in the test run.
LAYOUT_CHECK_PACKAGES=(clang-format)
# A real X server and a window manager for the tests that look at real windows,
# and a PostgreSQL server for a throwaway cluster.
WINDOW_TEST_PACKAGES=(xvfb openbox x11-utils xdotool)
# What scripts/place-simulator uses to find and move windows on an X display.
PLACEMENT_PACKAGES=(x11-utils xdotool)
SERVER_TEST_PACKAGES=(postgresql pgbouncer openssl)
# The Windows build: mingw-w64 and the host's Qt tools (moc, rcc, uic) for a
# Qt built from Debian's own source; Wine to run what it makes.
WINDOWS_BUILD_PACKAGES=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
    libsqlite3-dev dpkg-dev cmake ninja-build make tcl librsvg2-bin imagemagick nsis autoconf automake libtool)
WINDOWS_TEST_PACKAGES=(wine64 xvfb locales)
# The 32-bit bridge's calling code, checked on emulated 32-bit x86 Linux.
BRIDGE_CHECK_PACKAGES=(g++-i686-linux-gnu qemu-user)

# Installs the Debian packages named that are not installed yet.
ensure_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Install them as root, then run this again:" >&2
        echo "  apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Lets apt-get fetch source packages: a deb-src entry beside each deb one.
ensure_source_packages() {
    local sources=/etc/apt/sources.list.d/debian.sources
    local mirror=/etc/apt/sources.list.d/lumicador-deb-src.sources
    [ -f "$mirror" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Source packages are needed. As root, add deb-src entries beside $sources and run apt-get update." >&2
        exit 1
    fi
    sed 's/^Types: deb$/Types: deb-src/' "$sources" >"$mirror"
    apt-get update -qq
}

# Unpacks a Debian source package into CACHE/src/NAME-VERSION once.
#   fetch_source CACHE NAME VERSION
fetch_source() {
    local cache=$1 name=$2 version=$3 into="$1/src/$2-$3"
    [ -d "$into" ] && return 0
    rm -rf "$cache/src/unpack" && mkdir -p "$cache/src/unpack"
    (cd "$cache/src/unpack" && apt-get source -qq "$name=$version" >/dev/null 2>&1)
    mv "$cache/src/unpack"/"$name"-*/ "$into"
    rm -rf "$cache/src/unpack"
}

# Makes the system's locales named (pt_BR, ru_RU...) in UTF-8: Wine takes a
# program's ANSI code page from the locale it starts in.
ensure_locales() {
    local name missing=() present
    present=$(locale -a 2>/dev/null || true)
    for name in "$@"; do
        grep -qx "$name.utf8" <<<"$present" || missing+=("$name")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing locales. As root, run: localedef -i NAME -f UTF-8 NAME.UTF-8 for ${missing[*]}" >&2
        exit 1
    fi
    for name in "${missing[@]}"; do
        localedef -i "$name" -f UTF-8 "$name.UTF-8"
    done
}

# Configures and builds one of the presets in CMakePresets.json.
build_preset() {
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1"
}
