#!/usr/bin/env bash
# The Debian packages, built and used as a system gets them: dpkg-source -b makes the
# source package and dpkg-buildpackage -us -uc -b the binary ones from a copy of the tree
# in build-debian/ (they write their packages beside the tree they build, and that must
# stay inside the checkout), lintian passes all of them without an error or a warning, apt-get installs them, and then, from the installed files only and
# from a folder outside the checkout: both programs give the project's version and have
# no run path, a consumer builds with pkg-config and with find_package (the shared
# library by default, the static one on request), /usr/bin/python3 imports keyline, the
# sqlite3 shell loads the extension, and a private PostgreSQL cluster creates the
# extension. apt-get purge then leaves nothing of them.
#   bash tests/packages/debian_packages_test.sh
# Needs root (it installs and purges packages); the last line counts the checks:
#   "debian package tests: N passed, M failed"
set -uo pipefail
cd "$(dirname "$0")/../.."
repository="$PWD"

packages=(libkeyline1 libkeyline-dev keyline python3-keyline postgresql-15-keyline libsqlite3-mod-keyline)

checks_name="debian package tests"
source "$repository/tests/script_checks.sh"

if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null || ! command -v dpkg-buildpackage >/dev/null; then
  echo "debian packages: installing them needs root, apt-get and dpkg-buildpackage" >&2
  check "root, apt-get and dpkg-buildpackage" false
  summary
fi
# Packages of these names that were there before are someone's: never purge them.
for package in "${packages[@]}"; do
  if dpkg-query -W -f='${db:Status-Status}\n' "$package" 2>/dev/null | grep -qv '^not-installed$'; then
    echo "debian packages: $package is installed already; purge it first (apt-get purge ${packages[*]})" >&2
    check "none of the packages installed before" false
    summary
  fi
done

version="$(sed -n -E 's/^project\([^)]*VERSION ([0-9]+\.[0-9]+\.[0-9]+).*/\1/p' CMakeLists.txt)"
triplet="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
output="$repository/build-debian"
work="$(mktemp -d "${TMPDIR:-/tmp}/keyline-debian.XXXXXX")"
chmod 755 "$work"
cleanup() {
  if [ -f "$work/cluster/data/postmaster.pid" ]; then
    runuser -u postgres -- /usr/lib/postgresql/15/bin/pg_ctl -D "$work/cluster/data" -m immediate -w stop >/dev/null 2>&1
  fi
  if [ -f "$work/installed" ]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y "${packages[@]}" >/dev/null 2>&1
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "== debian packages: dpkg-buildpackage -us -uc -b in build-debian/src"
rm -rf "$output"
mkdir -p "$output/src"
# The tree as it stands: tracked files and new ones git does not ignore, no build folder.
git ls-files -z --cached --others --exclude-standard | grep -zv '^build' |
  xargs -0 cp --parents -t "$output/src" 2>/dev/null
# The source package first, from the clean copy, so that lintian sees it as a user of the
# archive would get it.
if ! (cd "$output" && dpkg-source -b src) >"$output/source.log" 2>&1; then
  tail -n 20 "$output/source.log" >&2
  check "dpkg-source -b of the tree (build-debian/source.log)" false
  summary
fi
if ! (cd "$output/src" && DEB_BUILD_OPTIONS="parallel=8 ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc -b) \
  >"$output/build.log" 2>&1; then
  tail -n 40 "$output/build.log" >&2
  check "dpkg-buildpackage -us -uc -b (build-debian/build.log)" false
  summary
fi
debs=()
for package in "${packages[@]}"; do
  deb="$output/${package}_${version}_$(dpkg --print-architecture).deb"
  check "dpkg-buildpackage made $(basename "$deb")" test -f "$deb"
  [ -f "$deb" ] && debs+=("$deb")
done
((${#debs[@]} == ${#packages[@]})) || summary

echo "== debian packages: lintian"
lintian --fail-on error,warning --display-level '>=warning' "$output/keyline_${version}.dsc" \
  "$output/keyline_${version}_$(dpkg --print-architecture).changes" \
  >"$output/lintian.log" 2>&1
lintian_status=$?
grep -v 'running with root privileges' "$output/lintian.log"
check "lintian without errors and warnings on the source and binary packages (build-debian/lintian.log)" test "$lintian_status" -eq 0

echo "== debian packages: apt-get install"
touch "$work/installed"
if ! DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${debs[@]}" >"$output/install.log" 2>&1; then
  tail -n 20 "$output/install.log" >&2
  check "apt-get install of the packages" false
  summary
fi
passed=$((passed + 1))

# From here on only the installed files are used, from a folder outside the checkout.
cd "$work" || exit 2
unset PKG_CONFIG_PATH CMAKE_PREFIX_PATH LD_LIBRARY_PATH PYTHONPATH

echo "== debian packages: the programs"
for program in keyline-verify keyline-check; do
  check "/usr/bin/$program --version gives $version" \
    test "$(/usr/bin/$program --version 2>&1 | head -n 1)" = "$program (keyline) $version"
  check "/usr/bin/$program has no run path" bash -c "! readelf -d /usr/bin/$program | grep -qE 'RUNPATH|RPATH'"
  check "/usr/bin/$program is linked with libkeyline.so.1" \
    bash -c "readelf -d /usr/bin/$program | grep -q 'NEEDED.*libkeyline\.so\.1'"
done
check "keyline-check verifies through the installed library" \
  bash -c "printf '12345674\n79927398714\n' | /usr/bin/keyline-check --quiet --scheme mod10"
check "man finds keyline-check(1)" bash -c "man -w keyline-check | grep -q '^/usr/share/man/man1/keyline-check.1'"

echo "== debian packages: a consumer through pkg-config and through find_package"
cp "$repository/tests/keyline_package/project/CMakeLists.txt" "$repository/tests/keyline_package/project/main.cpp" "$work/"
# Whether a program was linked with the shared library: it needs libkeyline.so.1.
needs_shared_library() { readelf -d "$1" | grep -q 'NEEDED.*libkeyline\.so\.1'; }
check "pkg-config --cflags --libs keyline" pkg-config --exists keyline
# shellcheck disable=SC2046
check "the pkg-config consumer builds" c++ -std=c++17 main.cpp $(pkg-config --cflags --libs keyline) -o pc-consumer
check "the pkg-config consumer runs" ./pc-consumer
check "the pkg-config consumer uses libkeyline.so.1" needs_shared_library pc-consumer
for kind in default static shared; do
  arguments=()
  [ "$kind" = default ] || arguments=("-DKEYLINE_KIND=$kind")
  if cmake -S "$work" -B "$work/cmake-$kind" -G Ninja "${arguments[@]}" >"$work/cmake-$kind.log" 2>&1 &&
    cmake --build "$work/cmake-$kind" >>"$work/cmake-$kind.log" 2>&1; then
    passed=$((passed + 1))
  else
    cat "$work/cmake-$kind.log" >&2
    check "find_package(keyline) consumer ($kind) builds" false
    continue
  fi
  check "the find_package consumer ($kind) runs" "$work/cmake-$kind/keyline_consumer"
  if [ "$kind" = static ]; then
    check "COMPONENTS static links the static library" bash -c "! readelf -d '$work/cmake-$kind/keyline_consumer' | grep -q libkeyline"
  else
    check "find_package ($kind) links libkeyline.so.1" needs_shared_library "$work/cmake-$kind/keyline_consumer"
  fi
done

echo "== debian packages: Python"
answer="$(/usr/bin/python3 -I -c 'import keyline; print(keyline.__version__, keyline.mod21.calc_check_digit("ABC12"))' 2>&1)"
check "/usr/bin/python3 imports keyline $version (it gives: $answer)" test "$answer" = "$version S"

echo "== debian packages: SQLite"
answer="$(sqlite3 :memory: -cmd ".load /usr/lib/$triplet/sqlite3/keyline" \
  "SELECT keyline_check_character('ABC12', 'mod21') || ' ' || keyline_verify('12345675', 'mod10');" 2>&1)"
check "the sqlite3 shell loads the extension (it gives: $answer)" test "$answer" = "S invalid-check-digit"

echo "== debian packages: PostgreSQL"
# A cluster of its own, reached only by a socket in its folder, run as postgres.
mkdir "$work/cluster"
chown postgres: "$work/cluster"
bindir=/usr/lib/postgresql/15/bin
if runuser -u postgres -- "$bindir/initdb" --pgdata="$work/cluster/data" --username=keyline --auth=trust \
  --no-sync >"$work/cluster/initdb.log" 2>&1 &&
  runuser -u postgres -- "$bindir/pg_ctl" -D "$work/cluster/data" -l "$work/cluster/server.log" \
    -o "-c listen_addresses='' -c unix_socket_directories='$work/cluster'" -w start >/dev/null 2>&1; then
  answer="$(runuser -u postgres -- "$bindir/psql" -h "$work/cluster" -U keyline -d postgres -X -A -t -q \
    -c "CREATE EXTENSION keyline" -c "SELECT keyline_check_character('ABC12', 'mod21')" 2>&1)"
  check "CREATE EXTENSION keyline on a private cluster (it gives: $answer)" test "$answer" = "S"
  runuser -u postgres -- "$bindir/pg_ctl" -D "$work/cluster/data" -m fast -w stop >/dev/null 2>&1
else
  cat "$work/cluster/initdb.log" "$work/cluster/server.log" 2>/dev/null >&2
  check "a private PostgreSQL cluster starts" false
fi

echo "== debian packages: apt-get purge"
# Every file the packages hold, to look for after the purge.
for deb in "${debs[@]}"; do
  dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' | grep -v '/$'
done >"$work/files"
if DEBIAN_FRONTEND=noninteractive apt-get purge -y "${packages[@]}" >"$output/purge.log" 2>&1; then
  passed=$((passed + 1))
  rm -f "$work/installed"
else
  tail -n 20 "$output/purge.log" >&2
  check "apt-get purge of the packages" false
fi
for package in "${packages[@]}"; do
  check "$package is gone from dpkg's database" \
    bash -c "! dpkg-query -W -f='\${db:Status-Status}' $package 2>/dev/null | grep -qv '^not-installed$'"
done
left="$(while IFS= read -r file; do [ -e "$file" ] || [ -L "$file" ] && echo "$file"; done <"$work/files")"
check "no file of the packages is left${left:+: $left}" test -z "$left"
for folder in /usr/include/keyline "/usr/lib/$triplet/cmake/keyline" /usr/lib/python3/dist-packages/keyline; do
  check "$folder is gone" test ! -e "$folder"
done
summary
