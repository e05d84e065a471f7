#!/bin/sh
# Installs a dpytune package into a throw-away copy of this machine's file
# tree (an overlay over /, in a mount namespace of its own, with an empty
# /tmp) and starts what pkexec would start there, in an empty environment:
#   clean_tree.sh DEB WORKDIR [DISPLAY]
# dpytune-text tests on the simulated console and saves; with DISPLAY the
# window runs for 10 seconds on it (the X server's socket is passed in).
# The host's own files and package database stay untouched.  Prints
# "step: ..." lines and the files the checks need; exits 1 when a step fails.
set -u
deb=$1 work=$2 display=${3:-}
if [ "${DPYTUNE_IN_NAMESPACE:-}" != 1 ]; then
    mkdir -p "$work/upper" "$work/work" "$work/root" "$work/tmp"
    DPYTUNE_IN_NAMESPACE=1 exec unshare --mount --propagation private "$0" "$@"
fi
m=$work/root
mount -t overlay overlay -o "lowerdir=/,upperdir=$work/upper,workdir=$work/work" "$m" || exit 1
for d in proc sys dev; do mount --rbind "/$d" "$m/$d" || exit 1; done
mount --bind "$work/tmp" "$m/tmp" || exit 1
if [ -n "$display" ]; then
    mkdir -p "$m/tmp/.X11-unix"
    mount --bind /tmp/.X11-unix "$m/tmp/.X11-unix" || exit 1
fi
cp "$deb" "$m/tmp/dpytune.deb"
in_tree() { chroot "$m" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }
# Whatever the machine has of dpytune is not in the fresh tree.
in_tree dpkg --purge dpytune >/dev/null 2>&1
echo "step: install"
in_tree dpkg -i /tmp/dpytune.deb || exit 1
board=DPYTUNE_BOARD=/usr/share/dpytune/boards/s3-vision864.board
echo "step: text"
printf '5\n' | in_tree $board DPYTUNE_CONSOLE=sim /usr/sbin/dpytune-text 2>&1 || exit 1
echo "step: save"
printf '4\nlark\n2\n17 in\n1\nyes\nyes\nyes\nyes\n5\n5\n' |
    in_tree $board DPYTUNE_CONSOLE=sim DPYTUNE_SIM_CONSOLE=key=y@1 /usr/sbin/dpytune-text 2>&1 || exit 1
echo "step: saved"
cat "$m/etc/dpytune/defaults/Quorconfig"
if [ -n "$display" ]; then
    echo "step: window"
    in_tree DISPLAY="$display" $board DPYTUNE_CONSOLE=sim timeout 10 /usr/bin/dpytune 2>&1
    echo "step: window ended $?"
fi
echo "step: done"
