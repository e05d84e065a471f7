#!/usr/bin/env python3
"""The guest tests: cardscan, modeshow, and Xorg with Apply on boards that
QEMU emulates.

    guest_tests.py CASE     run one case (exit 0 passed, 1 failed, 77 skipped)
    guest_tests.py --list   the case names

Paths come from the environment (tests/guest/CMakeLists.txt sets them):
DPYTUNE_BIN_DIR, DPYTUNE_MODULE_DIR, DPYTUNE_SOURCE_XHOME, DPYTUNE_GUEST_XHOME,
DPYTUNE_GUESTTOOL, DPYTUNE_MODCALL, DPYTUNE_GUEST_ARTIFACTS, DPYTUNE_GUEST_CACHE.
"""

import json
import os
import shutil
import sys

sys.dont_write_bytecode = True  # nothing of a test run lands in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guest  # noqa: E402

BIN = os.environ.get("DPYTUNE_BIN_DIR", "")
MODULES = os.environ.get("DPYTUNE_MODULE_DIR", "")
XHOME = os.environ.get("DPYTUNE_SOURCE_XHOME", "")
GUEST_XHOME = os.environ.get("DPYTUNE_GUEST_XHOME",
                             os.path.join(os.path.dirname(os.path.abspath(__file__)), "xhome"))
GUESTTOOL = os.environ.get("DPYTUNE_GUESTTOOL", "")
MODCALL = os.environ.get("DPYTUNE_MODCALL", "")
ARTIFACTS = os.environ.get("DPYTUNE_GUEST_ARTIFACTS") or os.path.join(
    guest.tempfile.gettempdir(), "dpytune-guest-artifacts")

GUEST_MODULES = "/opt/dpytune/modules"
GUEST_XHOME_DIR = "/opt/xhome"


class Checks:
    """Collects every failed expectation of a case, so one run shows them all."""

    def __init__(self, name):
        self.name = name
        self.failures = []

    def eq(self, what, got, want):
        if got != want:
            self.failures.append(f"{what}: got {got!r}, want {want!r}")

    def true(self, what, cond, detail=""):
        if not cond:
            self.failures.append(f"{what}{': ' + detail if detail else ''}")


def need(path, what):
    if not path or not os.path.exists(path):
        raise guest.Skip(f"{what} is not built ({path or 'path not set'} missing)")
    return path


def workdir(case):
    d = os.path.join(ARTIFACTS, case)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    return d


def keyvals(text, prefix=""):
    """'key value' lines (guesttool's output) into a dict; later lines win."""
    out = {}
    for line in text.splitlines():
        if prefix and not line.startswith(prefix):
            continue
        key, _, val = line[len(prefix):].partition(" ")
        out[key] = val
    return out


def last_json(text, prefix=""):
    """The last JSON document of the lines that start with prefix."""
    for line in reversed(text.splitlines()):
        if line.startswith(prefix + "{"):
            return json.loads(line[len(prefix):])
    return None


# ---------------------------------------------------------------- harness


def case_harness(c):
    """The harness itself: output, status, screendump handshake, files."""
    g = guest.Guest(vga="std", workdir=workdir(c.name), timeout=150)
    g.add_program(need(GUESTTOOL, "guesttool"))
    r = g.run("echo out-line; echo err-line >&2; busybox | head -1 >/dev/null\n"
              "hostshot text; echo shot $?\n"
              "guesttool mem 0xC0000 4\n"
              "exit 7\n")
    c.eq("exit status", r.status, 7)
    c.eq("stdout", r.stdout.splitlines()[:2], ["out-line", "shot 0"])
    c.eq("stderr", r.stderr, "err-line\n")
    kv = keyvals(r.stdout)
    # The video BIOS of the std board: a ROM signature and a size of 0x4E
    # 512-byte blocks (39936 bytes, QEMU's vgabios-stdvga.bin); pread and
    # mmap of /dev/mem must see the same bytes.
    c.eq("pread of /dev/mem at 0xC0000", kv.get("pread", "")[:5], "55 aa")
    c.eq("mmap agrees with pread", kv.get("mmap"), kv.get("pread"))
    c.true("screendump taken", "text" in r.shots)
    if "text" in r.shots:
        img = guest.Image(r.shots["text"])
        # The std board in the BIOS's 80x25 text mode: 720x400 pixels.
        c.eq("text screen size", (img.width, img.height), (720, 400))


# ---------------------------------------------------------------- probes

# What the probe rules give on each emulated board, with the register facts
# that decide it. Each case boots once, dumps the registers with guesttool and
# then runs cardscan, so a wrong answer can be told from a changed emulator.
#
# std (QEMU's VGA, PCI 1234:1111, SeaVGABIOS at 0xC0000, size byte 0x4E):
#   - the BIOS search takes 0xC0000 (55 AA, size 0x4E >= 0x30); QEMU's own
#     linuxboot ROM (size 3) and the others sit at non-candidate addresses;
#   - misc output 0x67: colour, CRTC at 0x3D4; a colour board ignores the
#     mono ports, so CR0F at 0x3B4 is not writable: no MDA, no second adapter;
#   - the attribute colour-select register keeps 4 bits: VGA found;
#   - PCI mechanism 1 works and lists only Intel bridges and 1234:1111: not a
#     Number Nine or Matrox board, and mechanism 2 is not tried;
#   - the CR indexes above 0x18 are plain bytes (CR35 writable with CR38 = 0,
#     which a real S3 locks): no S3;
#   - port 0x3CD reads 0 and ignores writes: no Tseng;
#   - CR27 reads 0: no Cirrus id; no ATI signature in the BIOS;
#   - SR and GR indexes wrap at 8 and 16: SR0E lands on SR06 (reads 0), so the
#     Trident test byte is 0, not 2; GR09 keeps no bits, with GR0F locked or
#     not: no WD; BIOS size 0x4E > 0x40: no Compaq; SR05 keeps no bits: no NCR.
#   => a generic VGA: chipset "", no coprocessor, memory -1, no RAMDAC probe.
#
# cirrus (QEMU's CL-GD5446, PCI 1013:00B8, vgabios-cirrus size 0x4D):
#   - CR27 (part id) reads 0xB8, which the Cirrus table does not list (it ends
#     at 0xA8, the 5434): no Cirrus match;
#   - unknown CR indexes read 0xFF (CR35 never changes): no S3; 0x3CD reads 0:
#     no Tseng; GR09 (offset register) is writable with GR0F cleared: no WD;
#     SR05 keeps its bits 0 and 2 fixed: no NCR;
#     SR0E reads back 0 after 0 is written: no Trident; size 0x4D: no Compaq.
#   => a generic VGA as well.
#
# isa-cirrus (QEMU's ISA CL-GD5430 with -vga none):
#   - CR27 reads 0xA0: "Cirrus CL-GD5430" (the probes before it, I128, Mga,
#     S3 and Tseng, fail as on the PCI Cirrus);
#   - memory: SR0A reads 0x18, bits 3-4 = 3: 2048 KB;
#   - RAMDAC: a Cirrus id above the 5420 is the built-in 15/16/24-bit DAC
#     (index 8); the palette keeps 8-bit values (0xFF reads back 0xFF), which
#     only adds the 0x80 flag that the name lookup drops.
#
# ati (QEMU's ati-vga, a Rage 128 Pro, PCI 1002:5046, with -vga none): the same
#   VGA core as std (CR35 writable, 0x3CD dead, CR27 0), and its SeaVGABIOS
#   build has zeros where an ATI BIOS has "761295520" at offset 0x31, so the
#   ATI probe, which goes by that signature, does not match: a generic VGA.
#
# none (-vga none): QEMU's linuxboot ROM is the only ROM at 0xC0000 and its
#   size byte is 3, below 0x30; no other candidate has a signature, so there
#   is no video BIOS: result -1 with "Could not determine BIOS base address".
#
# virtio (-vga virtio, virtio-vga 1af4:1050) and vmware (-vga vmware, the
#   SVGA II 15ad:0405): QEMU's common VGA core behind a SeaVGABIOS of size
#   0x4E, the same register facts as std: a generic VGA.
#
# Beside the answer, the PCI display devices the probe lists (QEMU puts the
# board at 00:02.0) with their names from this machine's pci.ids, and the
# trail of --explain: the facts above as the probe itself read them.

BOARDS = {
    "std": dict(vga="std", devices=[]),
    "cirrus": dict(vga="cirrus", devices=[]),
    "isa_cirrus": dict(vga="none", devices=["isa-cirrus-vga"]),
    "ati": dict(vga="none", devices=["ati-vga"]),
    "virtio": dict(vga="virtio", devices=[]),
    "vmware": dict(vga="vmware", devices=[]),
    "none": dict(vga="none", devices=[]),
}

# Writability tests the answers rest on: (port, index or "-", mask) -> whether
# the mask bits can be cleared and set. CR35 with CR38 as the board has it
# (0 on std, ignored on Cirrus); port 0x3CD is Tseng's segment register; GR09
# with GR0F as the BIOS left it (0); SR05 bits 0 and 2 for NCR; CR0F of the
# mono CRTC for MDA.
WRITABLE = {
    "std": {("0x3d4", "0x35", "0x0f"): 1, ("0x3cd", "-", "0x3f"): 0,
            ("0x3ce", "0x09", "0x7f"): 0, ("0x3c4", "0x05", "0x05"): 0,
            ("0x3b4", "0x0f", "0xff"): 0},
    "cirrus": {("0x3d4", "0x35", "0x0f"): 0, ("0x3cd", "-", "0x3f"): 0,
               ("0x3b4", "0x0f", "0xff"): 0,
               ("0x3ce", "0x09", "0x7f"): 1, ("0x3c4", "0x05", "0x05"): 0},
    "isa_cirrus": {("0x3d4", "0x35", "0x0f"): 0, ("0x3cd", "-", "0x3f"): 0},
    "ati": {("0x3d4", "0x35", "0x0f"): 1, ("0x3cd", "-", "0x3f"): 0},
    "none": {},
}
WRITABLE["virtio"] = WRITABLE["vmware"] = dict(WRITABLE["std"])

PCI_IDS = "/usr/share/misc/pci.ids"


def pci_ids_name(vendor, device, path=PCI_IDS):
    """A device's name as pci.ids gives it, read here from the file, in the
    form libpci (and lspci) print it."""
    vname = dname = None
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                if line.startswith("C "):
                    break
                if not line.strip() or line.startswith("#"):
                    continue
                if not line.startswith("\t"):
                    if vname is not None:
                        break
                    if int(line[:4], 16) == vendor:
                        vname = line[6:].rstrip("\n")
                elif vname is not None and not line.startswith("\t\t") \
                        and int(line[1:5], 16) == device:
                    dname = line[7:].rstrip("\n")
                    break
    except OSError:
        pass
    if vname is None:
        return f"Device {vendor:04x}:{device:04x}"
    if dname is None:
        return f"{vname} Device {device:04x}"
    return f"{vname} {dname}"


def pci_entry(vendor, device, slot="00:02.0", cls="030000"):
    return {"slot": slot, "vendor": f"{vendor:04x}", "device": f"{device:04x}", "class": cls,
            "name": pci_ids_name(vendor, device)}


# The display devices QEMU gives each board; the ISA Cirrus has none on the bus.
PCI_DISPLAY = {
    "std": [pci_entry(0x1234, 0x1111)],
    "cirrus": [pci_entry(0x1013, 0x00B8)],
    "ati": [pci_entry(0x1002, 0x5046)],
    "virtio": [pci_entry(0x1AF4, 0x1050)],
    "vmware": [pci_entry(0x15AD, 0x0405)],
    "isa_cirrus": [],
    "none": None,
}

# These guests load no DRM driver: the kernel shows no connector, so there
# is no monitor.
GENERIC = {"result": 1, "chipset": "", "coproc": None, "memory": -1, "ramdac": None,
           "monitor": None, "adapter": "VGA", "second_adapter": None}
PROBE_EXPECT = {
    "std": GENERIC,
    "cirrus": GENERIC,
    "ati": GENERIC,
    "virtio": GENERIC,
    "vmware": GENERIC,
    "isa_cirrus": {"result": 1, "chipset": "Cirrus CL-GD5430", "coproc": None, "memory": 2048,
                   "ramdac": "Cirrus Logic Built-in 15/16/24-bit DAC", "monitor": None,
                   "adapter": "VGA", "second_adapter": None},
    "none": {"result": -1, "chipset": None, "coproc": None, "memory": None, "ramdac": None,
             "monitor": None, "adapter": None, "second_adapter": None},
}
for _board, _expect in PROBE_EXPECT.items():
    PROBE_EXPECT[_board] = dict(_expect, pci=PCI_DISPLAY[_board], outputs=[])

FAMILIES = ["Number 9", "Matrox", "S3", "Tseng", "Cirrus", "ATI", "Trident", "WD", "Compaq",
            "NCR"]


def explain_expect(board):
    """The lines of the trail that the facts above decide, in trail order."""
    if board == "none":
        return ["BIOS: candidate 0xC0000: 55 AA, size byte 0x03 \u2192 not valid",
                "BIOS: \u2192 no video BIOS"]
    size = 0x4D if board in ("cirrus", "isa_cirrus") else 0x4E
    lines = [f"BIOS: candidate 0xC0000: 55 AA, size byte 0x{size:02X} \u2192 valid",
             "BIOS: \u2192 video BIOS at 0xC0000",
             "adapter: in 0x3CC = 0x67", "adapter: CRTC at 0x3D4: colour",
             "adapter: CR0F at 0x3B4 bits 0-7 not writable (cleared 0xFF, set 0xFF)",
             "adapter: \u2192 no MDA at 0x3B4", "adapter: \u2192 VGA (AR14 kept 0x0F)"]
    if board == "isa_cirrus":
        return lines + [
            "Number 9: \u2192 not Number 9", "Matrox: \u2192 not Matrox", "S3: \u2192 not S3",
            "Tseng: \u2192 not Tseng", "Cirrus: CR27 = 0xA0, in the table",
            "Cirrus: \u2192 \"Cirrus CL-GD5430\" (id 0x61404)",
            "RAMDAC: palette kept 0xFF: 8 bits wide",
            "RAMDAC: \u2192 id 0x88: \"Cirrus Logic Built-in 15/16/24-bit DAC\"",
            "memory: out 0x3C4 := 0x0A", "memory: in 0x3C5 = 0x18",
            "memory: \u2192 2048 KB (Cirrus)", "PCI: \u2192 0 display devices"]
    facts = {
        # CR35 takes bits with CR38 = 0, as no S3 would; 0x3CD is dead; CR27 0.
        "S3": "S3: CR35 bits 0-3 writable (cleared 0x00, set 0x0F)",
        "Tseng": "Tseng: 0x3CD bits 0-5 not writable (cleared 0x00, set 0x00)",
        "Cirrus": "Cirrus: CR27 = 0x00, not in the table",
    }
    if board == "cirrus":
        facts = {"S3": "S3: CR35 bits 0-3 not writable (cleared 0x0F, set 0x0F)",
                 "Tseng": "Tseng: 0x3CD bits 0-5 not writable (cleared 0x00, set 0x00)",
                 "Cirrus": "Cirrus: CR27 = 0xB8, not in the table"}
    for fam in FAMILIES:
        if fam in facts:
            lines.append(facts[fam])
        lines.append(f"{fam}: \u2192 not {fam}")
    dev = PCI_DISPLAY[board][0]
    return lines + ["memory: \u2192 unknown (VGA)",
                    f"PCI: {dev['slot']} {dev['vendor']}:{dev['device']} class {dev['class']}, "
                    "display", "PCI: \u2192 1 display device"]


def in_order(lines, wanted):
    """The wanted lines that are not found in order in lines."""
    missing, at = [], 0
    for w in wanted:
        try:
            at = lines.index(w, at) + 1
        except ValueError:
            missing.append(w)
    return missing


def crtc(kv, index):
    return int(kv["cr"].split()[index], 16)


def seq(kv, index):
    return int(kv["sr"].split()[index], 16)


def probe_case(board):
    def run(c):
        cardscan = need(os.path.join(BIN, "cardscan"), "cardscan")
        b = BOARDS[board]
        g = guest.Guest(vga=b["vga"], devices=b["devices"], workdir=workdir(c.name), timeout=150)
        g.add_program(need(GUESTTOOL, "guesttool"))
        g.add_program(cardscan)
        # libpci's database, where it looks for it (without it the names
        # are libpci's numbers, as pci_ids_name gives them then too).
        if os.path.exists(PCI_IDS):
            g.add_file(PCI_IDS, PCI_IDS)
        tests = "".join(f"guesttool writable {p} {i} {m} | sed 's/^/reg /'\n"
                        for p, i, m in WRITABLE[board])
        r = g.run(tests +
                  "guesttool ports | sed 's/^/reg /'\n"
                  "guesttool roms | sed 's/^/reg /'\n"
                  "guesttool dac | sed 's/^/reg /'\n"
                  "guesttool mem 0xC0031 9 | sed 's/^/reg ati/'\n"
                  "cardscan --explain --json | sed 's/^/explain /'\n"
                  "cardscan --json\n"
                  "echo \"status $?\"\n"
                  # The port walk of PCI configuration space, as where the
                  # kernel's tree is missing.
                  "DPYTUNE_PCI=ports cardscan --explain --json | sed 's/^/ports /'\n"
                  "guesttool ports | sed 's/^/after /'\n" +
                  # Without root's rights the I/O privilege is refused.
                  ("guesttool asuser 1000 cardscan --json | sed 's/^/user /'\n"
                   if board == "std" else ""))
        c.eq("guest status", r.status, 0)
        reg = keyvals(r.stdout, "reg ")
        after = keyvals(r.stdout, "after ")
        roms = [l.split()[2:5:2] for l in r.stdout.splitlines() if l.startswith("reg rom ")]
        roms = {int(a, 16): int(s, 16) for a, s in roms}
        # The facts the expected answers rest on (see the table above).
        for (p, i, m), want in WRITABLE[board].items():
            got = [l.split()[-1] for l in r.stdout.splitlines()
                   if l.startswith(f"reg writable {int(p, 16):#x} {i} {int(m, 16):#x} ")]
            c.eq(f"writable bits {m} of {p} index {i}", got, [str(want)])
        if board == "std":
            c.eq("misc output", reg.get("misc"), "0x67")
            c.eq("BIOS size byte at 0xC0000", roms.get(0xC0000), 0x4E)
            c.true("CR27 reads 0", crtc(reg, 0x27) == 0, reg.get("cr", ""))
            c.true("SR indexes wrap at 8", reg["sr"].split()[:8] == reg["sr"].split()[8:16])
            c.true("PCI lists the std VGA",
                   "reg pci 00:02 1234:1111 class 030000" in r.stdout.splitlines())
        elif board == "cirrus":
            c.eq("misc output", reg.get("misc"), "0x67")
            c.eq("BIOS size byte at 0xC0000", roms.get(0xC0000), 0x4D)
            c.eq("CR27 part id", crtc(reg, 0x27), 0xB8)
            c.true("PCI lists the CL-GD5446",
                   "reg pci 00:02 1013:00b8 class 030000" in r.stdout.splitlines())
        elif board == "isa_cirrus":
            c.eq("CR27 part id", crtc(reg, 0x27), 0xA0)
            c.eq("SR0A memory bits", (seq(reg, 0x0A) >> 3) & 3, 3)
            c.eq("palette keeps 8 bits", reg.get("dac"), "ff ff ff")
        elif board == "ati":
            c.true("PCI lists the Rage 128",
                   "reg pci 00:02 1002:5046 class 030000" in r.stdout.splitlines())
            c.eq("BIOS bytes at 0x31", reg.get("atipread"), " ".join(["00"] * 9))
        elif board == "none":
            c.eq("ROMs at the 32 KB candidates",
                 {a: s for a, s in roms.items() if a % 0x8000 == 0}, {0xC0000: 3})
        if board != "none":
            c.eq("attribute register keeps 4 bits", reg.get("attr14"), "0x00 0x0f")
        res = last_json(r.stdout)
        c.eq("cardscan --json", res, PROBE_EXPECT[board])
        # The trail: the same answer, and the facts it rests on as read.
        doc = last_json(r.stdout, "explain ") or {}
        trail = doc.pop("explain", [])
        c.eq("cardscan --explain --json without the trail", doc, PROBE_EXPECT[board])
        missing = in_order(trail, explain_expect(board))
        c.true("trail lines", not missing, f"missing {missing} in:\n  " + "\n  ".join(trail))
        # The same answer through the ports, which the trail shows walked.
        ports = last_json(r.stdout, "ports ") or {}
        ports_trail = ports.pop("explain", [])
        c.eq("cardscan through the PCI ports", ports, PROBE_EXPECT[board])
        if board != "none":
            c.true("PCI from the kernel's tree",
                   "PCI: configuration space from /sys/bus/pci/devices" in trail, str(trail))
            c.true("PCI through the ports", "PCI: 0xCF8 keeps 0x80000000: PCI" in ports_trail
                   and not any("configuration space from" in l for l in ports_trail),
                   str(ports_trail))
        # The display devices of bus 0 as guesttool reads them, on their own.
        seen = sorted(l.split()[3] for l in r.stdout.splitlines()
                      if l.startswith("reg pci ") and l.split()[-1].startswith("03"))
        c.eq("display devices guesttool sees", seen,
             sorted(f"{d['vendor']}:{d['device']}" for d in PCI_DISPLAY[board] or []))
        c.eq("cardscan exit status", keyvals(r.stdout).get("status"),
             "0" if PROBE_EXPECT[board]["result"] == 1 else "1")
        c.true("no second adapter", "Second video" not in r.stdout, r.stdout)
        if PROBE_EXPECT[board]["chipset"] == "":
            # With --json the driver's own lines go to standard error.
            c.true("generic VGA line printed", "Generic VGA (or unknown SVGA)\n" in r.stderr,
                   r.stderr)
        if board == "std":
            user = [l[5:] for l in r.stdout.splitlines() if l.startswith("user {")]
            c.eq("cardscan as a user", [json.loads(l)["result"] for l in user], [-1])
            c.true("as a user: one message", "Can not enable video" not in r.stderr and
                   r.stderr.count(": Cannot enable video\n") == 1, r.stderr)
        if board == "none":
            c.true("BIOS message", "Could not determine BIOS base address\n" in r.stderr,
                   r.stderr)
        else:
            # The probes restore what they change, except the registers the
            # rules leave written (SR06 by the Cirrus memory test, SR0E by
            # Trident, the CRTC and sequencer index ports).
            for key in ("misc", "attr14", "port3cd"):
                c.eq(f"{key} after cardscan", after.get(key), reg.get(key))
            for i in (0x0F, 0x13, 0x35, 0x38, 0x39):
                c.eq(f"CR{i:02X} after cardscan", crtc(after, i), crtc(reg, i))
    return run


# ---------------------------------------------------------------- monitor

# QEMU's EDID as the guest's DRM driver shows it in sysfs: the monitor
# "QEMU Monitor", its size derived from the board's xres/yres at 100 pixels
# per inch, the preferred mode that size at 75 Hz.
MONITOR_BOARDS = {
    "std": dict(devices=["VGA,xres=1024,yres=768"], modules=["bochs"], size=(1024, 768)),
    "virtio": dict(devices=["virtio-vga,xres=1152,yres=864"], modules=["virtio_gpu", "virtio_pci"],
                   size=(1152, 864)),
}


def drm_guest_run(c, devices, modules, append, connector, text_lines):
    """Boots a guest with a DRM driver and runs cardscan there: the kernel's
    connectors ("conn NAME STATUS", "modes NAME MODE..."), cardscan --json as
    root ("root {...}") and as a user ("user {...}"; reading the EDID needs
    no privilege), and cardscan's text lines that start with text_lines."""
    cardscan = need(os.path.join(BIN, "cardscan"), "cardscan")
    g = guest.Guest(vga="none", devices=devices, append=append, modules=modules,
                    workdir=workdir(c.name), timeout=150)
    g.add_program(need(GUESTTOOL, "guesttool"))
    g.add_program(cardscan)
    return g.run(f"for i in $(seq 50); do [ -e /sys/class/drm/{connector}/edid ] && break; "
                 "sleep 0.1; done\n"
                 "for c in /sys/class/drm/card*-*; do echo \"conn ${c##*/} $(cat $c/status)\"; "
                 "echo \"modes ${c##*/} $(cat $c/modes | tr '\\n' ' ')\"; done\n"
                 "cardscan --json | sed 's/^{/root {/'\n"
                 f"cardscan | grep '^{text_lines}'\n"
                 "guesttool asuser 1000 cardscan --json | sed 's/^{/user {/'\n")


def monitor_case(board):
    def run(c):
        b = MONITOR_BOARDS[board]
        r = drm_guest_run(c, b["devices"], b["modules"], "", "card0-Virtual-1", "monitor:")
        c.eq("guest status", r.status, 0)
        lines = r.stdout.splitlines()
        c.eq("connectors", [l for l in lines if l.startswith("conn ")],
             ["conn card0-Virtual-1 connected"])
        kernel = [m for l in lines if l.startswith("modes ") for m in l.split()[2:]]
        root = [json.loads(l[5:]) for l in lines if l.startswith("root {")]
        user = [json.loads(l[5:]) for l in lines if l.startswith("user {")]
        c.eq("cardscan --json documents", (len(root), len(user)), (1, 1))
        if not root or not user:
            return
        mon = root[0]["monitor"]
        c.true("a monitor", mon is not None, r.stdout)
        if mon is None:
            return
        w, h = b["size"]
        c.eq("name", mon["name"], "QEMU Monitor")
        c.eq("size in cm", (mon["width_cm"], mon["height_cm"]), (w * 254 // 10000, h * 254 // 10000))
        pref = mon["preferred"] or {}
        c.eq("preferred size", (pref.get("width"), pref.get("height")), (w, h))
        c.true("preferred at 75 Hz", abs(pref.get("refresh", 0) - 75) < 0.05, str(pref))
        c.eq("the kernel's first mode is the preferred one", kernel[:1], [f"{w}x{h}"])
        # Every size the kernel offers is one the base block lists, or one of
        # QEMU's CTA extension (VICs 125, 101, 96, 89, 31, 97), which is not
        # read; the kernel also drops what its driver cannot show.
        ours = {f"{m['width']}x{m['height']}" for m in mon["modes"]}
        cta = {"5120x2160", "4096x2160", "3840x2160", "2560x1080", "1920x1080"}
        c.eq("kernel sizes missing from ours", sorted(set(kernel) - ours - cta), [])
        c.true("the kernel offers most of ours", len(set(kernel) & ours) >= 12,
               f"{sorted(set(kernel) & ours)}")
        c.true("the text line", f"monitor: \"QEMU Monitor\", {w * 254 // 10000} x "
               f"{h * 254 // 10000} cm" in r.stdout, r.stdout)
        c.eq("as a user: no port probe", user[0]["result"], -1)
        c.eq("as a user: the same monitor", user[0]["monitor"], mon)
    return run


def case_cardscan_outputs(c):
    """cardscan on the two-head board (TWO_HEADS, HEAD2_ON): one output:
    line per connector, in the kernel's order, and the --json "outputs"
    elements with the name, status, monitor and modes; QEMU's EDID on both
    heads, the kernel's own list of modes; the same without privilege."""
    r = drm_guest_run(c, [TWO_HEADS], ["virtio_pci", "virtio-gpu"], HEAD2_ON, "card0-Virtual-2", "output:")
    c.eq("guest status", r.status, 0)
    lines = r.stdout.splitlines()
    conns = sorted(l.split()[1:] for l in lines if l.startswith("conn "))
    c.eq("the kernel's connectors", conns, [["card0-Virtual-1", "connected"], ["card0-Virtual-2", "connected"]])
    kernel = {l.split()[1].split("-", 1)[1]: l.split()[2:] for l in lines if l.startswith("modes ")}
    root = [json.loads(l[5:]) for l in lines if l.startswith("root {")]
    user = [json.loads(l[5:]) for l in lines if l.startswith("user {")]
    c.eq("cardscan --json documents", (len(root), len(user)), (1, 1))
    if not root or not user:
        return
    outs = root[0].get("outputs", [])
    c.eq("outputs", [(o.get("name"), o.get("status")) for o in outs],
         [("Virtual-1", "connected"), ("Virtual-2", "connected")])
    c.eq("the first connected one stays the monitor", root[0].get("monitor"),
         outs[0].get("monitor") if outs else None)
    for o in outs:
        name = o.get("name")
        mon = o.get("monitor") or {}
        c.eq(f"{name}: monitor name", mon.get("name"), "QEMU Monitor")
        c.eq(f"{name}: the EDID's size in cm", (mon.get("width_cm"), mon.get("height_cm")), (32, 20))
        pref = mon.get("preferred") or {}
        c.eq(f"{name}: the EDID's preferred mode", (pref.get("width"), pref.get("height")), (1280, 800))
        c.true(f"{name}: at 75 Hz", abs(pref.get("refresh", 0) - 75) < 0.05, str(pref))
        # The kernel's list as sysfs names it, in its order, with rates from libdrm.
        c.eq(f"{name}: the kernel's modes", [f"{m['width']}x{m['height']}" for m in o.get("modes", [])],
             kernel.get(name))
        c.true(f"{name}: every mode has its rate",
               all(m["refresh"] and m["refresh"] > 20 for m in o.get("modes", [])), str(o.get("modes", [])[:3]))
    # Head 2: the kernel marks none preferred and lists no 1280x800, though
    # the EDID names it; the two facts are kept apart.
    v2 = next((o for o in outs if o.get("name") == "Virtual-2"), {})
    c.eq("Virtual-2: no kernel mode preferred", [m for m in v2.get("modes", []) if m.get("preferred")], [])
    c.true("Virtual-2: no 1280x800 in the kernel's list",
           not any((m["width"], m["height"]) == (1280, 800) for m in v2.get("modes", [])), str(v2.get("modes")))
    text = [l for l in lines if l.startswith("output:")]
    c.eq("one output: line per connector, in order", [l.split()[2] for l in text if len(l.split()) > 2],
         ["Virtual-1", "Virtual-2"])
    # Without privilege: the same outputs and monitors.
    c.eq("as a user: the outputs",
         [(o.get("name"), o.get("status"), o.get("monitor")) for o in user[0].get("outputs", [])],
         [(o.get("name"), o.get("status"), o.get("monitor")) for o in outs])


# ---------------------------------------------------------------- mode test

FB_BOARDS = {
    # The kernel's VESA frame buffer in the BIOS's mode 0x317: 1024x768x16.
    "std_vesa": dict(vga="std", append="vga=0x317", modules=[], mode=0, size=(1024, 768)),
    "cirrus_vesa": dict(vga="cirrus", append="vga=0x317", modules=[], mode=0, size=(1024, 768)),
    # The bochs DRM driver's frame buffer on the std board: 1280x800x32.
    "std_bochs": dict(vga="std", append="", modules=["bochs"], mode=1, size=(1280, 800)),
    # The cirrus DRM driver's frame buffer: 1024x768x16.
    "cirrus_drm": dict(vga="cirrus", append="", modules=["cirrus"], mode=0, size=(1024, 768)),
}


def modeshow_guest(c, module, what, vga, devices=(), append="", modules=(), timeout=150):
    """A guest with the mode test, dpyconf, guesttool, the display module and
    the sample X home."""
    modeshow = need(os.path.join(BIN, "modeshow"), "modeshow")
    dpyconf = need(os.path.join(BIN, "dpyconf"), "dpyconf")
    path = need(os.path.join(MODULES, module), f"the {what} {module}")
    need(XHOME, "the sample X home")
    g = guest.Guest(vga=vga, devices=list(devices), append=append, modules=list(modules),
                    workdir=workdir(c.name), timeout=timeout)
    g.add_program(need(GUESTTOOL, "guesttool"))
    g.add_program(modeshow)
    g.add_program(dpyconf)
    g.add_program(path, GUEST_MODULES + "/" + module)
    g.add_file(XHOME, GUEST_XHOME_DIR)
    return g


def mode_guest(c, board, timeout=150):
    b = FB_BOARDS[board]
    g = modeshow_guest(c, "libdpyfb.so", "frame buffer module", b["vga"], append=b["append"],
                       modules=b["modules"], timeout=timeout)
    g.add_file(os.path.join(GUEST_XHOME, "lib/display/VendorInfo"),
               GUEST_XHOME_DIR + "/lib/display/VendorInfo")
    g.add_file(os.path.join(GUEST_XHOME, "lib/display/modes/qemufb.modes"),
               GUEST_XHOME_DIR + "/lib/display/modes/qemufb.modes")
    prologue = (f"export QUORHOME={GUEST_XHOME_DIR} LD_LIBRARY_PATH={GUEST_MODULES}\n"
                "guesttool fbinfo\n"
                f"cfg=$(dpyconf write 0 {b['mode']} 12 9 4096) || exit 10\n"
                "echo \"config $cfg\"\n")
    return g, prologue


def check_vt_restored(c, kv, prefix, when):
    """The VT of the guesttool vtmode lines under prefix in text mode with
    automatic switching."""
    c.eq(f"KDGETMODE {when}", kv.get(prefix + "kdmode"), "text")
    c.eq(f"VT_GETMODE {when}", kv.get(prefix + "vtmode"), "auto")


def near(img, x, y, pred, r=1):
    return any(pred(img.at(x + dx, y + dy)) for dx in range(-r, r + 1) for dy in range(-r, r + 1)
               if 0 <= x + dx < img.width and 0 <= y + dy < img.height)


def banner_font():
    """The 2048 bytes of the banner font, from the helper built beside these
    tests, or None when it is not there."""
    prog = os.environ.get("DPYTUNE_BANNER_FONT")
    if not prog or not os.path.exists(prog):
        return None
    data = bytes(int(t, 16) for t in guest.subprocess.run(
        [prog], capture_output=True, text=True, check=True).stdout.split())
    return data if len(data) == 2048 else None


def offgrid(v):
    """A coordinate at least two pixels away from the grid lines (15 + 32k)."""
    while (v - 15) % 32 in (30, 31, 0, 1, 2):
        v += 1
    return v


def check_pattern(c, img, w, h, depth, rate):
    """The test pattern at the points that tell its parts apart, for a
    TrueColor screen of w x h (all coordinates follow the drawing rules)."""
    white = lambda p: min(p) >= 240
    black = lambda p: max(p) <= 15
    c.eq("screen size", (img.width, img.height), (w, h))
    if (img.width, img.height) != (w, h):
        return
    R, B = w - 15, h - 15
    # Border: the outer 10 pixels stay white.
    for x, y in ((5, h // 3), (w - 5, 2 * h // 3), (w // 3, 4), (2 * w // 3, h - 4)):
        c.true(f"border white at ({x},{y})", white(img.at(x, y)), str(img.at(x, y)))
    # Field: black between the border and the frame (below the frame the
    # last ramp stripe reaches into it, as the stripes overlap).
    for x, y in ((12, h // 3 + 7), (R + 3, 2 * h // 3 + 7), (w // 3 + 7, 12)):
        c.true(f"field black at ({x},{y})", black(img.at(x, y)), str(img.at(x, y)))
    # Frame: right and bottom edges white; left and top edges erased by the
    # exclusive-or grid line drawn over them.
    yf, xf = 15 + 32 * 3 + 9, 15 + 32 * 3 + 9
    c.true("frame right edge white", white(img.at(R, yf)), str(img.at(R, yf)))
    c.true("frame bottom edge white", white(img.at(xf, B)), str(img.at(xf, B)))
    c.true("frame left edge erased by the grid", black(img.at(15, yf)), str(img.at(15, yf)))
    c.true("frame top edge erased by the grid", black(img.at(xf, 15)), str(img.at(xf, 15)))
    for x, y in ((15, 15), (15, 15 + 32 * 3), (15 + 32 * 3, 15)):
        c.true(f"frame where two grid lines cross it, ({x},{y})", white(img.at(x, y)),
               str(img.at(x, y)))
    # Colour field: a grey, a red and a green ramp, each rising downwards.
    band = (B - 14) // 3
    x = 15 + 32 * 2 + 16
    for s, name in enumerate(("grey", "red", "green")):
        y_lo = offgrid(15 + s * band + band // 4)
        y_hi = offgrid(15 + s * band + 3 * band // 4)
        lo, hi = img.at(x, y_lo), img.at(x, y_hi)
        if s == 0:
            ok = max(hi) - min(hi) <= 16 and hi[0] > lo[0]
        else:
            ch = s - 1 if s == 1 else 1
            others = [hi[i] for i in range(3) if i != ch]
            ok = hi[ch] > lo[ch] and max(others) <= 15
        c.true(f"{name} ramp between y {y_lo} and {y_hi}", ok, f"{lo} -> {hi}")
    # Grid: every 32 pixels from 15, drawn with exclusive or, so a grid pixel
    # is the inverse of the ramp beside it (points below the banner).
    for gx, gy in ((15 + 32 * 5, offgrid(15 + band // 2)),
                   (15 + 32 * 20, offgrid(15 + band + 3 * band // 4)),
                   (15 + 32 * 9, offgrid(15 + 2 * band + band // 2))):
        p, q = img.at(gx, gy), img.at(gx + 2, gy)
        c.true(f"grid line at x {gx} inverts the ramp", all(abs(a + b - 255) <= 12
                                                            for a, b in zip(p, q)), f"{p} vs {q}")
    # At a crossing both lines invert the ramp, so it shows the ramp itself;
    # (gx + 3, gy) lies on the horizontal line only, inverted once, and in
    # the same stripe (the stripes run across), so the two are each other's
    # inverse. Beside the lines off both of them there is no pixel of that
    # row: the horizontal line runs from the frame's left edge to its right.
    gx, gy = 15 + 32 * 2, 15 + 32 * 4
    p, q = img.at(gx, gy), img.at(gx + 3, gy)
    c.true(f"grid lines crossing at ({gx},{gy}) cancel out (the inverse of the line beside)",
           all(abs(a + b - 255) <= 12 for a, b in zip(p, q)), f"{p} vs {q}")
    # ... and so match the ramp three lines below, off both lines (at most
    # a few ramp levels apart).
    q = img.at(gx + 3, gy + 3)
    c.true(f"grid lines crossing at ({gx},{gy}) show the ramp beside them",
           all(abs(a - b) <= 12 for a, b in zip(p, q)), f"{p} vs {q}")
    p, q = img.at(40, gy), img.at(40, gy + 1)
    c.true(f"grid line at y {gy} inverts the ramp", all(abs(a + b - 255) <= 12 for a, b in zip(p, q)),
           f"{p} vs {q}")
    # Diagonals and centre lines, white, outside the banner box.
    for x in (w // 4, 3 * w // 4):
        y = x * h // w
        c.true(f"diagonal at x {x}", near(img, x, y, white) and near(img, x, h - y, white))
    for x, y in ((w // 10 + 3, h // 2), (w - w // 10, h // 2), (w // 2, h // 8 + 3),
                 (w // 2, h - h // 8)):
        c.true(f"centre line at ({x},{y})", near(img, x, y, white))
    # Banner box: black, 64 lines high, 32 pixels per character of the text,
    # centred; the glyphs inside it in white.
    text = f" {w}x{h}x{depth} @{rate} Hz "
    tw = 32 * len(text)
    x0, top = w // 2 - tw // 2, h // 2 - 32
    for x, y in ((x0 + 4, top + 4), (x0 + tw - 5, top + 60), (x0 + 16, h // 2), (w // 2, top + 8)):
        c.true(f"banner box black at ({x},{y})", black(img.at(x, y)), str(img.at(x, y)))
    for x, y in ((x0 - 4, top + 4), (x0 + tw + 3, top + 60)):
        c.true(f"outside the banner box at ({x},{y})", not black(img.at(x, y)), str(img.at(x, y)))
    font = banner_font()
    if font is None:
        lit = sum(1 for y in range(h // 2 - 16, h // 2 + 16) for x in range(x0 + 32, x0 + tw - 32)
                  if white(img.at(x, y)))
        c.true("banner glyphs drawn", lit > 40 * (len(text) - 2), f"{lit} white pixels")
        return
    # Every pixel of the glyph row: white where the font has a bit, else black.
    glyphs = "0123456789@Hixz "
    wrong = []
    for i, ch in enumerate(text):
        g = glyphs.find(ch) if ch in glyphs else 15
        for gy in range(32):
            for gx in range(32):
                on = font[g * 128 + gy * 4 + gx // 8] >> (gx % 8) & 1
                x, y = x0 + 32 * i + gx, h // 2 - 16 + gy
                if not (white if on else black)(img.at(x, y)):
                    wrong.append((x, y))
    c.true("banner glyphs as the font has them", not wrong,
           f"{len(wrong)} pixels wrong, first {wrong[:5]}")


MODE_RUN = r"""
one() {  # one TAG [NAME=VALUE...]: a mode test, its picture and its VT around it
    tag=$1; shift
    guesttool vt | sed "s/^/$tag.before./"
    env "$@" modeshow "$cfg" >/tmp/$tag.out 2>/tmp/$tag.err & pid=$!
    vt=$(guesttool waitgfx 60 | sed -n 's/^graphics //p')
    echo "$tag.testvt $vt"
    guesttool waitsleep $pid 60     # drawing done, the hold has begun
    hostshot $tag
    kill -0 $pid && echo "$tag.shot_in_hold yes"
    guesttool vtmode $vt | sed "s/^/$tag.during./"
    wait $pid; echo "$tag.status $?"
    guesttool vtmode $vt | sed "s/^/$tag.after./"
    hostshot $tag.after
    echo "--- $tag stderr"; cat /tmp/$tag.err
}
"""


def sub(kv, prefix):
    return {k[len(prefix):]: v for k, v in kv.items() if k.startswith(prefix)}


def check_mode_run(c, kv, tag, first=True, vts=None):
    """One run of MODE_RUN: a complete test on the first free VT (tty1 is held,
    as a login console would be, so the first test takes tty2), graphics and process-controlled switching while it
    holds the picture, text mode and automatic switching afterwards. vts: the
    VT in front before the test and the one it takes, when not the first or
    second test of the guest."""
    c.eq(f"{tag}: modeshow exit status", kv.get(f"{tag}.status"), "0")
    b = sub(kv, f"{tag}.before.")
    # The console counts the VT in front as in use, and a test leaves its own
    # VT in front: a second test takes the next one.
    front, vt = vts or (("1", "2") if first else ("2", "3"))
    c.eq(f"{tag}: VT before", (b.get("active"), b.get("free")), (front, vt))
    c.eq(f"{tag}: test VT", kv.get(f"{tag}.testvt"), vt)
    c.eq(f"{tag}: screendump during the hold", kv.get(f"{tag}.shot_in_hold"), "yes")
    d = sub(kv, f"{tag}.during.")
    c.eq(f"{tag}: KDGETMODE during the test", d.get("kdmode"), "graphics")
    c.eq(f"{tag}: VT_GETMODE during the test", d.get("vtmode"), "process")
    c.eq(f"{tag}: release signal during the test", d.get("relsig"), "2")
    check_vt_restored(c, kv, f"{tag}.after.", f"after the {tag} test")


def check_text_console(c, shot, what, size=None):
    """A screendump of the console's text screen (the empty test VT): dark
    all over, and of the given size."""
    if shot is None:
        c.true(f"{what}: screendump taken", False)
        return
    img = guest.Image(shot)
    if size:
        c.eq(f"{what}: screen size", (img.width, img.height), size)
    dark = sum(1 for y in range(0, img.height, 4) for x in range(0, img.width, 4)
               if max(img.at(x, y)) <= 40)
    c.true(f"{what}: text console", dark >= 0.98 * len(range(0, img.height, 4)) * len(range(0, img.width, 4)),
           f"{dark} dark samples")


def check_demos(c, img, w, h):
    """The demo boxes after MODESHOW_DEMO=40: the block trail that copy_area
    leaves in the first box, the second box black (its 40 lines have pixel
    values 0-39, near black on a TrueColor screen), the scroll box white."""
    def share(x1, y1, x2, y2, pred):
        n = sum(1 for y in range(y1, y2, 3) for x in range(x1, x2, 3) if pred(img.at(x, y)))
        return n / len(range(y1, y2, 3)) / len(range(x1, x2, 3))
    dark = lambda p: max(p) <= 40
    white = lambda p: min(p) >= 240
    red = lambda p: p[0] >= 100 and p[1] <= 60 and p[2] <= 60
    x0, y0 = w // 16, h // 16
    # The block is a copy of the screen's middle (the red ramp) moved 40
    # times by (3, 1) from the box's corner.
    c.true("block trail of copy_area", share(x0, y0, x0 + x0 + 120, y0 + y0 + 40, red) > 0.5,
           f"{share(x0, y0, x0 + x0 + 120, y0 + y0 + 40, red):.2f} red")
    c.true("rest of the block box black", share(x0 + x0 + 130, y0 + y0 + 50, 7 * w // 16,
                                                7 * h // 16, dark) > 0.98)
    c.true("lines box dark", share(9 * w // 16, y0, 15 * w // 16, 7 * h // 16, dark) > 0.95)
    c.true("scroll box white", share(x0, 9 * h // 16, 7 * w // 16, 15 * h // 16 - 20,
                                     white) > 0.95)


# The configuration with the module asked to report version 0, so that the
# test calls it with the older argument layouts.
OLD_LAYOUT = ("sed 's/^\\( *info2vendorlib =\\).*/\\1 \"version=0\"/' \"$cfg\" >/tmp/old.cfg\n"
              "grep -q 'info2vendorlib = \"version=0\"' /tmp/old.cfg || exit 11\n"
              "cfg=/tmp/old.cfg\n")


def modeshow_case(board, depth, demo=False, old=False):
    def run(c):
        g, prologue = mode_guest(c, board)
        w, h = FB_BOARDS[board]["size"]
        # The default hold of 5 seconds; the picture is taken as soon as the
        # program sleeps. With demo, a second test in a row draws the demos;
        # with old, a second test draws the pattern through the old layouts.
        tags = ("pattern",) + (("demo",) if demo else ()) + (("old",) if old else ())
        r = g.run(prologue + MODE_RUN + "one pattern\n" +
                  ("one demo MODESHOW_DEMO=40\n" if demo else "") +
                  (OLD_LAYOUT + "one old\n" if old else ""), timeout=None)
        kv = keyvals(r.stdout)
        c.eq("guest status", r.status, 0)
        c.eq("frame buffer", kv.get("fb", "").split(" visual")[0], f"{w}x{h} bpp {depth} "
             f"stride {w * depth // 8}")
        for tag in tags:
            check_mode_run(c, kv, tag, first=tag == "pattern")
            if tag not in r.shots:
                c.true(f"{tag}: screendump taken", False)
            elif tag in ("pattern", "old"):
                check_pattern(c, guest.Image(r.shots[tag]), w, h, depth, 60)
            else:
                check_demos(c, guest.Image(r.shots[tag]), w, h)
            # Afterwards the console shows its VT again: the empty text screen
            # of the test VT, the picture gone.
            check_text_console(c, r.shots.get(tag + ".after"), f"{tag}: after the test")
    return run


def case_console_failures(c):
    """The real console layer's ways out: no free VT, a switch away during the
    hold, a mode the frame buffer refuses, no console device."""
    g, prologue = mode_guest(c, "std_vesa")
    r = g.run(prologue +
              # Every VT held: no free one.
              "guesttool holdvts modeshow --hold 1 \"$cfg\" >/tmp/a.out 2>/tmp/a.err\n"
              "echo \"busy_status $?\"\n"
              "guesttool vt | sed 's/^/busy./'\n"
              "guesttool vtmode 1 | sed 's/^/busy./'\n"
              # A switch away during the test: the release signal ends the test
              # and the VT is given back in text mode and automatic switching.
              "modeshow --hold 60 \"$cfg\" >/tmp/b.out 2>/tmp/b.err & pid=$!\n"
              "vt=$(guesttool waitgfx 60 | sed -n 's/^graphics //p')\n"
              "echo \"testvt $vt\"\n"
              "chvt 1 & chvt=$!\n"
              "for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
              "kill $chvt 2>/dev/null; kill -9 $pid 2>/dev/null\n"
              "wait $pid; echo \"switch_status $?\"\n"
              "guesttool vtmode $vt | sed 's/^/switch./'\n"
              "guesttool vt | sed 's/^/switch./'\n"
              # A mode the frame buffer cannot show: the module's start-up
              # fails on the open VT, which is given back all the same.
              "cfg2=$(dpyconf write 0 1 12 9 4096)\n"
              "modeshow --hold 1 \"$cfg2\" >/tmp/d.out 2>/tmp/d.err; echo \"init_status $?\"\n"
              "for n in 1 2 3 4; do guesttool vtmode $n | sed \"s/^/init$n./\"; done\n"
              "echo '--- d.out'; cat /tmp/d.out\n"
              # No console device at all.
              "rm /dev/tty0\n"
              "modeshow --hold 1 \"$cfg\" >/tmp/c.out 2>/tmp/c.err; echo \"nodev_status $?\"\n"
              "for f in a b c; do echo \"--- $f.err\"; cat /tmp/$f.err; done\n",
              timeout=None)
    kv = keyvals(r.stdout)
    c.eq("guest status", r.status, 0)
    errs = r.stdout.split("--- a.err\n", 1)[-1]
    a_err, rest = (errs.split("--- b.err\n", 1) + [""])[:2]
    b_err, c_err = (rest.split("--- c.err\n", 1) + [""])[:2]
    # No free VT: the open query gives -1; the test is not run (exit 1).
    c.eq("no free VT: exit status", kv.get("busy_status"), "1")
    c.true("no free VT: message", "Cannot find a free VT: " in a_err, a_err)
    c.eq("no free VT: active VT unchanged", kv.get("busy.active"), "1")
    check_vt_restored(c, kv, "busy.", "of tty1 after the refused test")
    # Switch away: SIGINT from the console, "interrupt, exiting...", status -1.
    c.eq("switch away: test VT", kv.get("testvt"), "2")
    c.eq("switch away: exit status", kv.get("switch_status"), "255")
    c.true("switch away: message", "interrupt, exiting...\n" in b_err, b_err)
    check_vt_restored(c, kv, "switch.", "after the switch away")
    # The module refuses the mode: the report on standard output, exit 1, and
    # no VT left in graphics mode or process-controlled switching.
    d_out = r.stdout.split("--- d.out\n", 1)[-1].split("--- a.err\n", 1)[0]
    c.eq("mode refused: exit status", kv.get("init_status"), "1")
    c.true("mode refused: report", "Error detected at display initialization time.\n" in d_out
           and "cannot show 1280x800x32" in d_out, d_out)
    for n in range(1, 5):
        check_vt_restored(c, kv, f"init{n}.", f"of tty{n} after the refused mode")
    # No /dev/tty0: the open fails and says why.
    c.eq("no console device: exit status", kv.get("nodev_status"), "1")
    c.true("no console device: message",
           "Cannot open /dev/tty0: No such file or directory" in c_err, c_err)


def case_modeshow_signals(c):
    """Signals on the real console: the test ends by the signal, says so in one
    line, and leaves the VT in text mode with automatic switching. The bochs
    frame buffer takes a smaller resolution than its own from the frame-buffer
    module; the module's restore entry puts the old one back on the way out.
    The frame-buffer console is unbound first: back in text mode it would put
    its own resolution back itself."""
    g, prologue = mode_guest(c, "std_bochs")
    r = g.run(prologue +
              "for v in /sys/class/vtconsole/vtcon*; do\n"
              "  grep -q 'frame buffer' $v/name && echo 0 >$v/bind && echo \"unbound $(cat $v/bind)\"\n"
              "done\n" +
              "sed -e 's/^\\( *virtual_size =\\) *[0-9x]*/\\1 1024x768/' "
              "-e 's/^\\( *display_size =\\) *[0-9x]*/\\1 1024x768/' \"$cfg\" >/tmp/small.cfg\n"
              "grep -q 'display_size = 1024x768' /tmp/small.cfg || exit 11\n"
              "guesttool fbinfo | sed 's/^/before./'\n"
              "for s in TERM HUP; do\n"
              "  modeshow --hold 60 /tmp/small.cfg >/tmp/$s.out 2>/tmp/$s.err & pid=$!\n"
              "  vt=$(guesttool waitgfx 60 | sed -n 's/^graphics //p')\n"
              "  guesttool waitsleep $pid 60\n"
              "  guesttool fbinfo | sed \"s/^/$s.during./\"\n"
              "  kill -$s $pid; wait $pid; echo \"$s.status $?\"\n"
              "  guesttool vtmode $vt | sed \"s/^/$s./\"\n"
              "  guesttool fbinfo | sed \"s/^/$s.after./\"\n"
              "  echo \"$s.err $(cat /tmp/$s.err)\"\n"
              "done\n", timeout=None)
    kv = keyvals(r.stdout)
    c.eq("guest status", r.status, 0)
    c.eq("frame-buffer console unbound", kv.get("unbound"), "0")
    before = kv.get("before.fb", "")
    c.true("frame buffer before", before.startswith("1280x800 bpp 32"), before)
    for sig, num in (("TERM", 15), ("HUP", 1)):
        c.true(f"SIG{sig}: the module's smaller mode during the test",
               kv.get(f"{sig}.during.fb", "").startswith("1024x768 bpp 32"), kv.get(f"{sig}.during.fb"))
        c.eq(f"SIG{sig}: ended by the signal", kv.get(f"{sig}.status"), str(128 + num))
        c.eq(f"SIG{sig}: message", kv.get(f"{sig}.err"),
             f"modeshow: ended by signal SIG{sig}; console restored")
        check_vt_restored(c, kv, sig + ".", f"after SIG{sig}")
        c.eq(f"SIG{sig}: frame buffer mode put back", kv.get(f"{sig}.after.fb"), before)


def case_modeshow_confirm(c):
    """The question on the real console: Y or Return typed on the guest's own
    keyboard during the hold ends the test at once, confirmed (status 0);
    another key, or none, leaves it unconfirmed when the time is up (status
    3). Each time the VT is back in text mode with automatic switching."""
    g, prologue = mode_guest(c, "std_bochs")
    r = g.run(prologue +
              "for k in y ret n none; do\n"
              "  modeshow --confirm --hold 8 \"$cfg\" >/tmp/$k.out 2>/tmp/$k.err & pid=$!\n"
              "  vt=$(guesttool waitgfx 60 | sed -n 's/^graphics //p')\n"
              "  guesttool waitsleep $pid 60 >/dev/null\n"
              "  asked=$(date +%s)\n"
              "  [ $k = none ] || hostkey $k\n"
              "  wait $pid; echo \"$k.status $?\"\n"
              "  echo \"$k.seconds $(( $(date +%s) - asked ))\"\n"
              "  guesttool vtmode $vt | sed \"s/^/$k./\"\n"
              "  echo \"$k.err $(cat /tmp/$k.err)\"\n"
              "done\n", timeout=None)
    kv = keyvals(r.stdout)
    c.eq("guest status", r.status, 0)
    for key, status in (("y", "0"), ("ret", "0"), ("n", "3"), ("none", "3")):
        c.eq(f"{key}: status", kv.get(f"{key}.status"), status)
        c.eq(f"{key}: nothing on standard error", kv.get(f"{key}.err"), "")
        seconds = int(kv.get(f"{key}.seconds", "-1"))
        if status == "0":
            c.true(f"{key}: the answer ends the hold at once", 0 <= seconds <= 4, str(seconds))
        else:
            c.true(f"{key}: no answer, the hold runs its time", seconds >= 5, str(seconds))
        check_vt_restored(c, kv, key + ".", f"after {key}")


# ---------------------------------------------------------------- mode setting

TWO_HEADS, HEAD2_ON = guest.TWO_HEADS, guest.HEAD2_ON

# The boards whose kernel driver sets modes (DRM/KMS), tested with the sample X
# home's own entries for today's boards. Facts under QEMU 7.2 and Debian's
# kernel: on std, bochs-display and virtio the console comes up at 1280x800
# (QEMU's default xres/yres) on the connector Virtual-1, which lists 1280x800
# at 75 Hz (preferred) and the usual sizes at 60 Hz, 1024x768 and 800x600
# among them but not 1152x864; bochs scans out XRGB8888 and BGRX8888,
# virtio-gpu XRGB8888, and neither has a gamma table; virtio-gpu shows a dumb
# buffer only when told (DirtyFB), bochs scans out its video memory directly.
# The cirrus driver's console is 1024x768 on VGA-1 (no EDID: the kernel's
# standard modes); it scans out RGB565, RGB888 and XRGB8888 from a shadow
# that it copies when told.
# tests: (tag, size, depth) of the complete tests, the first also ended by
# SIGTERM during its hold; refusals: (tag, configuration, sed script to
# change it or None, the reason) of the tests the module must refuse.
KMS_BOARDS = {
    "std": dict(vga="std", devices=[], modules=["bochs"], driver="bochs-drm", console=(1280, 800),
                tests=[("k1024", (1024, 768), 32), ("k800", (800, 600), 32)],
                refusals=[
                    ("unlisted", "unlisted", None, "Virtual-1 does not offer 1152x864 at 60 Hz; nearest sizes: "
                                                   "1280x800 (75 Hz), 1280x768 (60 Hz), 1024x768 (60 Hz)"),
                    ("rate75", "rate75", None, "Virtual-1 offers 1024x768 at 60 Hz, not at 75 Hz"),
                    ("depth16", "depth16", None, "bochs-drm cannot scan out 16 bits (RGB565) on Virtual-1; "
                                                 "it offers XRGB8888, BGRX8888"),
                    ("depth8", "depth8", None, "bochs-drm cannot scan out 8 bits (C8) on Virtual-1; it offers "
                                               "XRGB8888, BGRX8888"),
                    ("noconn", "k800", "s/connector=Virtual-1/connector=HDMI-A-1/",
                     "no connector HDMI-A-1 on /dev/dri/card0 (it has Virtual-1)")]),
    "bochs_display": dict(vga="none", devices=["bochs-display"], modules=["bochs"], driver="bochs-drm",
                          console=(1280, 800), tests=[("k1024", (1024, 768), 32), ("k800", (800, 600), 32)]),
    # The board -vga virtio makes, with a second output that is not
    # connected: Virtual-2.
    "virtio": dict(vga="none", devices=["virtio-vga,max_outputs=2"], modules=["virtio_pci", "virtio-gpu"],
                   driver="virtio_gpu", console=(1280, 800),
                   tests=[("k1024", (1024, 768), 32), ("k800", (800, 600), 32)],
                   refusals=[("off", "k800", "s/connector=Virtual-1/connector=Virtual-2/",
                              "Virtual-2 on /dev/dri/card0 is not connected")]),
    "cirrus": dict(vga="cirrus", devices=[], modules=["cirrus"], driver="cirrus", console=(1024, 768),
                   tests=[("k800x16", (800, 600), 16), ("k1280x16", (1280, 1024), 16)]),
    # Two outputs: Virtual-2 connected by the kernel's video= argument.
    "virtio2": dict(vga="none", devices=[TWO_HEADS], append=HEAD2_ON, modules=["virtio_pci", "virtio-gpu"],
                    driver="virtio_gpu", console=(1280, 800), tests=[]),
}
VIRTUAL = ("Pellucid Systems", "PS-V1")  # the virtual display, connector=Virtual-1
ANY_KMS = ("Aurora Graphics", "AG-KMS")  # any board, 8, 16 and 32 bits

# (name, board, width, height, depth, refresh) of the configurations the
# cases write with dpyconf in the guest.
KMS_CONFIGS = [
    ("k1024", VIRTUAL, 1024, 768, 32, "60"),
    ("k800", VIRTUAL, 800, 600, 32, "60"),
    ("unlisted", VIRTUAL, 1152, 864, 32, "60"),
    ("rate75", VIRTUAL, 1024, 768, 32, "75"),
    ("depth16", ANY_KMS, 1024, 768, 16, "60"),
    ("depth8", ANY_KMS, 1024, 768, 8, "60"),
    ("k800x16", ANY_KMS, 800, 600, 16, "60"),
    ("k1280x16", ANY_KMS, 1280, 1024, 16, "60"),
]


def sample_indexes(dpyconf):
    """Where the configurations of KMS_CONFIGS are in the sample X home:
    {name: (vendor index, mode index)}, as dpyconf numbers them."""
    def doc(args):
        out = guest.subprocess.run([dpyconf, "--json"] + args, capture_output=True, text=True,
                                   env=dict(os.environ, QUORHOME=XHOME)).stdout
        return json.loads(out[out.index("{"):])
    entries = doc(["vendors"])["entries"]
    found = {}
    for name, (vendor, model), w, h, depth, rate in KMS_CONFIGS:
        v = next((i for i, e in enumerate(entries) if (e["vendor"], e["model"]) == (vendor, model)), None)
        if v is None:
            raise guest.GuestError(f"the sample X home has no {vendor} {model}")
        modes = doc(["modes", str(v)])["modes"]
        m = next((i for i, e in enumerate(modes) if (e["width"], e["height"], e["fb_depth"],
                                                      e["refresh_rate"]) == (w, h, depth, rate)), None)
        if m is None:
            raise guest.GuestError(f"the sample X home's {vendor} lists no {w}x{h}x{depth} at {rate} Hz")
        found[name] = (v, m)
    return found


def kms_guest(c, board, timeout=200):
    b = KMS_BOARDS[board]
    g = modeshow_guest(c, "libdpykms.so", "mode-setting module", b["vga"], devices=b["devices"],
                       append=b.get("append", ""), modules=b["modules"], timeout=timeout)
    g.add_program(need(MODCALL, "modcall"))
    dpyconf = os.path.join(BIN, "dpyconf")
    prologue = (f"export QUORHOME={GUEST_XHOME_DIR} LD_LIBRARY_PATH={GUEST_MODULES}\n"
                # The path is the last line: the sample's missing include is
                # reported before it.
                + "".join(f"{name}=$(dpyconf write {v} {m} 12 9 4096 | tail -n 1)\n"
                          f'[ -f "${name}" ] || exit 10\n'
                          for name, (v, m) in sample_indexes(dpyconf).items())
                + "guesttool crtc | sed 's/^/initial./'\n")
    return g, prologue


KMS_RUN = MODE_RUN + r"""
refused() {  # refused TAG CONFIG: a test the module must refuse, changing nothing
    tag=$1
    vt=$(guesttool vt | sed -n 's/^free //p'); echo "$tag.testvt $vt"
    modeshow --hold 1 "$2" >/tmp/$tag.out 2>/tmp/$tag.err; echo "$tag.status $?"
    guesttool vtmode $vt | sed "s/^/$tag.after./"
    guesttool crtc | sed "s/^/$tag.after./"
    hostshot $tag.after
    echo "--- $tag out"; cat /tmp/$tag.out; echo "--- $tag end"
}
killed() {  # killed TAG CONFIG SIGNAL [MODE]: a test ended by a signal during the
            # hold, or (signal 0) by itself while it shows MODE
    tag=$1
    modeshow --hold 60 "$2" >/tmp/$tag.out 2>/tmp/$tag.err & pid=$!
    vt=$(guesttool waitgfx 60 | sed -n 's/^graphics //p'); echo "$tag.testvt $vt"
    if [ -n "$4" ]; then
        for i in $(seq 300); do guesttool crtc | grep -q "mode $4\$" && break; sleep 0.1; done
    else
        guesttool waitsleep $pid 60
    fi
    hostshot $tag
    guesttool crtc | sed "s/^/$tag.during./"
    kill -$3 $pid; wait $pid; echo "$tag.status $?"
    guesttool vtmode $vt | sed "s/^/$tag.after./"
    guesttool crtc | sed "s/^/$tag.after./"
    hostshot $tag.after
}
"""


def block(text, tag):
    """What a shell function printed between "--- TAG out" and "--- TAG end"."""
    return text.split(f"--- {tag} out\n", 1)[-1].split(f"--- {tag} end\n", 1)[0]


def check_kms_test(c, r, kv, tag, size, depth, console, vts):
    """A complete test in the given mode: its picture during the hold, and
    afterwards the console back in its mode with the CRTC as it was."""
    w, h = size
    check_mode_run(c, kv, tag, vts=vts)
    if tag in r.shots:
        check_pattern(c, guest.Image(r.shots[tag]), w, h, depth, 60)
    else:
        c.true(f"{tag}: screendump during the hold", False)
    check_text_console(c, r.shots.get(tag + ".after"), f"{tag}: after the test", console)
    check_crtc_back(c, kv, tag, console)


def check_crtc_back(c, kv, tag, console):
    """Every CRTC shows what it showed before the first test: the console's
    frame buffer in its mode."""
    initial = sub(kv, "initial.")
    c.true("the console's CRTC is known", initial.get("crtc0", "").endswith(
        f"mode {console[0]}x{console[1]}"), str(initial))
    after = sub(kv, f"{tag}.after.")
    for key, before in initial.items():
        c.eq(f"{tag}: {key} after the test", after.get(key), before)


def check_refused(c, r, kv, tag, reason, console):
    out = block(r.stdout, tag)
    c.eq(f"{tag}: exit status", kv.get(f"{tag}.status"), "1")
    c.true(f"{tag}: the report", out.startswith("Error detected at display initialization time.\n")
           and f"    Vendor String: dpykms: {reason}\n" in out, out)
    check_vt_restored(c, kv, f"{tag}.after.", f"after the {tag} test")
    check_crtc_back(c, kv, tag, console)
    check_text_console(c, r.shots.get(tag + ".after"), f"{tag}: after the refusal", console)


def check_killed(c, r, kv, tag, status, size, console):
    c.eq(f"{tag}: exit status", kv.get(f"{tag}.status"), status)
    during = sub(kv, f"{tag}.during.").get("crtc0", "")
    c.true(f"{tag}: the mode set during the hold", during.endswith(f"mode {size[0]}x{size[1]}"), during)
    if tag in r.shots:
        img = guest.Image(r.shots[tag])
        c.eq(f"{tag}: screendump during the hold", (img.width, img.height), size)
    check_vt_restored(c, kv, f"{tag}.after.", f"after the {tag} test")
    check_crtc_back(c, kv, tag, console)
    check_text_console(c, r.shots.get(tag + ".after"), f"{tag}: after the test", console)


def kms_case(board, full=False):
    """The board's two modes really set, drawn and given back, a signal during
    the hold, and the board's refusals; with full, also another DRM master, the
    watchdog over a wedged call, and the module's own restore entry."""
    def run(c):
        b = KMS_BOARDS[board]
        console, tests = b["console"], b["tests"]
        g, prologue = kms_guest(c, board)
        script = prologue + KMS_RUN + "".join(
            f'cfg=${tag}; one {tag}; guesttool crtc | sed "s/^/{tag}.after./"\n' for tag, _, _ in tests)
        script += f'killed term "${tests[0][0]}" TERM\n'
        for tag, cfg, change, _ in b.get("refusals", []):
            if change:
                script += (f"sed '{change}' \"${cfg}\" >/tmp/{tag}.cfg\n"
                           f"cmp -s \"${cfg}\" /tmp/{tag}.cfg && exit 12\n"
                           f"refused {tag} /tmp/{tag}.cfg\n")
            else:
                script += f'refused {tag} "${cfg}"\n'
        if full:
            script += (
                # A running X server: another program holds the device as master.
                'guesttool drmmaster >/tmp/m.out & master=$!\n'
                'for i in $(seq 100); do grep -q held /tmp/m.out && break; sleep 0.1; done\n'
                'refused master "$k1024"\n'
                'kill $master; wait $master\n'
                # A board that never returns from a drawing call: the watchdog.
                "sed 's/connector=Virtual-1/&,stall=line/' \"$k800\" >/tmp/stall.cfg\n"
                'grep -q stall=line /tmp/stall.cfg || exit 11\n'
                'killed wedged /tmp/stall.cfg 0 800x600\n'
                'echo "--- wedged out"; cat /tmp/wedged.err; echo "--- wedged end"\n'
                # The restore entry alone, from a signal handler, the program
                # living on and keeping the device open.
                # In the second round another descriptor stays open, as a
                # login manager keeps one: closing the module's then does not
                # make the kernel restore the console, end_screen must.
                "cat >/tmp/stage.sh <<'EOF'\n"
                'hostshot modcall.$1; guesttool crtc | sed "s/^/$1./"\n'
                'if [ "$1" = set2 ]; then\n'
                '    guesttool drmopen >/tmp/open.out & echo $! >/tmp/open.pid\n'
                '    for i in $(seq 100); do grep -q held /tmp/open.out && break; sleep 0.1; done\n'
                'fi\n'
                'EOF\n'
                f'modcall {GUEST_MODULES}/libdpykms.so 800 600 32 connector=Virtual-1 "sh /tmp/stage.sh" '
                '>/tmp/mc.out; echo "modcall.status $?"\n'
                'kill $(cat /tmp/open.pid)\n'
                "sed 's/^/modcall./' /tmp/mc.out\n")
        r = g.run(script, timeout=None)
        kv = keyvals(r.stdout)
        c.eq("guest status", r.status, 0)
        # Each test takes the first free VT and leaves it in front: tty2, tty3,
        # then tty2 again.
        for (tag, size, depth), vts in zip(tests, (("1", "2"), ("2", "3"))):
            check_kms_test(c, r, kv, tag, size, depth, console, vts)
        c.eq("term: test VT", kv.get("term.testvt"), "2")
        check_killed(c, r, kv, "term", "143", tests[0][1], console)
        for tag, _, _, reason in b.get("refusals", []):
            check_refused(c, r, kv, tag, reason, console)
        if not full:
            return
        driver = b["driver"]
        check_refused(c, r, kv, "master", "/dev/dri/card0 is held by another DRM master (a running X server?)",
                      console)
        # The watchdog's signal ends the program; the stalled call had set the
        # mode and drawn nothing yet.
        wedged = block(r.stdout, "wedged")
        check_killed(c, r, kv, "wedged", "255", (800, 600), console)
        c.true("wedged: the watchdog's message",
               "did not return within 10 seconds; console restored\n" in wedged, wedged)
        # DM_RestoreScreen alone puts the console's CRTC back while the
        # program still holds the device (the console's own restore on text
        # mode and on the last close cannot have done it); end_screen and
        # another restore then change nothing; end_screen alone restores too.
        mc = sub(kv, "modcall.")
        c.eq("modcall: status", mc.get("status"), "0")
        c.eq("modcall: init", (mc.get("init"), mc.get("vendor")),
             ("1", f"dpykms /dev/dri/card0 {driver} Virtual-1 800x600@60"))
        c.eq("modcall: the second init", mc.get("init2"), "1")
        for stage in ("set", "set2"):
            c.true(f"modcall: the mode {stage}", mc.get(f"{stage}.crtc0", "").endswith("mode 800x600"), str(mc))
            if f"modcall.{stage}" in r.shots:
                img = guest.Image(r.shots[f"modcall.{stage}"])
                c.eq(f"modcall: screendump after the mode {stage}", (img.width, img.height), (800, 600))
                c.true(f"modcall: filled with red ({stage})",
                       img.at(400, 300)[0] >= 240 and max(img.at(400, 300)[1:]) <= 15, str(img.at(400, 300)))
        # "ended2": end_screen alone puts it back as well.
        for stage in ("restored", "ended", "ended2"):
            c.eq(f"modcall: the CRTC {stage}", mc.get(f"{stage}.crtc0"), sub(kv, "initial.").get("crtc0"))
            shot = r.shots.get(f"modcall.{stage}")
            c.true(f"modcall: screendump {stage}", shot is not None)
            if shot:
                img = guest.Image(shot)
                c.eq(f"modcall: screen size {stage}", (img.width, img.height), console)
    return run


# ---------------------------------------------------------------- several outputs

# A layout file from two one-block files: the first block as it is, the
# second renumbered, on Virtual-2, with the extra settings.
TWO_RUN = r"""
two() {  # two OUT FIRST SECOND EXTRA
    { cat "$2"; sed -e 's/^DEFINE SCREEN 0/DEFINE SCREEN 1/' -e "s/connector=Virtual-1/connector=Virtual-2$4/" \
          -e '/^KEYBOARD/d' -e '/^FONTPATH/d' "$3"; } >"$1"
    [ "$(grep -c '^DEFINE SCREEN' "$1")" = 2 ] || exit 13
}
shots() {  # shots TAG: both heads
    hostshot $1.h0 0; hostshot $1.h1 1
}
"""


def name_label(img, name):
    """The white pixels of the output's name above the banner (the box the
    mode test draws there, black elsewhere): None when the box is not
    black around them."""
    chars = len(name) + 3
    tw = 32 * (chars // 2)
    x0, top = img.width // 2 - tw // 2, img.height // 2 - 76
    box = [(x, y) for y in range(top + 1, top + 39) for x in range(x0 + 1, x0 + tw - 1)]
    lit = {(x, y) for x, y in box if min(img.at(x, y)) >= 240}
    other = [p for p in box if p not in lit and max(img.at(*p)) > 15]
    return None if other else lit


def case_kms_two_outputs(c):
    """Two outputs lit together by the mode-setting module, each in its own
    mode on its own CRTC with the whole pattern and its name, the question
    on both and one answer; put back after the answer and after SIGTERM; an
    output switched off left alone; a mode one output does not list refused
    with nothing changed."""
    g, prologue = kms_guest(c, "virtio2")
    console = KMS_BOARDS["virtio2"]["console"]
    script = prologue + KMS_RUN + TWO_RUN + r"""
two /tmp/two.cfg "$k1024" "$k800" ",place=right-of:Virtual-1"
guesttool vt | sed "s/^/two.before./"
modeshow --confirm --hold 30 /tmp/two.cfg >/tmp/two.out 2>/tmp/two.err & pid=$!
vt=$(guesttool waitgfx 60 | sed -n 's/^graphics //p'); echo "two.testvt $vt"
guesttool waitsleep $pid 60 >/dev/null
shots two
guesttool crtc | sed "s/^/two.during./"
hostkey y
wait $pid; echo "two.status $?"
guesttool vtmode $vt | sed "s/^/two.after./"
guesttool crtc | sed "s/^/two.after./"
shots two.after
echo "--- two out"; cat /tmp/two.out /tmp/two.err; echo "--- two end"

modeshow --hold 60 /tmp/two.cfg >/tmp/term.out 2>/tmp/term.err & pid=$!
vt=$(guesttool waitgfx 60 | sed -n 's/^graphics //p')
guesttool waitsleep $pid 60 >/dev/null
shots term
guesttool crtc | sed "s/^/term.during./"
kill -TERM $pid; wait $pid; echo "term.status $?"
guesttool vtmode $vt | sed "s/^/term.after./"
guesttool crtc | sed "s/^/term.after./"
shots term.after

two /tmp/off.cfg "$k1024" "$k800" ",state=off"
modeshow --hold 60 /tmp/off.cfg >/tmp/off.out 2>/tmp/off.err & pid=$!
guesttool waitgfx 60 >/dev/null
guesttool waitsleep $pid 60 >/dev/null
guesttool crtc | sed "s/^/off.during./"
kill -TERM $pid; wait $pid; echo "off.status $?"
guesttool crtc | sed "s/^/off.after./"

two /tmp/unlisted.cfg "$k1024" "$unlisted" ""
refused unlisted /tmp/unlisted.cfg

# A board that never returns from a drawing call: the watchdog ends the
# test with both outputs lit.
sed 's/connector=Virtual-1/&,stall=line/' /tmp/two.cfg >/tmp/stall.cfg
grep -q 'Virtual-1,stall=line' /tmp/stall.cfg || exit 11
killed wedged /tmp/stall.cfg 0 800x600  # the last one set
"""
    r = g.run(script, timeout=None)
    kv = keyvals(r.stdout)
    c.eq("guest status", r.status, 0)
    initial = sub(kv, "initial.")
    c.eq("two CRTCs", sorted(initial), ["crtc0", "crtc1"])
    # Y answers the one question: status 0, at once.
    c.eq("two: status", kv.get("two.status"), "0")
    c.eq("two: test VT", kv.get("two.testvt"), sub(kv, "two.before.").get("free"))
    during = sub(kv, "two.during.")
    c.true("two: Virtual-1 in 1024x768", during.get("crtc0", "").endswith("mode 1024x768"), str(during))
    c.true("two: Virtual-2 in 800x600", during.get("crtc1", "").endswith("mode 800x600"), str(during))
    c.true("two: a frame buffer of its own each", during.get("crtc0", "").split(" fb ")[-1:] !=
           during.get("crtc1", "").split(" fb ")[-1:] and len(set(
               v.split()[2] for v in during.values())) == 2, str(during))
    out = block(r.stdout, "two")
    c.true("two: nothing reported", out == "", out)
    labels = {}
    for head, (size, name) in enumerate((((1024, 768), "Virtual-1"), ((800, 600), "Virtual-2"))):
        # The whole pattern (the hold without the question, which covers
        # some of the points the pattern is checked at), and the name.
        shot = r.shots.get(f"term.h{head}")
        if shot is None:
            c.true(f"term: screendump of head {head}", False)
        else:
            img = guest.Image(shot)
            check_pattern(c, img, size[0], size[1], 32, 60)
            lit = name_label(img, name)
            c.true(f"head {head}: the name box", lit is not None and len(lit) > 100, f"{lit and len(lit)}")
            labels[head] = lit or set()
        # The question below the banner, on every head.
        shot = r.shots.get(f"two.h{head}")
        if shot is None:
            c.true(f"two: screendump of head {head}", False)
            continue
        img = guest.Image(shot)
        c.eq(f"two: head {head}: size", (img.width, img.height), size)
        top = size[1] // 2 + 40
        q = sum(1 for y in range(top + 4, top + 36) for x in range(0, size[0]) if min(img.at(x, y)) >= 240)
        c.true(f"two: head {head}: the question", q > 300, f"{q} white pixels")
    if len(labels) == 2:
        # Same length, so the same place: they differ in the last digit only.
        shift = {(x - 512 + 400, y - 384 + 300) for x, y in labels[0]}
        c.true("each head has its own name", shift != labels[1] and len(shift ^ labels[1]) < 200,
               f"{len(shift ^ labels[1])} pixels differ")
    check_vt_restored(c, kv, "two.after.", "after the two-output test")
    for tag in ("two", "term"):
        after = sub(kv, f"{tag}.after.")
        for key, before in initial.items():
            c.eq(f"{tag}: {key} after the test", after.get(key), before)
        for head in (0, 1):
            shot = r.shots.get(f"{tag}.after.h{head}")
            c.true(f"{tag}: screendump of head {head} afterwards", shot is not None)
            if shot and head == 0:
                check_text_console(c, shot, f"{tag}: head 0 after the test", console)
    c.eq("term: ended by the signal", kv.get("term.status"), "143")
    check_vt_restored(c, kv, "term.after.", "after SIGTERM")
    # Switched off: Virtual-2 keeps what it showed; Virtual-1 is lit.
    off = sub(kv, "off.during.")
    c.true("off: Virtual-1 lit", off.get("crtc0", "").endswith("mode 1024x768"), str(off))
    c.eq("off: Virtual-2 left as it was", off.get("crtc1"), initial.get("crtc1"))
    c.eq("off: put back", sub(kv, "off.after."), initial)
    # The watchdog's way out: the module set both modes, then wedged.
    wedged = sub(kv, "wedged.during.")
    c.true("wedged: both outputs lit", wedged.get("crtc0", "").endswith("mode 1024x768") and
           wedged.get("crtc1", "").endswith("mode 800x600"), str(wedged))
    c.eq("wedged: ended by the watchdog", kv.get("wedged.status"), "255")
    after = sub(kv, "wedged.after.")
    c.eq("wedged: put back", {k: after.get(k) for k in initial}, initial)
    check_vt_restored(c, kv, "wedged.after.", "after the watchdog")
    check_refused(c, r, kv, "unlisted", "Virtual-2 does not offer 1152x864 at 60 Hz; nearest sizes: "
                  "1280x768 (60 Hz), 1024x768 (60 Hz), 1280x960 (60 Hz)", console)


# ---------------------------------------------------------------- Xorg in the guest

# The root window's colour in the Xorg cases: a head that shows it shows
# the X screen.
ROOT_COLOUR = (0x20, 0x60, 0xA0)


def xorg_guest(c, timeout=150):
    g = guest.Guest(vga="none", devices=[TWO_HEADS], append=HEAD2_ON, modules=["virtio_pci", "virtio-gpu"],
                    workdir=workdir(c.name), timeout=timeout)
    g.add_xorg()
    return g


XORG_RUN = r"""
layout() {  # layout TAG: Xorg on the snippets in place, what xrandr says, both heads
    xstart || { echo "$1.xstart failed"; return; }
    xsetroot -display :0 -solid '#%02x%02x%02x'
    xrandr -display :0 | sed "s/^/$1.xrandr /"
    hostshot $1.h0 0; hostshot $1.h1 1
    xstop
}
""" % ROOT_COLOUR


def check_layout(c, r, tag, want_screen, want):
    """xrandr's layout and the heads: want maps output -> (geometry, primary),
    None for an output that must be out of the X screen."""
    text = "\n".join(l[len(tag) + 8:] for l in r.stdout.splitlines() if l.startswith(f"{tag}.xrandr "))
    c.true(f"{tag}: Xorg started", f"{tag}.xstart failed" not in r.stdout and text, r.stderr[-2000:])
    screen, outputs = guest.xrandr_layout(text)
    c.eq(f"{tag}: screen size", screen, want_screen)
    for head, name in enumerate(("Virtual-1", "Virtual-2")):
        got = outputs.get(name)
        shot = r.shots.get(f"{tag}.h{head}")
        img = guest.Image(shot) if shot else None
        colour = img and img.at(img.width // 2, img.height // 2)
        if want[name] is None:
            c.true(f"{tag}: {name} not in the X screen", got is None or got[0] is None, str(got))
            c.true(f"{tag}: head {head} does not show the X screen", img is None or colour != ROOT_COLOUR,
                   str(colour))
            continue
        c.eq(f"{tag}: {name}", got, want[name])
        geometry = want[name][0]
        size = tuple(int(v) for v in geometry.split("+")[0].split("x"))
        c.true(f"{tag}: screendump of head {head}", img is not None)
        if img:
            c.eq(f"{tag}: head {head} in its mode", (img.width, img.height), size)
            c.eq(f"{tag}: head {head} shows the X screen", colour, ROOT_COLOUR)


# Hand-written Device and Monitor sections as the measured facts have them.
SNIPPETS = {
    # Virtual-2 right of Virtual-1.
    "right": ("one", 'Option "PreferredMode" "1024x768"', "two",
              'Option "PreferredMode" "800x600"\n\tOption "RightOf" "one"'),
    # Virtual-2 the primary, Virtual-1 taken out.
    "ignore": ("one", 'Option "Ignore" "true"', "two",
               'Option "PreferredMode" "1024x768"\n\tOption "Primary" "true"'),
}


def snippet_text(first_id, first, second_id, second):
    return (f'Section "Monitor"\n\tIdentifier "{first_id}"\n\t{first}\nEndSection\n'
            f'Section "Monitor"\n\tIdentifier "{second_id}"\n\t{second}\nEndSection\n'
            'Section "Device"\n\tIdentifier "card"\n\tDriver "modesetting"\n'
            f'\tOption "Monitor-Virtual-1" "{first_id}"\n\tOption "Monitor-Virtual-2" "{second_id}"\nEndSection\n')


def case_xorg_two_outputs(c):
    """The guests' Xorg obeys a two-Monitor snippet from its start: the
    positions and modes xrandr reports, the primary, an output taken out,
    and each head's picture."""
    g = xorg_guest(c)
    for tag, parts in SNIPPETS.items():
        g.add_data(f"/opt/snippets/{tag}.conf", snippet_text(*parts))
    r = g.run(XORG_RUN + "".join(f"cp /opt/snippets/{tag}.conf /etc/X11/xorg.conf.d/50-test.conf; layout {tag}\n"
                                 for tag in SNIPPETS), timeout=None)
    c.eq("guest status", r.status, 0)
    check_layout(c, r, "right", (1824, 768), {"Virtual-1": ("1024x768+0+0", True),
                                             "Virtual-2": ("800x600+1024+0", False)})
    check_layout(c, r, "ignore", (1024, 768), {"Virtual-1": None, "Virtual-2": ("1024x768+0+0", True)})


def quorconfig(blocks):
    """A configuration file in the X server configuration layout, written by
    hand: one screen block per (width, height, refresh, info2vendorlib)."""
    out = "KEYBOARD = us\nFONTPATH = lib/fonts/misc\n"
    for n, (w, h, rate, info) in enumerate(blocks):
        out += (f"DEFINE SCREEN {n}\n"
                "        chipset = KMS\n         memory = 4096\n          class = VGA256\n"
                "          model = PS-V1\n     vendor_lib = libdpykms.so\n"
                f"   virtual_size = {w}x{h}\n   display_size = {w}x{h}\n         visual = TrueColor\n"
                "       fb_depth = 32\n         device = /dev/dri/card0\n"
                f"        monitor = MULTISYNC_{rate}\n   monitor_size = 13x8\n   refresh_rate = {rate}\n"
                "  monitor_specs = NONE\n  info2classlib = kms\n"
                f" info2vendorlib = \"{info}\"\n         vendor = \"Pellucid Systems\"\n"
                "     configfile = modes/pellucid.modes\nEND\n")
    return out


# (tag, blocks, xrandr's screen size, what each output shows)
BRIDGE_LAYOUTS = [
    ("leftof", [(1024, 768, 60, "connector=Virtual-2"),
                (800, 600, 60, "connector=Virtual-1,place=left-of:Virtual-2")],
     (1824, 768), {"Virtual-1": ("800x600+0+0", False), "Virtual-2": ("1024x768+800+0", True)}),
    ("below", [(1024, 768, 60, "connector=Virtual-1"),
               (800, 600, 60, "connector=Virtual-2,place=below:Virtual-1")],
     (1024, 1368), {"Virtual-1": ("1024x768+0+0", True), "Virtual-2": ("800x600+0+768", False)}),
    ("off", [(1024, 768, 60, "connector=Virtual-1"), (800, 600, 60, "connector=Virtual-2,state=off")],
     (1024, 768), {"Virtual-1": ("1024x768+0+0", True), "Virtual-2": None}),
]


# Layouts as a Save writes them (dpyconf write --output, the writer of the
# window and dpytune-text), one block per output, the first the primary:
# (tag, (output, width, height, layout items) per block, xrandr's screen
# size, what each output shows).
SAVED_LAYOUTS = [
    ("saved-right", [("Virtual-1", 1024, 768, ""), ("Virtual-2", 800, 600, "")],
     (1824, 768), {"Virtual-1": ("1024x768+0+0", True), "Virtual-2": ("800x600+1024+0", False)}),
    ("saved-above", [("Virtual-2", 800, 600, ""), ("Virtual-1", 1024, 768, "place=above:Virtual-2")],
     (1024, 1368), {"Virtual-1": ("1024x768+0+0", False), "Virtual-2": ("800x600+0+768", True)}),
    ("saved-off", [("Virtual-1", 1024, 768, ""), ("Virtual-2", 800, 600, "state=off")],
     (1024, 768), {"Virtual-1": ("1024x768+0+0", True), "Virtual-2": None}),
]


def saved_layout(dpyconf, blocks):
    """The file dpyconf write generates for the virtual display's entry with
    these blocks, made in a scratch copy of the sample X home."""
    tmp = guest.tempfile.mkdtemp(prefix="dpysaved-")
    try:
        home = os.path.join(tmp, "xhome")
        shutil.copytree(XHOME, home)
        env = dict(os.environ, QUORHOME=home)

        def run(args):
            return guest.subprocess.run([dpyconf] + args, capture_output=True, text=True, env=env)

        def doc(args):
            out = run(["--json"] + args).stdout
            return json.loads(out[out.index("{"):])
        entries = doc(["vendors"])["entries"]
        index = next(i for i, e in enumerate(entries) if (e["vendor"], e["model"]) == VIRTUAL)
        modes = doc(["modes", str(index)])["modes"]

        def mode(w, h):
            return next(i for i, m in enumerate(modes)
                        if (m["width"], m["height"], m["refresh_rate"]) == (w, h, "60"))
        args = ["write", str(index), str(mode(*blocks[0][1:3])), "13", "8", "4096"]
        for name, w, h, items in blocks:
            args += ["--output", ",".join([name, str(mode(w, h)), "13", "8"] + ([items] if items else []))]
        res = run(args)
        if res.returncode != 0:
            raise AssertionError(f"dpyconf {' '.join(args)}: {res.stderr}")
        path = res.stdout.strip().splitlines()[-1]
        with open(path) as f:
            text = f.read()
        os.unlink(path)
        return text
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def case_xorg_bridge_layout(c):
    """A saved two-output layout through dpytune-xorg, as the vendor's
    post-install command runs it: Xorg starts in exactly that layout, for
    hand-written files and for those dpyconf write makes of a layout."""
    bridge = need(os.path.join(BIN, "dpytune-xorg"), "dpytune-xorg")
    # Whether this bridge writes a Monitor section per output, asked here
    # before a guest is booted for it.
    tmp = guest.tempfile.mkdtemp(prefix="dpybridge-")
    try:
        path = os.path.join(tmp, "Quorconfig")
        with open(path, "w") as f:
            f.write(quorconfig(BRIDGE_LAYOUTS[0][1]))
        os.chmod(path, 0o644)
        res = guest.subprocess.run([bridge, "-o", os.path.join(tmp, "out.conf"), path], capture_output=True,
                                   text=True, env=dict(os.environ, QUORHOME=tmp))
        try:
            with open(os.path.join(tmp, "out.conf")) as f:
                monitors = f.read().count('Section "Monitor"')
        except OSError:
            monitors = 0
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    if monitors < 2:
        raise guest.Skip(f"this dpytune-xorg writes {monitors} Monitor section for two outputs (status "
                         f"{res.returncode}; the layout bridge is not in this build)")
    # The hand-written files, and those a Save writes.
    dpyconf = need(os.path.join(BIN, "dpyconf"), "dpyconf")
    files = [(tag, quorconfig(blocks), screen, want) for tag, blocks, screen, want in BRIDGE_LAYOUTS]
    files += [(tag, saved_layout(dpyconf, blocks), screen, want) for tag, blocks, screen, want in SAVED_LAYOUTS]
    for tag, text, _, _ in files:
        if tag.startswith("saved-"):
            c.eq(f"{tag}: one block per output", text.count("DEFINE SCREEN"), 2)
    g = xorg_guest(c)
    g.add_program(bridge)
    for tag, text, _, _ in files:
        g.add_data(f"/opt/xhome/layouts/{tag}", text)
    script = XORG_RUN + "export QUORHOME=/opt/xhome\n" + "".join(
        f"dpytune-xorg /opt/xhome/layouts/{tag} || echo \"{tag}.bridge failed\"\n"
        f"sed 's/^/{tag}.snippet /' /etc/X11/xorg.conf.d/50-dpytune.conf\nlayout {tag}\n"
        for tag, _, _, _ in files)
    r = g.run(script, timeout=None)
    c.eq("guest status", r.status, 0)
    for tag, _, screen, want in files:
        c.true(f"{tag}: the bridge ran", f"{tag}.bridge failed" not in r.stdout, r.stderr[-2000:])
        check_layout(c, r, tag, screen, want)


# Apply on the guest's Xorg: dpytune-text --apply with the guardian, the
# installed configuration's 1024x768 on the primary output Virtual-1 of a
# two-output layout (Virtual-1 1280x800, Virtual-2 800x600 right of it).
APPLY_SECONDS = 4
APPLY_LAYOUT = ("one", 'Option "PreferredMode" "1280x800"', "two",
                'Option "PreferredMode" "800x600"\n\tOption "RightOf" "one"')

APPLY_RUN = r"""
now() { cut -d' ' -f1 /proc/uptime; }
mode0() { guesttool crtc | sed -n 's/^crtc0 .* mode //p'; }
views() {  # views TAG: what xrandr says, both heads
    xrandr -display :0 | sed "s/^/$1.xrandr /"
    hostshot $1.h0 0; hostshot $1.h1 1
}
apply() {  # apply TAG CONFIG: --apply of CONFIG, its answer to come on fd 3
    cp "$2" $QUORHOME/defaults/Quorconfig
    mkfifo /tmp/$1.in
    echo "$1.t0 $(now)"
    dpytune-text --apply </tmp/$1.in >/tmp/$1.out 2>&1 & pid=$!
    exec 3>/tmp/$1.in
    for i in $(seq 200); do [ "$(mode0)" = 1024x768 ] && break; sleep 0.05; done
    echo "$1.changed $(now) $(mode0)"
    # When the guardian started, which is when the countdown did (field
    # 22 of its stat, in the kernel's 1/100 s).
    echo "$1.guard $(awk '{print $22 / 100}' /proc/$(pidof dpytune-guard)/stat)"
    views $1.during
}
back() {  # back TAG: the old mode on Virtual-1 again, when
    for i in $(seq 300); do [ "$(mode0)" = "$old" ] && break; sleep 0.05; done
    echo "$1.back $(now) $(mode0)"
    views $1.after
}
result() {  # result TAG: the status, and what the terminal showed
    exec 3>&-
    wait $pid; echo "$1.status $?"
    echo "--- $1 out"; cat /tmp/$1.out; echo "--- $1 end"
}
"""


def seconds(kv, key):
    try:
        return float(kv.get(key, "").split()[0])
    except (ValueError, IndexError):
        return None


def xrandr_of(r, tag):
    text = "\n".join(l[len(tag) + 8:] for l in r.stdout.splitlines() if l.startswith(f"{tag}.xrandr "))
    return guest.xrandr_layout(text)


def check_heads(c, r, tag, sizes):
    """Each head's screendump in its size, showing the X screen."""
    for head, size in enumerate(sizes):
        shot = r.shots.get(f"{tag}.h{head}")
        c.true(f"{tag}: screendump of head {head}", shot is not None)
        if shot:
            img = guest.Image(shot)
            c.eq(f"{tag}: head {head}: size", (img.width, img.height), size)
            c.eq(f"{tag}: head {head} shows the X screen", img.at(img.width // 2, img.height // 2), ROOT_COLOUR)


def case_xorg_apply(c):
    """Apply on a real X server: the installed mode on Virtual-1 at once,
    Virtual-2 left as it is; with no answer the old layout back after the
    countdown and within a second of it, also when the front end is
    stopped (the guardian's countdown); at once when it is killed; kept
    after keep."""
    text = need(os.path.join(BIN, "dpytune-text"), "dpytune-text")
    guard = need(os.path.join(BIN, "dpytune-guard"), "dpytune-guard")
    privcheck = need(os.path.join(os.path.dirname(BIN), "sbin", "dpytune-privcheck"), "dpytune-privcheck")
    need(XHOME, "the sample X home")
    g = xorg_guest(c)
    # The installed layout of the programs: the privilege check in
    # ../sbin, the guardian beside the front end.
    g.add_program(text, "/usr/bin/dpytune-text")
    g.add_program(guard, "/usr/bin/dpytune-guard")
    g.add_program(privcheck, "/usr/sbin/dpytune-privcheck")
    g.add_program(need(GUESTTOOL, "guesttool"))
    g.add_file(XHOME, GUEST_XHOME_DIR)
    g.add_data("/etc/X11/xorg.conf.d/50-test.conf", snippet_text(*APPLY_LAYOUT))
    n = APPLY_SECONDS
    # The sample's 1024x768 at 70 Hz, which the server adds; at 60 Hz, a
    # mode of the kernel's list.
    script = APPLY_RUN + f"""
export QUORHOME={GUEST_XHOME_DIR} DISPLAY=:0 DPYTUNE_APPLY_SECONDS={n}
cp $QUORHOME/defaults/Quorconfig /tmp/c70
sed 's/^\\( *refresh_rate =\\) 70/\\1 60/' /tmp/c70 >/tmp/c60
grep -q 'refresh_rate = 60' /tmp/c60 || exit 12
xstart || exit 13
xsetroot -solid '#%02x%02x%02x'
old=$(mode0); echo "old $old"
views before

apply wait /tmp/c60
back wait
result wait

# The front end stopped: the guardian's own countdown.
apply stopped /tmp/c60
kill -STOP $pid
back stopped
kill -CONT $pid
result stopped

apply killed /tmp/c60
kill -9 $pid
back killed
result killed

apply keep /tmp/c70
echo keep >&3
result keep
sleep {n + 1}
echo "keep.late $(now) $(mode0)"
views keep.after
xstop
""" % ROOT_COLOUR
    r = g.run(script, timeout=None)
    kv = keyvals(r.stdout)
    c.eq("guest status", r.status, 0)
    old = kv.get("old")
    c.eq("Virtual-1 before", old, "1280x800")
    screen, before = xrandr_of(r, "before")
    c.eq("the layout before", before, {"Virtual-1": ("1280x800+0+0", True), "Virtual-2": ("800x600+1280+0", False)})
    check_heads(c, r, "before", [(1280, 800), (800, 600)])
    for tag in ("wait", "stopped", "killed", "keep"):
        t0 = seconds(kv, f"{tag}.t0")
        c.eq(f"{tag}: Virtual-1 changed", (kv.get(f"{tag}.changed") or " ").split()[-1], "1024x768")
        _, during = xrandr_of(r, f"{tag}.during")
        c.eq(f"{tag}: Virtual-1 during", during.get("Virtual-1"), ("1024x768+0+0", True))
        c.eq(f"{tag}: Virtual-2 left as it was", during.get("Virtual-2"), before.get("Virtual-2"))
        # QMP's picture of each head: the new mode on head 0, head 1 unchanged.
        check_heads(c, r, f"{tag}.during", [(1024, 768), (800, 600)])
        out = block(r.stdout, tag)
        if tag == "keep":
            continue
        # Back to the old size within the countdown and a second of it,
        # counted from the guardian's start (before anything changed).
        back = seconds(kv, f"{tag}.back")
        start = seconds(kv, f"{tag}.guard")
        c.eq(f"{tag}: Virtual-1 back", (kv.get(f"{tag}.back") or " ").split()[-1], old)
        c.true(f"{tag}: the guardian started after the front end", None not in (t0, start) and start >= t0,
               f"{start}, {t0}")
        c.true(f"{tag}: back within {n} + 1 s", None not in (start, back) and back - start <= n + 1,
               f"back at {back}, the guardian started at {start}, the front end at {t0}")
        after_screen, after = xrandr_of(r, f"{tag}.after")
        c.eq(f"{tag}: the layout after", after, before)
        c.eq(f"{tag}: the screen after", after_screen, screen)
        check_heads(c, r, f"{tag}.after", [(1280, 800), (800, 600)])
        if tag != "killed":
            # Not before the countdown ended (which began after the front
            # end's start).
            c.true(f"{tag}: not back before the countdown", None not in (t0, back) and back - t0 >= n,
                   f"back at {back}, the front end started at {t0}")
            c.eq(f"{tag}: status", kv.get(f"{tag}.status"), "3")
            # The seconds left when it is asked, rounded.
            c.true(f"{tag}: the question", any(f"Keep these display settings? (type keep within {k} s)" in out
                                               for k in (n, n - 1)), out)
            c.true(f"{tag}: said", "The old display settings are back." in out, out)
            c.true(f"{tag}: the guardian restored", "dpytune-guard: restored the display settings of before" in out,
                   out)
            if tag == "stopped":
                c.true("stopped: by the guardian's countdown", f"(no keep within {n} s)" in out, out)
        else:
            c.eq("killed: by SIGKILL", kv.get("killed.status"), "137")
            # The guardian alone, at once.
            c.true("killed: the guardian restored", "dpytune-guard: restored the display settings of before "
                   "(the window closed without keep)" in out, out)
            c.true("killed: before the countdown ended", None not in (start, back) and back - start < n,
                   f"back at {back}, the guardian started at {start}")
    out = block(r.stdout, "keep")
    c.eq("keep: status", kv.get("keep.status"), "0")
    c.true("keep: said", "The new display settings are kept." in out, out)
    c.true("keep: the guardian ended", "dpytune-guard: kept the new display settings" in out, out)
    # Past the guardian's deadline and a second: still the new mode.
    late, start = seconds(kv, "keep.late"), seconds(kv, "keep.guard")
    c.true("keep: past the countdown", None not in (late, start) and late - start > n + 1, f"{late}, {start}")
    c.eq("keep: Virtual-1 stays", (kv.get("keep.late") or " ").split()[-1], "1024x768")
    _, kept = xrandr_of(r, "keep.after")
    c.eq("keep: the layout kept", kept, {"Virtual-1": ("1024x768+0+0", True), "Virtual-2": before.get("Virtual-2")})
    check_heads(c, r, "keep.after", [(1024, 768), (800, 600)])


# dpytune-text in a two-head guest from the questions to the X server's
# start: each run sets up both outputs, tests them together with the KMS
# module on the real VT (Y through the guest's keyboard), saves, and the
# vendor's post-install bridge writes the snippet that the guest's Xorg
# reads.  (tag, answers up to the test question, the info2vendorlib of
# each block saved, xrandr's screen size and what each output shows as
# check_layout wants them, the modes lit during the test: output -> size,
# None for one left alone).
TEXT_LAYOUTS = [
    # Virtual-1 the primary at 1024x768, Virtual-2 right of it at 800x600.
    ("right", "4\npellucid\n"
              "yes\n1024x768\n+0+0\n"
              "yes\n800x600\nright of virtual-1\n"
              "virtual-1\n13 in\n",
     ["connector=Virtual-1", "connector=Virtual-2"],
     (1824, 768), {"Virtual-1": ("1024x768+0+0", True), "Virtual-2": ("800x600+1024+0", False)},
     {"Virtual-1": "1024x768", "Virtual-2": "800x600"}),
    # Read back, then Virtual-1 switched off: Virtual-2 alone, the primary
    # (the output off keeps the place it had).
    ("off", "4\n\n"
            "no\n"
            "yes\n1024x768\n"
            "13 in\n",
     ["connector=Virtual-2", "connector=Virtual-1,place=+0+0,state=off"],
     (1024, 768), {"Virtual-1": None, "Virtual-2": ("1024x768+0+0", True)},
     {"Virtual-1": None, "Virtual-2": "1024x768"}),
    # Virtual-1 on again, above Virtual-2, which is the primary.
    ("above", "4\n\n"
              "yes\n1024x768\nabove virtual-2\n"
              "yes\n800x600\n+0+0\n"
              "virtual-2\n13 in\n",
     ["connector=Virtual-2", "connector=Virtual-1,place=above:Virtual-2"],
     (1024, 1368), {"Virtual-1": ("1024x768+0+0", False), "Virtual-2": ("800x600+0+768", True)},
     {"Virtual-1": "1024x768", "Virtual-2": "800x600"}),
]

TEXT_RUN = r"""
session() {  # session TAG ANSWERS: dpytune-text's choose, test and save; Xorg after
    tag=$1
    echo "$tag.t0 $(cut -d' ' -f1 /proc/uptime)"
    mkfifo /tmp/$tag.in
    dpytune-text </tmp/$tag.in >/tmp/$tag.out 2>&1 & pid=$!
    exec 3>/tmp/$tag.in
    printf %s "$2" >&3
    echo yes >&3                  # test them
    vt=$(guesttool waitgfx 60 | sed -n 's/^graphics //p'); echo "$tag.testvt $vt"
    guesttool waitsleep $pid 60 >/dev/null
    guesttool crtc | sed "s/^/$tag.during./"
    hostshot $tag.test.h0 0; hostshot $tag.test.h1 1
    hostkey y
    for i in $(seq 100); do guesttool vtmode $vt | grep -q 'kdmode text' && break; sleep 0.1; done
    guesttool crtc | sed "s/^/$tag.after./"
    echo yes >&3                  # save them
    echo 5 >&3                    # and leave
    exec 3>&-
    wait $pid; echo "$tag.status $?"
    echo "--- $tag out"; cat /tmp/$tag.out; echo "--- $tag end"
    sed -n "s/^ *info2vendorlib = /$tag.block /p" $QUORHOME/defaults/Quorconfig
    sed "s/^/$tag.snippet /" /etc/X11/xorg.conf.d/50-dpytune.conf
    echo "$tag.t1 $(cut -d' ' -f1 /proc/uptime)"
    layout $tag
    rm -f /etc/X11/xorg.conf.d/50-dpytune.conf
    echo "$tag.t2 $(cut -d' ' -f1 /proc/uptime)"
}
"""


def case_text_layout_xorg(c):
    """dpytune-text on two connected heads: both outputs set up from its
    questions, tested together on the real screens, saved; the snippet
    the vendor's post-install bridge writes makes the guest's Xorg start
    in exactly that layout (positions, modes, primary, an output off)."""
    text = need(os.path.join(BIN, "dpytune-text"), "dpytune-text")
    bridge = need(os.path.join(BIN, "dpytune-xorg"), "dpytune-xorg")
    privcheck = need(os.path.join(os.path.dirname(BIN), "sbin", "dpytune-privcheck"), "dpytune-privcheck")
    kms = need(os.path.join(MODULES, "libdpykms.so"), "the mode-setting module libdpykms.so")
    need(XHOME, "the sample X home")
    g = xorg_guest(c, timeout=200)
    g.add_program(text, "/usr/bin/dpytune-text")
    g.add_program(bridge, "/usr/bin/dpytune-xorg")
    g.add_program(privcheck, "/usr/sbin/dpytune-privcheck")
    g.add_program(need(GUESTTOOL, "guesttool"))
    g.add_program(kms, GUEST_MODULES + "/libdpykms.so")
    g.add_file(XHOME, GUEST_XHOME_DIR)
    # The X home's entries write the snippet where the guest's Xorg reads
    # it, as an installation's database does.
    with open(os.path.join(XHOME, "lib/display/kms.vinfo")) as f:
        vinfo = f.read()
    local = "-o ${QUORHOME:-/usr/X}/defaults/50-dpytune.conf "
    if local not in vinfo:
        raise guest.GuestError("the sample X home's kms.vinfo writes its snippet elsewhere")
    g.add_data(GUEST_XHOME_DIR + "/lib/display/kms.vinfo", vinfo.replace(local, ""))
    script = (XORG_RUN + TEXT_RUN + f"export QUORHOME={GUEST_XHOME_DIR} LD_LIBRARY_PATH={GUEST_MODULES}\n"
              + "guesttool crtc | sed 's/^/initial./'\n"
              + "".join(f"session {tag} '{answers}'\n" for tag, answers, _, _, _, _ in TEXT_LAYOUTS))
    r = g.run(script, timeout=None)
    kv = keyvals(r.stdout)
    c.eq("guest status", r.status, 0)
    initial = sub(kv, "initial.")
    c.eq("two CRTCs", sorted(initial), ["crtc0", "crtc1"])
    for tag, _, blocks, screen, want, lit in TEXT_LAYOUTS:
        out = block(r.stdout, tag)
        c.eq(f"{tag}: status", kv.get(f"{tag}.status"), "0")
        if tag == "off":
            # The layout the first run saved, read back before the questions.
            before = out.split("Switch Virtual-1 on?")[0]
            c.true("off: the saved layout read back", "  Virtual-1  1024x768 60 Hz, QEMU Monitor, at 0, 0, primary\n"
                   "  Virtual-2  800x600 60 Hz, QEMU Monitor, right of Virtual-1 (+1024+0)\n"
                   "Together: 1824x768 pixels." in before, before[-1500:])
        for said in ("The test was confirmed.", "Saved; the previous configuration is the backup."):
            c.true(f"{tag}: {said}", said in out, out[-3000:])
        c.eq(f"{tag}: the blocks saved", [l.split('"')[1] for l in r.stdout.splitlines()
                                         if l.startswith(f"{tag}.block ")], blocks)
        # The test: each output that is on in its mode, the other left as it
        # was; the pattern with the output's name and the question on each
        # lit head; every CRTC put back after the answer.
        during = sub(kv, f"{tag}.during.")
        for head, name in enumerate(("Virtual-1", "Virtual-2")):
            key = f"crtc{head}"
            shot = r.shots.get(f"{tag}.test.h{head}")
            img = guest.Image(shot) if shot else None
            if lit[name] is None:
                c.eq(f"{tag}: test: {name} left as it was", during.get(key), initial.get(key))
                continue
            c.true(f"{tag}: test: {name} in {lit[name]}", during.get(key, "").endswith("mode " + lit[name]),
                   str(during))
            size = tuple(int(v) for v in lit[name].split("x"))
            c.true(f"{tag}: test: screendump of head {head}", img is not None)
            if not img:
                continue
            c.eq(f"{tag}: test: head {head}: size", (img.width, img.height), size)
            if None not in lit.values():
                # The output's name when more than one is lit.
                label = name_label(img, name)
                c.true(f"{tag}: test: head {head}: the name box", label is not None and len(label) > 100,
                       f"{label and len(label)}")
            top = size[1] // 2 + 40
            q = sum(1 for y in range(top + 4, top + 36) for x in range(0, size[0]) if min(img.at(x, y)) >= 240)
            c.true(f"{tag}: test: head {head}: the question", q > 300, f"{q} white pixels")
        c.eq(f"{tag}: test: put back", sub(kv, f"{tag}.after."), initial)
        check_layout(c, r, tag, screen, want)
    # Within about a minute of the guest's time.
    for tag, *_ in TEXT_LAYOUTS:
        print(f"{tag}: test and save {seconds(kv, tag + '.t1') - seconds(kv, tag + '.t0'):.1f} s, "
              f"Xorg {seconds(kv, tag + '.t2') - seconds(kv, tag + '.t1'):.1f} s"
              if None not in (seconds(kv, tag + ".t0"), seconds(kv, tag + ".t1"), seconds(kv, tag + ".t2"))
              else f"{tag}: times missing")


CASES = {
    "harness": case_harness,
    "cardscan_std": probe_case("std"),
    "cardscan_cirrus": probe_case("cirrus"),
    "cardscan_isa_cirrus": probe_case("isa_cirrus"),
    "cardscan_ati": probe_case("ati"),
    "cardscan_virtio": probe_case("virtio"),
    "cardscan_vmware": probe_case("vmware"),
    "cardscan_no_video_bios": probe_case("none"),
    "cardscan_monitor_std": monitor_case("std"),
    "cardscan_monitor_virtio": monitor_case("virtio"),
    "cardscan_outputs_virtio2": case_cardscan_outputs,
    "modeshow_std_vesa": modeshow_case("std_vesa", 16),
    "modeshow_cirrus_vesa": modeshow_case("cirrus_vesa", 16, old=True),
    "modeshow_std_bochs": modeshow_case("std_bochs", 32, demo=True),
    "modeshow_cirrus_drm": modeshow_case("cirrus_drm", 16),
    "console_failures": case_console_failures,
    "modeshow_signals": case_modeshow_signals,
    "modeshow_confirm": case_modeshow_confirm,


    "modeshow_kms_std": kms_case("std", full=True),
    "modeshow_kms_bochs_display": kms_case("bochs_display"),
    "modeshow_kms_virtio": kms_case("virtio"),
    "modeshow_kms_cirrus": kms_case("cirrus"),
    "modeshow_kms_two_outputs": case_kms_two_outputs,
    "xorg_two_outputs": case_xorg_two_outputs,
    "xorg_bridge_layout": case_xorg_bridge_layout,
    "xorg_apply": case_xorg_apply,
    "text_layout_xorg": case_text_layout_xorg,
}


def main(argv):
    if len(argv) != 2 or (argv[1] not in CASES and argv[1] != "--list"):
        print(f"usage: {argv[0]} --list | CASE", file=sys.stderr)
        return 2
    if argv[1] == "--list":
        print("\n".join(CASES))
        return 0
    c = Checks(argv[1])
    try:
        CASES[argv[1]](c)
    except guest.Skip as e:
        print(f"SKIPPED: {e}")
        return guest.SKIP_STATUS
    except guest.GuestError as e:
        print(f"FAILED: {argv[1]}: {e}")
        return 1
    if c.failures:
        print(f"FAILED: {argv[1]} ({len(c.failures)} checks, artifacts in "
              f"{os.path.join(ARTIFACTS, argv[1])}):")
        for f in c.failures:
            print("  " + f)
        return 1
    # A passed case keeps its pictures and logs, not the guest's file system.
    try:
        os.unlink(os.path.join(ARTIFACTS, argv[1], "initramfs.cpio"))
    except OSError:
        pass
    print(f"passed: {argv[1]}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
