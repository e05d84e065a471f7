#!/usr/bin/env python3
"""Boot a throw-away QEMU guest, run one shell command in it as root, and get
back its output, its exit status and any screendumps it asked for.

The guest is Debian's own kernel with an initramfs built here: the static
busybox, the files the caller names (programs get the shared libraries that
ldd lists for them), kernel modules with their dependencies, and an /init that
runs the command with tty1 held (as a login console would hold it). QEMU runs
under TCG with no network; every boot has a time limit. The kernel boots
through its PVH entry from an ELF image unpacked once into a cache, which
halves the boot; a "vga=" option needs the real-mode setup, so it boots the
bzImage.

Two serial ports:
  ttyS0  the kernel console, the init's progress and the command's output as
         it comes, kept in console.log;
  ttyS1  the control line: the init sends the command's output (base64) and
         exit status and powers off when the host has answered "@@BYE"; a
         guest program that wants a picture of the screen runs "hostshot
         NAME", which prints "@@SCREENDUMP NAME" and waits for "@@ACK NAME",
         sent once a QMP screendump of the settled screen is written
         ("hostshot NAME HEAD" takes head HEAD of the display device, the
         first -device with an id=); one that wants a key pressed on the
         guest's keyboard runs "hostkey KEY" (a QEMU key name: y, n, ret,
         ...), answered once QMP sent it.

A guest can also carry Debian's X server (Guest.add_xorg): Xorg with the
modesetting driver, xkbcomp and its data, the "fixed" and cursor fonts,
xrandr and xsetroot, started in the guest by "xstart [XORG ARGS]" (it returns once the
server answers xrandr; the server's log is /tmp/Xorg.0.log) and stopped by
"xstop". The configuration it reads is the usual one: /etc/X11/xorg.conf and
the snippets in /etc/X11/xorg.conf.d. xrandr_layout reads xrandr's answer;
TWO_HEADS and HEAD2_ON give a board with two connected outputs.

Command line:
  guest.py [--vga std|cirrus|virtio|vmware|none] [--device DEV] [--append ARGS] [--module NAME]
           [--program HOST[:GUEST]] [--file HOST:GUEST] [--xorg] [--timeout S] -- COMMAND
  guest.py --prepare      check the tools and unpack the kernel into the cache
Exit status: the command's, 77 when something the guest needs is missing,
125 when the guest failed (no boot, a hang past the time limit).
"""

import argparse
import base64
import fcntl
import glob
import json
import lzma
import os
import re
import select
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time

SKIP_STATUS = 77


class Skip(Exception):
    """The machine lacks what a guest needs; tests report this as skipped."""


class GuestError(Exception):
    """The guest did not boot, hung, or broke the protocol."""


def find_qemu():
    qemu = shutil.which("qemu-system-x86_64")
    if not qemu:
        raise Skip("qemu-system-x86_64 not found (install the Debian package qemu-system-x86)")
    return qemu


def find_kernel():
    """The newest /boot/vmlinuz-*, or the one DPYTUNE_GUEST_KERNEL names."""
    chosen = os.environ.get("DPYTUNE_GUEST_KERNEL")
    if chosen:
        if not os.path.exists(chosen):
            raise Skip(f"kernel {chosen} (DPYTUNE_GUEST_KERNEL) not found")
        kernels = [chosen]
    else:
        # Newest by version: 6.1.0-59 after 6.1.0-9.
        kernels = sorted(glob.glob("/boot/vmlinuz-*"), key=lambda k: [
            int(t) if t.isdigit() else t for t in re.split(r"(\d+)", k)])
    if not kernels:
        raise Skip("no kernel in /boot/vmlinuz-* (install the Debian package linux-image-amd64)")
    kernel = kernels[-1]
    if not os.access(kernel, os.R_OK):
        raise Skip(f"kernel {kernel} is not readable")
    return kernel


def find_busybox():
    for path in ("/bin/busybox", "/usr/bin/busybox"):
        if os.path.exists(path):
            out = subprocess.run(["file", "-L", path], capture_output=True, text=True).stdout \
                if shutil.which("file") else "statically linked"
            if "statically linked" in out or "static-pie" in out:
                return path
    raise Skip("no static busybox (install the Debian package busybox-static)")


def cache_dir():
    d = os.environ.get("DPYTUNE_GUEST_CACHE") or os.path.join(tempfile.gettempdir(),
                                                             "dpytune-guest-cache")
    os.makedirs(d, exist_ok=True)
    return d


def pvh_kernel(kernel):
    """The kernel's ELF image, unpacked once from the bzImage into the cache.

    QEMU boots an ELF kernel through its PVH entry, which skips the boot
    loader's decompression (half the boot time under TCG). It also skips the
    real-mode setup, so a vga= option needs the bzImage. None when the image
    cannot be unpacked here."""
    out = os.path.join(cache_dir(), "vmlinux-" + os.path.basename(kernel)[len("vmlinuz-"):])
    # Guests started together unpack it once: the others wait for the lock.
    with open(os.path.join(cache_dir(), ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.path.exists(out) and os.path.getmtime(out) >= os.path.getmtime(kernel):
            return out
        return _unpack_kernel(kernel, out)


def _unpack_kernel(kernel, out):
    with open(kernel, "rb") as f:
        data = f.read()
    start = data.find(b"\xfd7zXZ\x00")
    if start < 0:
        return None
    try:
        elf = lzma.LZMADecompressor().decompress(data[start:])
    except lzma.LZMAError:
        return None
    if elf[:4] != b"\x7fELF":
        return None
    tmp = f"{out}.{os.getpid()}"
    with open(tmp, "wb") as f:
        f.write(elf)
    os.replace(tmp, out)
    return out


def module_dir(kernel):
    release = os.path.basename(kernel)[len("vmlinuz-"):]
    return os.path.join("/lib/modules", release)


def shared_libraries(binary):
    """The absolute paths ldd lists for a program (empty for static ones)."""
    res = subprocess.run(["ldd", binary], capture_output=True, text=True)
    libs = []
    for line in res.stdout.splitlines():
        m = re.search(r"(?:=>\s*)?(/\S+)\s+\(0x", line)
        if m:
            libs.append(m.group(1))
    return libs


def module_files(kernel, names):
    """Module files for the names, dependencies first, as modules.dep orders them."""
    mdir = module_dir(kernel)
    deps = {}
    try:
        with open(os.path.join(mdir, "modules.dep")) as f:
            for line in f:
                mod, _, rest = line.partition(":")
                deps[mod] = rest.split()
    except OSError as e:
        raise Skip(f"cannot read modules.dep in {mdir}: {e}")
    by_name = {}
    for mod in deps:
        base = os.path.basename(mod).split(".ko")[0]
        by_name[base.replace("-", "_")] = mod
    order = []
    for name in names:
        mod = by_name.get(name.replace("-", "_"))
        if mod is None:
            raise Skip(f"kernel module {name} not found in {mdir}")
        for dep in reversed(deps[mod]):
            if dep not in order:
                order.append(dep)
        if mod not in order:
            order.append(mod)
    return [os.path.join(mdir, m) for m in order]


class Cpio:
    """A newc archive written directly, so device nodes need no mknod."""

    def __init__(self):
        self.entries = {}

    def add_dir(self, path):
        parts = path.strip("/").split("/")
        for i in range(1, len(parts) + 1):
            p = "/".join(parts[:i])
            if p and p not in self.entries:
                self.entries[p] = (stat.S_IFDIR | 0o755, b"", 0)

    def add_data(self, path, data, mode=0o644):
        path = path.strip("/")
        self.add_dir(os.path.dirname(path))
        self.entries[path] = (stat.S_IFREG | mode, data, 0)

    def add_file(self, host, guest, mode=None):
        with open(host, "rb") as f:
            data = f.read()
        if host.endswith(".xz"):
            data = lzma.decompress(data)
        if mode is None:
            mode = stat.S_IMODE(os.stat(host).st_mode)
        self.add_data(guest, data, mode)

    def add_tree(self, host, guest):
        for root, dirs, files in os.walk(host):
            rel = os.path.relpath(root, host)
            gdir = guest if rel == "." else os.path.join(guest, rel)
            self.add_dir(gdir)
            for name in files:
                self.add_file(os.path.join(root, name), os.path.join(gdir, name))

    def add_symlink(self, path, target):
        path = path.strip("/")
        self.add_dir(os.path.dirname(path))
        self.entries[path] = (stat.S_IFLNK | 0o777, target.encode(), 0)

    def add_chardev(self, path, major, minor):
        path = path.strip("/")
        self.add_dir(os.path.dirname(path))
        self.entries[path] = (stat.S_IFCHR | 0o600, b"", (major, minor))

    def write(self, out):
        ino = 1
        with open(out, "wb") as f:
            def entry(name, mode, data, rdev):
                nonlocal ino
                nb = name.encode() + b"\0"
                rmaj, rmin = rdev if rdev else (0, 0)
                hdr = "070701" + "".join("%08X" % v for v in (
                    ino, mode, 0, 0, 1, 0, len(data), 0, 0, rmaj, rmin, len(nb), 0))
                ino += 1
                f.write(hdr.encode() + nb)
                f.write(b"\0" * ((4 - (110 + len(nb)) % 4) % 4))
                f.write(data)
                f.write(b"\0" * ((4 - len(data) % 4) % 4))
            for name in sorted(self.entries):
                mode, data, rdev = self.entries[name]
                entry(name, mode, data, rdev)
            entry("TRAILER!!!", 0, b"", None)


INIT = r"""#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin:/sbin:/usr/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
# /tmp stays on the initramfs: files placed at their host paths (a build tree
# under /tmp) must not be hidden by a mount.
mkdir -p /dev/pts /tmp
exec >/dev/ttyS0 2>&1
echo "@@init: up"
for m in $(cat /etc/modules.order 2>/dev/null); do
    insmod "$m" || echo "@@init: insmod $m failed"
done
stty -F /dev/ttyS1 raw -echo 115200
# Held open for the whole run: a closed serial tty drops what the host sends.
exec 9<>/dev/ttyS1
# Consoles in use on a real system keep their VTs; the test VT is the next one.
for n in $(cat /etc/vts.held 2>/dev/null); do
    setsid sh -c "exec sleep 100000 </dev/tty$n >/dev/tty$n 2>&1" &
done
[ -s /etc/vts.held ] && sleep 0.2
send() { echo "$@" >/dev/ttyS1; }
send "@@READY"
echo "@@init: running command"
cd /tmp
# The output also goes to the console log as it comes, for a guest that hangs.
mkfifo /tmp/.outpipe /tmp/.errpipe
tee /tmp/.out </tmp/.outpipe | sed 's/^/out: /' & outlog=$!
tee /tmp/.err </tmp/.errpipe | sed 's/^/err: /' & errlog=$!
HOME=/tmp sh /etc/command.sh </dev/null >/tmp/.outpipe 2>/tmp/.errpipe 9>&-
status=$?
wait $outlog $errlog
echo "@@init: command ended with status $status"
send "@@STDOUT"; base64 /tmp/.out >/dev/ttyS1; send "@@END"
send "@@STDERR"; base64 /tmp/.err >/dev/ttyS1; send "@@END"
send "@@EXIT $status"
# Power off only when the host has read everything: the UART may still hold
# output that a power-off would lose.
while read -t 20 -r line <&9; do
    [ "$line" = "@@BYE" ] && break
done
poweroff -f
"""

# The guest's requests to the host on the control line: "@@REQUEST", then
# wait for the host's "@@ACK REPLY" (or "@@NAK REPLY reason").
HOST_REQUEST = r"""#!/bin/sh
# %(usage)s
%(arg)s
echo "@@%(request)s" >/dev/ttyS1
while read -r line </dev/ttyS1; do
    case "$line" in
        "@@ACK %(reply)s") exit 0 ;;
        "@@NAK %(reply)s"*) echo "%(tool)s: $line" >&2; exit 1 ;;
    esac
done
exit 1
"""

HOSTKEY = HOST_REQUEST % dict(
    tool="hostkey", usage="hostkey KEY: ask the host to press KEY on the guest's keyboard.",
    arg="key=$1", request="SENDKEY $key", reply="key-$key")

HOSTSHOT = HOST_REQUEST % dict(
    tool="hostshot",
    usage="hostshot NAME [HEAD]: ask the host for a screendump (of that head) now and wait until it is written.",
    arg="name=${1:-shot}; head=${2:+ $2}", request="SCREENDUMP $name$head", reply="$name")

# Debian's X server as the guest carries it. Modules are loaded by name at
# run time, so they come with their own libraries; glamor is left out (it
# needs Mesa): the modesetting driver then draws with its shadow buffer.
XORG_SERVER = "/usr/lib/xorg/Xorg"
XORG_MODULES = ("drivers/modesetting_drv.so", "libshadow.so", "libshadowfb.so")
XKB_DATA = "/usr/share/X11/xkb"
MISC_FONTS = "/usr/share/fonts/X11/misc"
# The two fonts the server cannot start without.
FONTS_DIR = ("2\n6x13-ISO8859-1.pcf.gz -misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso8859-1\n"
             "cursor.pcf.gz cursor\n")
FONTS_ALIAS = "fixed -misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso8859-1\n"

# virtio-gpu with two heads, Virtual-1 and Virtual-2, one CRTC each (with
# -vga none and the modules virtio_pci and virtio-gpu). With no display
# window QEMU leaves head 2 disconnected; the kernel argument HEAD2_ON
# connects it, with QEMU's EDID (1280x800 at 75 Hz, 325 x 203 mm), and the
# kernel's list for it has no 1280x800 and no preferred mode. Screendumps
# of a head name the device by its id.
TWO_HEADS = "virtio-vga,max_outputs=2,id=video0"
HEAD2_ON = "video=Virtual-2:e"

XSTART = r"""#!/bin/sh
# xstart [XORG ARGS]: start Xorg on :0 (vt7, as a display manager would) and
# return once it answers; status 1 with its log's errors when it does not
# within 60 s.
[ -e /tmp/.xorg.pid ] && { echo "xstart: a server is running" >&2; exit 1; }
mkdir -p /tmp/.X11-unix /var/lib/xkb /var/log
Xorg :0 vt7 -noreset -nolisten tcp -logfile /tmp/Xorg.0.log "$@" >/tmp/Xorg.out 2>&1 &
echo $! >/tmp/.xorg.pid
for i in $(seq 600); do
    if ! kill -0 $(cat /tmp/.xorg.pid) 2>/dev/null; then
        echo "xstart: Xorg ended:" >&2; grep '(EE)' /tmp/Xorg.0.log >&2; rm -f /tmp/.xorg.pid; exit 1
    fi
    xrandr -display :0 >/dev/null 2>&1 && exit 0
    sleep 0.1
done
echo "xstart: Xorg does not answer:" >&2; grep '(EE)' /tmp/Xorg.0.log >&2
exit 1
"""

XSTOP = r"""#!/bin/sh
# xstop: end the server xstart started and wait until it has given the
# console back.
[ -e /tmp/.xorg.pid ] || exit 0
pid=$(cat /tmp/.xorg.pid); rm -f /tmp/.xorg.pid
kill $pid 2>/dev/null
for i in $(seq 100); do kill -0 $pid 2>/dev/null || exit 0; sleep 0.1; done
kill -9 $pid 2>/dev/null
exit 1
"""


def _die_with_parent():
    """QEMU goes when the harness goes, even when a test runner kills it."""
    try:
        import ctypes
        ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass


class Result:
    def __init__(self, status, stdout, stderr, console, shots, workdir):
        self.status = status
        self.stdout = stdout
        self.stderr = stderr
        self.console = console
        self.shots = shots          # name -> path of the PPM file
        self.workdir = workdir

    def __repr__(self):
        return f"Result(status={self.status}, stdout={self.stdout!r}, stderr={self.stderr!r})"


class Guest:
    """One guest configuration. run() boots it once per call."""

    def __init__(self, vga="std", append="", devices=(), modules=(), memory="256M",
                 timeout=90, vts_held=(1,), workdir=None):
        self.qemu = find_qemu()
        self.kernel = find_kernel()
        self.boot_kernel = self.kernel
        if "vga=" not in append:
            self.boot_kernel = pvh_kernel(self.kernel) or self.kernel
        self.busybox = find_busybox()
        self.vga = vga
        self.append = append
        self.devices = list(devices)
        self.modules = module_files(self.kernel, modules) if modules else []
        self.memory = memory
        self.timeout = timeout
        self.vts_held = list(vts_held)
        self.files = []              # (host, guest)
        self.programs = []           # (host, guest)
        self.data = []               # (guest path, bytes, mode)
        self.xorg = False
        self.workdir = workdir
        self.display_id = next((m.group(1) for d in self.devices
                                for m in [re.search(r"(?:^|,)id=([^,]+)", d)] if m), None)

    def add_program(self, host, guest=None):
        """A program with the shared libraries it needs."""
        if not os.path.exists(host):
            raise FileNotFoundError(host)
        self.programs.append((host, guest or "/bin/" + os.path.basename(host)))

    def add_file(self, host, guest):
        """A file, or a directory tree, copied as it is."""
        if not os.path.exists(host):
            raise FileNotFoundError(host)
        self.files.append((host, guest))

    def add_data(self, guest, data, mode=0o644):
        """A file with the given contents."""
        self.data.append((guest, data.encode() if isinstance(data, str) else data, mode))

    def add_xorg(self):
        """Debian's X server with the modesetting driver, its keyboard
        compiler and data, the two fonts it needs, xrandr and xsetroot, and the guest
        commands xstart and xstop (see the top of this file)."""
        for path, what in ((XORG_SERVER, "xserver-xorg-core"), (XKB_DATA, "xkb-data"),
                           ("/usr/bin/xkbcomp", "x11-xkb-utils"), ("/usr/bin/xrandr", "x11-xserver-utils"),
                           (os.path.join(MISC_FONTS, "cursor.pcf.gz"), "xfonts-base")):
            if not os.path.exists(path):
                raise Skip(f"{path} not found (install the Debian package {what})")
        self.add_program(XORG_SERVER, XORG_SERVER)
        for m in XORG_MODULES:
            host = os.path.join(os.path.dirname(XORG_SERVER), "modules", m)
            if os.path.exists(host):
                self.add_program(host, host)
        self.add_program("/usr/bin/xkbcomp", "/usr/bin/xkbcomp")
        self.add_program("/usr/bin/xrandr", "/usr/bin/xrandr")
        self.add_program("/usr/bin/xsetroot", "/usr/bin/xsetroot")
        self.add_file(XKB_DATA, XKB_DATA)
        for font in ("6x13-ISO8859-1.pcf.gz", "cursor.pcf.gz"):
            self.add_file(os.path.join(MISC_FONTS, font), os.path.join(MISC_FONTS, font))
        self.add_data(os.path.join(MISC_FONTS, "fonts.dir"), FONTS_DIR)
        self.add_data(os.path.join(MISC_FONTS, "fonts.alias"), FONTS_ALIAS)
        self.add_data("bin/xstart", XSTART, 0o755)
        self.add_data("bin/xstop", XSTOP, 0o755)
        self.add_data("etc/X11/xorg.conf.d/.keep", "")
        self.xorg = True

    def _initramfs(self, path, command):
        c = Cpio()
        for d in ("bin", "sbin", "etc", "proc", "sys", "dev", "tmp", "root", "usr/bin", "lib"):
            c.add_dir(d)
        c.add_chardev("dev/console", 5, 1)
        c.add_file(self.busybox, "bin/busybox", 0o755)
        c.add_data("init", INIT.encode(), 0o755)
        c.add_data("bin/hostshot", HOSTSHOT.encode(), 0o755)
        c.add_data("bin/hostkey", HOSTKEY.encode(), 0o755)
        c.add_data("etc/command.sh", command.encode(), 0o644)
        c.add_data("etc/vts.held", " ".join(str(n) for n in self.vts_held).encode())
        order = []
        for mod in self.modules:
            g = "lib/modules/" + os.path.basename(mod).replace(".xz", "")
            c.add_file(mod, g)
            order.append("/" + g)
        c.add_data("etc/modules.order", "\n".join(order).encode())
        libs = set()
        for host, guest in self.programs:
            c.add_file(host, guest, 0o755)
            libs.update(shared_libraries(host))
        system_dirs = ("/lib/", "/usr/lib/", "/lib64/", "/usr/lib64/")
        for lib in sorted(libs):
            real = os.path.realpath(lib)
            c.add_file(real, lib, 0o755)
            # A library of the build tree also where the loader looks by
            # default, whatever the program's run path says.
            if not lib.startswith(system_dirs):
                c.add_symlink("usr/lib/" + os.path.basename(lib), lib)
        # The loader looks for itself here on x86-64.
        if os.path.exists("/lib64/ld-linux-x86-64.so.2"):
            c.add_file(os.path.realpath("/lib64/ld-linux-x86-64.so.2"),
                       "lib64/ld-linux-x86-64.so.2", 0o755)
        for host, guest in self.files:
            if os.path.isdir(host):
                c.add_tree(host, guest)
            else:
                c.add_file(host, guest)
        for guest, data, mode in self.data:
            c.add_data(guest, data, mode)
        if self.xorg:
            c.add_symlink("bin/Xorg", XORG_SERVER)
        c.write(path)

    def run(self, command, timeout=None):
        timeout = timeout or self.timeout
        work = self.workdir or tempfile.mkdtemp(prefix="dpyguest-")
        os.makedirs(work, exist_ok=True)
        initrd = os.path.join(work, "initramfs.cpio")
        self._initramfs(initrd, command)
        ctl_path = os.path.join(work, "ctl.sock")
        qmp_path = os.path.join(work, "qmp.sock")
        console_path = os.path.join(work, "console.log")
        for p in (ctl_path, qmp_path):
            if os.path.exists(p):
                os.unlink(p)
        args = [self.qemu, "-machine", "pc", "-accel", "tcg", "-m", self.memory,
                "-nic", "none", "-display", "none", "-no-reboot", "-nodefaults",
                "-kernel", self.boot_kernel, "-initrd", initrd,
                "-append", f"console=ttyS0 panic=-1 loglevel=4 {self.append}".strip(),
                "-chardev", f"socket,id=ctl,path={ctl_path},server=on,wait=on",
                "-serial", f"file:{console_path}", "-serial", "chardev:ctl",
                "-qmp", f"unix:{qmp_path},server=on,wait=off"]
        if self.vga:
            args += ["-vga", self.vga]
        for d in self.devices:
            args += ["-device", d]
        qlog = open(os.path.join(work, "qemu.log"), "wb")
        proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=qlog, stderr=qlog,
                                start_new_session=True, preexec_fn=_die_with_parent)
        deadline = time.monotonic() + timeout
        ctl = qmp = None
        try:
            ctl = self._connect(ctl_path, proc, deadline)
            qmp = self._connect(qmp_path, proc, deadline)
            qmp.settimeout(max(1.0, deadline - time.monotonic()))
            qmp_file = qmp.makefile("rwb", buffering=0)
            self._qmp(qmp_file, {"execute": "qmp_capabilities"})
            return self._converse(proc, ctl, qmp_file, work, deadline, console_path)
        finally:
            for s in (ctl, qmp):
                if s:
                    s.close()
            if proc.poll() is None:
                os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            qlog.close()

    def _connect(self, path, proc, deadline):
        while time.monotonic() < deadline:
            if proc.poll() is not None:
                raise GuestError(f"QEMU exited with status {proc.returncode} before the guest "
                                 f"started:\n{self._tail(os.path.join(os.path.dirname(path), 'qemu.log'))}")
            if os.path.exists(path):
                s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                try:
                    s.connect(path)
                    return s
                except OSError:
                    s.close()
            time.sleep(0.02)
        raise GuestError(f"QEMU did not open {path} in time")

    @staticmethod
    def _qmp(f, request):
        f.write(json.dumps(request).encode() + b"\n")
        while True:
            try:
                line = f.readline()
            except (socket.timeout, OSError) as e:
                raise GuestError(f"QMP did not answer {request['execute']}: {e}")
            if not line:
                raise GuestError("QMP connection closed")
            msg = json.loads(line)
            if "return" in msg:
                return msg["return"]
            if "error" in msg:
                raise GuestError(f"QMP error: {msg['error']}")
            # greetings and events are skipped

    def _settled_screendump(self, qmp_file, path, deadline, head=None):
        """A screendump of a screen that has stopped changing. Frame buffers
        with deferred I/O (the DRM drivers' emulated fbdev) reach the display
        some time after the program has drawn, so one picture may be stale:
        take pictures until two in a row agree. head: that head of the
        display device."""
        args = {"filename": path}
        if head is not None:
            if not self.display_id:
                raise GuestError("a screendump of a head needs a -device with an id=")
            args.update(device=self.display_id, head=head)
        prev = None
        for _ in range(20):
            self._qmp(qmp_file, {"execute": "screendump", "arguments": args})
            with open(path, "rb") as f:
                cur = f.read()
            if cur == prev or time.monotonic() > deadline - 2:
                return
            prev = cur
            time.sleep(0.3)

    @staticmethod
    def _tail(path, lines=40):
        try:
            with open(path, errors="replace") as f:
                return "".join(f.readlines()[-lines:])
        except OSError:
            return ""

    def _converse(self, proc, ctl, qmp_file, work, deadline, console_path):
        buf = b""
        section = None
        data = {"@@STDOUT": [], "@@STDERR": []}
        shots = {}
        status = None
        ready = False
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                what = "the command" if ready else "the boot"
                raise GuestError(f"guest timed out during {what} (limit {self.timeout:.0f} s); "
                                 f"console:\n{self._tail(console_path)}")
            r, _, _ = select.select([ctl], [], [], min(left, 0.5))
            if not r:
                if proc.poll() is not None and status is None:
                    raise GuestError(f"QEMU ended (status {proc.returncode}) before the command "
                                     f"finished; console:\n{self._tail(console_path)}")
                continue
            chunk = ctl.recv(65536)
            if not chunk:
                if status is None:
                    raise GuestError("control line closed before the exit status; console:\n"
                                     + self._tail(console_path))
                break
            buf += chunk
            while b"\n" in buf:
                raw, buf = buf.split(b"\n", 1)
                line = raw.decode(errors="replace").strip("\r")
                if section:
                    if line == "@@END":
                        section = None
                    else:
                        data[section].append(line)
                    continue
                if line == "@@READY":
                    ready = True
                elif line in data:
                    section = line
                elif line.startswith("@@SCREENDUMP "):
                    words = line.split()
                    name = re.sub(r"[^A-Za-z0-9_.-]", "_", words[1] if len(words) > 1 else "shot")
                    path = os.path.join(work, name + ".ppm")
                    try:
                        head = int(words[2]) if len(words) > 2 else None
                    except ValueError:
                        head = -1
                    try:
                        if head is not None and head < 0:
                            raise GuestError(f"no head {words[2]}")
                        self._settled_screendump(qmp_file, path, deadline, head)
                        shots[name] = path
                        ctl.sendall(f"@@ACK {name}\n".encode())
                    except GuestError as e:
                        ctl.sendall(f"@@NAK {name} {e}\n".encode())
                elif line.startswith("@@SENDKEY "):
                    key = re.sub(r"[^A-Za-z0-9_]", "_", line.split(" ", 1)[1])
                    try:
                        self._qmp(qmp_file, {"execute": "send-key", "arguments": {
                            "keys": [{"type": "qcode", "data": key}]}})
                        ctl.sendall(f"@@ACK key-{key}\n".encode())
                    except GuestError as e:
                        ctl.sendall(f"@@NAK key-{key} {e}\n".encode())
                elif line.startswith("@@EXIT "):
                    status = int(line.split()[1])
                    ctl.sendall(b"@@BYE\n")
            if status is not None:
                break
        dec = {k: base64.b64decode("".join(v)).decode(errors="replace") for k, v in data.items()}
        # Let the guest power off; it has nothing more to say.
        try:
            proc.wait(timeout=max(1.0, min(5.0, deadline - time.monotonic())))
        except subprocess.TimeoutExpired:
            pass
        with open(console_path, errors="replace") as f:
            console = f.read()
        return Result(status, dec["@@STDOUT"], dec["@@STDERR"], console, shots, work)


def xrandr_layout(text):
    """xrandr's answer: the screen's size, and per output it lists its
    geometry on the screen ("WxH+X+Y", None when it shows nothing) and
    whether it is the primary."""
    screen, outputs = None, {}
    for line in text.splitlines():
        m = re.match(r"Screen 0: .*current (\d+) x (\d+)", line)
        if m:
            screen = (int(m.group(1)), int(m.group(2)))
            continue
        m = re.match(r"(\S+) (connected|disconnected)( primary)? (\d+x\d+\+\d+\+\d+)?", line)
        if m:
            outputs[m.group(1)] = (m.group(4), bool(m.group(3)))
    return screen, outputs


class Image:
    """A binary PPM (P6) as QEMU's screendump writes it."""

    def __init__(self, path):
        with open(path, "rb") as f:
            raw = f.read()
        fields = []
        pos = 0
        while len(fields) < 4:
            while raw[pos:pos + 1].isspace():
                pos += 1
            if raw[pos:pos + 1] == b"#":
                pos = raw.index(b"\n", pos) + 1
                continue
            start = pos
            while not raw[pos:pos + 1].isspace():
                pos += 1
            fields.append(raw[start:pos])
        if fields[0] != b"P6":
            raise ValueError(f"{path}: not a binary PPM")
        self.width, self.height, maxval = (int(x) for x in fields[1:])
        if maxval != 255:
            raise ValueError(f"{path}: unexpected maximum value {maxval}")
        self.pixels = raw[pos + 1:pos + 1 + 3 * self.width * self.height]

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--vga", default="std")
    ap.add_argument("--append", default="")
    ap.add_argument("--device", action="append", default=[])
    ap.add_argument("--module", action="append", default=[])
    ap.add_argument("--program", action="append", default=[], help="HOST[:GUEST]")
    ap.add_argument("--file", action="append", default=[], help="HOST:GUEST")
    ap.add_argument("--xorg", action="store_true", help="carry Xorg, xrandr, xstart and xstop")
    ap.add_argument("--timeout", type=float, default=90)
    ap.add_argument("--workdir")
    ap.add_argument("--prepare", action="store_true",
                    help="only check the tools and unpack the kernel into the cache")
    ap.add_argument("command", nargs=argparse.REMAINDER)
    a = ap.parse_args(argv)
    cmd = a.command[1:] if a.command[:1] == ["--"] else a.command
    try:
        if a.prepare:
            find_qemu()
            find_busybox()
            k = pvh_kernel(find_kernel())
            print(f"guest: kernel ready: {k or find_kernel()}")
            return 0
        g = Guest(vga=a.vga or None, append=a.append, devices=a.device, modules=a.module,
                  timeout=a.timeout, workdir=a.workdir)
        for p in a.program:
            host, _, guest = p.partition(":")
            g.add_program(host, guest or None)
        for p in a.file:
            host, _, guest = p.partition(":")
            g.add_file(host, guest)
        if a.xorg:
            g.add_xorg()
        res = g.run(" ".join(cmd) + "\n")
    except Skip as e:
        print(f"guest: skipped: {e}", file=sys.stderr)
        return SKIP_STATUS
    except GuestError as e:
        print(f"guest: {e}", file=sys.stderr)
        return 125
    sys.stdout.write(res.stdout)
    sys.stderr.write(res.stderr)
    for name, path in res.shots.items():
        print(f"guest: screendump {name}: {path}", file=sys.stderr)
    return res.status


if __name__ == "__main__":
    sys.exit(main())
