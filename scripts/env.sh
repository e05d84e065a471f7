# Sourced by the scripts, or by hand (". scripts/env.sh"): where things are,
# and the environment that lets the programs of a build tree find their
# display modules and resources.
# bash names the sourced file in BASH_SOURCE; a script's $0 is the script
# in scripts/; sh and ksh sourcing by hand name neither, and are then taken
# to stand in the repository's top folder.
_dpy_dir=$(dirname -- "${BASH_SOURCE:-$0}")
[ -f "$_dpy_dir/env.sh" ] || _dpy_dir=scripts
if [ ! -f "$_dpy_dir/env.sh" ]; then
    echo "env.sh: cannot tell where the repository is; source it from its top folder: . scripts/env.sh" >&2
    unset _dpy_dir
    return 1 2>/dev/null || exit 1
fi
root=$(cd "$_dpy_dir/.." && pwd)
unset _dpy_dir
build=${DPYTUNE_BUILD:-$root/build}
jobs=${DPYTUNE_JOBS:-$(nproc 2>/dev/null || echo 2)}
export LD_LIBRARY_PATH="$build/modules${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export XAPPLRESDIR="$root/share/app-defaults/"
export PATH="$build/bin:$PATH"

# configure_and_build DIR [cmake options...]: quiet unless it fails.
configure_and_build() {
    dir=$1; shift
    mkdir -p "$dir"
    if ! cmake -S "$root" -B "$dir" "$@" >"$dir/configure.log" 2>&1; then
        cat "$dir/configure.log" >&2
        echo "build: configuring $dir failed" >&2
        return 1
    fi
    if ! cmake --build "$dir" -j"$jobs" >"$dir/build.log" 2>&1; then
        grep -E -B2 -A8 'error|Error' "$dir/build.log" | tail -150 >&2
        echo "build: building $dir failed (full log: $dir/build.log)" >&2
        return 1
    fi
    if grep -q 'warning:' "$dir/build.log"; then
        grep 'warning:' "$dir/build.log" | sort -u >&2
        echo "build: $dir built with warnings" >&2
    fi
}
