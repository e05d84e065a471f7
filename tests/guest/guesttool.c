/* guesttool: small probes run inside a QEMU guest to see what the emulated
 * board and the console really do, independently of the programs under test.
 *
 *   guesttool ports               VGA misc output, attribute test, CR/SR/GR dumps, PCI list
 *   guesttool writable PORT INDEX|- MASK   can the mask bits be cleared and set
 *   guesttool mem ADDR LEN        /dev/mem bytes at ADDR by pread and by mmap (hex)
 *   guesttool roms                55AA signatures in 0xC0000-0xF7FFF (2 KB steps) with size byte
 *   guesttool dac                 palette entry 0 width test (reads back 0xFF or 0x3F)
 *   guesttool vt                  active VT (VT_GETSTATE) and first free VT (VT_OPENQRY)
 *   guesttool vtmode N            KDGETMODE and VT_GETMODE of /dev/ttyN
 *   guesttool waitgfx SECONDS     wait until the active VT is in KD_GRAPHICS, print its number
 *   guesttool fbinfo              /dev/fb0 geometry
 *   guesttool waitsleep PID SECS  wait until process PID sleeps (holds its picture)
 *   guesttool holdvts CMD ARGS    open every VT, then run CMD with all of them held
 *   guesttool asuser UID CMD ARGS run CMD as user and group UID
 *   guesttool crtc                what each CRTC of /dev/dri/card0 shows (frame buffer, mode)
 *   guesttool drmmaster           hold /dev/dri/card0 as DRM master until killed
 *   guesttool drmopen             hold /dev/dri/card0 open (not master) until killed
 *
 * Output is "key value" lines so the host side can parse it without guessing. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/fb.h>
#include <linux/kd.h>
#include <linux/vt.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/io.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xf86drm.h>
#include <xf86drmMode.h>

static int fail(const char *what)
{
    fprintf(stderr, "guesttool: %s: %s\n", what, strerror(errno));
    return 1;
}

static unsigned rd_indexed(unsigned port, unsigned index)
{
    outb(index, port);
    return inb(port + 1);
}

static int cmd_ports(void)
{
    if (iopl(3) < 0)
        return fail("iopl(3)");
    unsigned misc = inb(0x3CC);
    unsigned crtc = (misc & 1) ? 0x3D4 : 0x3B4;
    printf("misc 0x%02x\n", misc);
    printf("crtc 0x%03x\n", crtc);

    /* The attribute controller colour-select register, read and written the
     * way a VGA test does: flip-flop reset, index with palette source set. */
    unsigned status = (misc & 1) ? 0x3DA : 0x3BA;
    inb(status);
    outb(0x34, 0x3C0);
    unsigned saved = inb(0x3C1);
    outb(saved ^ 0x0F, 0x3C0);
    inb(status);
    outb(0x34, 0x3C0);
    unsigned back = inb(0x3C1);
    outb(saved, 0x3C0);
    inb(status);
    outb(0x20, 0x3C0);
    printf("attr14 0x%02x 0x%02x\n", saved, back);

    unsigned cr_index = inb(crtc), sr_index = inb(0x3C4), gr_index = inb(0x3CE);
    printf("cr");
    for (unsigned i = 0; i < 0x40; i++)
        printf(" %02x", rd_indexed(crtc, i));
    printf("\nsr");
    for (unsigned i = 0; i < 0x20; i++)
        printf(" %02x", rd_indexed(0x3C4, i));
    printf("\ngr");
    for (unsigned i = 0; i < 0x20; i++)
        printf(" %02x", rd_indexed(0x3CE, i));
    printf("\n");
    outb(cr_index, crtc);
    outb(sr_index, 0x3C4);
    outb(gr_index, 0x3CE);
    printf("port3cd 0x%02x\n", inb(0x3CD));

    /* PCI configuration mechanism 1, function 0 of every device of bus 0. */
    unsigned old = inl(0xCF8);
    outl(0x80000000u, 0xCF8);
    unsigned probe = inl(0xCF8);
    outl(old, 0xCF8);
    printf("pci_mech1 %s\n", probe == 0x80000000u ? "yes" : "no");
    if (probe == 0x80000000u) {
        for (unsigned dev = 0; dev < 32; dev++) {
            outl(0x80000000u | (dev << 11), 0xCF8);
            unsigned id = inl(0xCFC);
            if ((id & 0xFFFF) == 0xFFFF)
                continue;
            outl(0x80000000u | (dev << 11) | 8, 0xCF8);
            unsigned cls = inl(0xCFC);
            printf("pci 00:%02x %04x:%04x class %06x\n", dev, id & 0xFFFF, id >> 16, cls >> 8);
        }
        outl(old, 0xCF8);
    }
    iopl(0);
    return 0;
}

/* Whether the mask bits of a register can be both cleared and set; the
 * register keeps its value. INDEX "-" means a plain port. */
static int cmd_writable(unsigned port, const char *index_arg, unsigned mask)
{
    if (iopl(3) < 0)
        return fail("iopl(3)");
    int plain = !strcmp(index_arg, "-");
    unsigned index = plain ? 0 : (unsigned)strtoul(index_arg, NULL, 0);
    unsigned saved_index = plain ? 0 : inb(port);
#define RD() (plain ? inb(port) : rd_indexed(port, index))
#define WR(v) (plain ? outb((v), port) : (outb(index, port), outb((v), port + 1)))
    unsigned old = RD();
    WR(old & ~mask);
    unsigned lo = RD() & mask;
    WR(old | mask);
    unsigned hi = RD() & mask;
    WR(old);
#undef RD
#undef WR
    if (!plain)
        outb(saved_index, port);
    printf("writable %#x %s %#x %d\n", port, index_arg, mask, lo == 0 && hi == mask);
    iopl(0);
    return 0;
}

static int cmd_mem(unsigned long addr, size_t len)
{
    int fd = open("/dev/mem", O_RDONLY);
    if (fd < 0)
        return fail("open /dev/mem");
    unsigned char buf[256];
    if (len > sizeof buf)
        len = sizeof buf;
    ssize_t n = pread(fd, buf, len, (off_t)addr);
    if (n < 0)
        return fail("pread /dev/mem");
    printf("pread");
    for (ssize_t i = 0; i < n; i++)
        printf(" %02x", buf[i]);
    printf("\n");
    long page = sysconf(_SC_PAGESIZE);
    unsigned long base = addr & ~(unsigned long)(page - 1);
    size_t maplen = (addr - base) + len;
    unsigned char *m = mmap(NULL, maplen, PROT_READ, MAP_SHARED, fd, (off_t)base);
    if (m == MAP_FAILED)
        return fail("mmap /dev/mem");
    printf("mmap");
    for (size_t i = 0; i < len; i++)
        printf(" %02x", m[addr - base + i]);
    printf("\n");
    munmap(m, maplen);
    close(fd);
    return 0;
}

static int cmd_roms(void)
{
    int fd = open("/dev/mem", O_RDONLY);
    if (fd < 0)
        return fail("open /dev/mem");
    for (unsigned long a = 0xC0000; a < 0xF8000; a += 0x800) {
        unsigned char b[3];
        if (pread(fd, b, 3, (off_t)a) == 3 && b[0] == 0x55 && b[1] == 0xAA)
            printf("rom 0x%05lx size 0x%02x\n", a, b[2]);
    }
    close(fd);
    return 0;
}

static int cmd_dac(void)
{
    if (iopl(3) < 0)
        return fail("iopl(3)");
    unsigned char keep[3];
    outb(0, 0x3C7);
    for (int i = 0; i < 3; i++)
        keep[i] = inb(0x3C9);
    outb(0, 0x3C8);
    for (int i = 0; i < 3; i++)
        outb(0xFF, 0x3C9);
    outb(0, 0x3C7);
    unsigned char r[3];
    for (int i = 0; i < 3; i++)
        r[i] = inb(0x3C9);
    outb(0, 0x3C8);
    for (int i = 0; i < 3; i++)
        outb(keep[i], 0x3C9);
    printf("dac %02x %02x %02x\n", r[0], r[1], r[2]);
    printf("pelmask 0x%02x\n", inb(0x3C6));
    iopl(0);
    return 0;
}

static int open_tty0(void)
{
    int fd = open("/dev/tty0", O_RDWR | O_NOCTTY);
    if (fd < 0)
        fd = open("/dev/tty0", O_WRONLY | O_NOCTTY);
    return fd;
}

static int cmd_vt(void)
{
    int fd = open_tty0();
    if (fd < 0)
        return fail("open /dev/tty0");
    struct vt_stat st;
    if (ioctl(fd, VT_GETSTATE, &st) < 0)
        return fail("VT_GETSTATE");
    int freevt = 0;
    if (ioctl(fd, VT_OPENQRY, &freevt) < 0)
        return fail("VT_OPENQRY");
    printf("active %u\nfree %d\n", st.v_active, freevt);
    close(fd);
    return 0;
}

static int vtmode(int n, int quiet, int *kdmode)
{
    char name[32];
    snprintf(name, sizeof name, "/dev/tty%d", n);
    int fd = open(name, O_RDWR | O_NOCTTY);
    if (fd < 0)
        return fail(name);
    int kd = -1;
    if (ioctl(fd, KDGETMODE, &kd) < 0)
        return fail("KDGETMODE");
    struct vt_mode vm;
    if (ioctl(fd, VT_GETMODE, &vm) < 0)
        return fail("VT_GETMODE");
    close(fd);
    if (kdmode)
        *kdmode = kd;
    if (!quiet) {
        printf("tty %d\n", n);
        printf("kdmode %s\n", kd == KD_TEXT ? "text" : kd == KD_GRAPHICS ? "graphics" : "other");
        printf("vtmode %s\n", vm.mode == VT_AUTO ? "auto" : vm.mode == VT_PROCESS ? "process" : "other");
        printf("relsig %d\nacqsig %d\nfrsig %d\n", vm.relsig, vm.acqsig, vm.frsig);
    }
    return 0;
}

static double now(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

static int cmd_waitgfx(double seconds)
{
    double end = now() + seconds;
    while (now() < end) {
        int fd = open_tty0();
        if (fd >= 0) {
            struct vt_stat st;
            int ok = ioctl(fd, VT_GETSTATE, &st) == 0;
            close(fd);
            int kd = -1;
            if (ok && vtmode(st.v_active, 1, &kd) == 0 && kd == KD_GRAPHICS) {
                printf("graphics %u\n", st.v_active);
                return 0;
            }
        }
        usleep(20000);
    }
    fprintf(stderr, "guesttool: no VT in graphics mode within %.0f seconds\n", seconds);
    return 1;
}

static int cmd_fbinfo(void)
{
    int fd = open("/dev/fb0", O_RDONLY);
    if (fd < 0)
        return fail("open /dev/fb0");
    struct fb_var_screeninfo v;
    struct fb_fix_screeninfo f;
    if (ioctl(fd, FBIOGET_VSCREENINFO, &v) < 0 || ioctl(fd, FBIOGET_FSCREENINFO, &f) < 0)
        return fail("FBIOGET_*SCREENINFO");
    printf("fb %ux%u bpp %u stride %u visual %u id %.16s\n", v.xres, v.yres, v.bits_per_pixel,
           f.line_length, f.visual, f.id);
    close(fd);
    return 0;
}

/* A program that has finished drawing and holds its picture sleeps, or
 * waits for a key: wait until the process is blocked in nanosleep,
 * clock_nanosleep or poll. */
static int cmd_waitsleep(int pid, double seconds)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/syscall", pid);
    double end = now() + seconds;
    while (now() < end) {
        FILE *f = fopen(path, "r");
        if (!f) {
            fprintf(stderr, "guesttool: process %d ended before it slept\n", pid);
            return 1;
        }
        char buf[32] = "";
        if (!fgets(buf, sizeof buf, f))
            buf[0] = 0;
        fclose(f);
        int nr = atoi(buf);
        if ((nr == SYS_nanosleep || nr == SYS_clock_nanosleep || nr == SYS_poll || nr == SYS_ppoll) &&
            buf[0] != 'r') {
            printf("sleeping %d\n", pid);
            return 0;
        }
        usleep(20000);
    }
    fprintf(stderr, "guesttool: process %d did not sleep within %.0f seconds\n", pid, seconds);
    return 1;
}

static int cmd_holdvts(char **argv)
{
    int held = 0;
    for (int n = 1; n <= MAX_NR_CONSOLES; n++) {
        char name[32];
        snprintf(name, sizeof name, "/dev/tty%d", n);
        if (open(name, O_RDWR | O_NOCTTY) >= 0)
            held++;
    }
    int fd = open_tty0();
    int freevt = 0;
    if (fd >= 0 && ioctl(fd, VT_OPENQRY, &freevt) == 0)
        fprintf(stderr, "guesttool: holding %d VTs, first free %d\n", held, freevt);
    if (fd >= 0)
        close(fd);
    fflush(NULL);
    pid_t pid = fork();
    if (pid < 0)
        return fail("fork");
    if (pid == 0) {
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0)
        return fail("waitpid");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

/* Run a command as an ordinary user, without root's rights to ports. */
static int cmd_asuser(int uid, char **argv)
{
    if (setgroups(0, NULL) < 0 || setgid((gid_t)uid) < 0 || setuid((uid_t)uid) < 0)
        return fail("setuid");
    execvp(argv[0], argv);
    return fail(argv[0]);
}

static int cmd_crtc(void)
{
    int fd = open("/dev/dri/card0", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return fail("open /dev/dri/card0");
    drmModeRes *res = drmModeGetResources(fd);
    if (!res)
        return fail("drmModeGetResources");
    for (int i = 0; i < res->count_crtcs; i++) {
        drmModeCrtc *c = drmModeGetCrtc(fd, res->crtcs[i]);
        if (!c)
            continue;
        printf("crtc%d %u fb %u mode %ux%u\n", i, c->crtc_id, c->buffer_id, c->mode_valid ? c->mode.hdisplay : 0,
               c->mode_valid ? c->mode.vdisplay : 0);
        drmModeFreeCrtc(c);
    }
    drmModeFreeResources(res);
    close(fd);
    return 0;
}

/* Another program that holds the device open: as master, as a running X
 * server does; or not, as a login manager does, so that closing the last
 * other descriptor does not make the kernel restore the console. */
static int cmd_drmhold(int master)
{
    int fd = open("/dev/dri/card0", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return fail("open /dev/dri/card0");
    if (master && (drmSetMaster(fd) != 0 || !drmIsMaster(fd)))
        return fail("drmSetMaster");
    printf("%s held\n", master ? "master" : "open");
    for (;;)
        pause();
}

int main(int argc, char **argv)
{
    setvbuf(stdout, NULL, _IOLBF, 0);
    const char *c = argc > 1 ? argv[1] : "";
    if (!strcmp(c, "ports"))
        return cmd_ports();
    if (!strcmp(c, "writable") && argc == 5)
        return cmd_writable((unsigned)strtoul(argv[2], NULL, 0), argv[3],
                            (unsigned)strtoul(argv[4], NULL, 0));
    if (!strcmp(c, "mem") && argc == 4)
        return cmd_mem(strtoul(argv[2], NULL, 0), strtoul(argv[3], NULL, 0));
    if (!strcmp(c, "roms"))
        return cmd_roms();
    if (!strcmp(c, "dac"))
        return cmd_dac();
    if (!strcmp(c, "vt"))
        return cmd_vt();
    if (!strcmp(c, "vtmode") && argc == 3)
        return vtmode(atoi(argv[2]), 0, NULL);
    if (!strcmp(c, "waitgfx") && argc == 3)
        return cmd_waitgfx(atof(argv[2]));
    if (!strcmp(c, "fbinfo"))
        return cmd_fbinfo();
    if (!strcmp(c, "waitsleep") && argc == 4)
        return cmd_waitsleep(atoi(argv[2]), atof(argv[3]));
    if (!strcmp(c, "asuser") && argc > 3)
        return cmd_asuser(atoi(argv[2]), argv + 3);
    if (!strcmp(c, "holdvts") && argc > 2)
        return cmd_holdvts(argv + 2);
    if (!strcmp(c, "crtc"))
        return cmd_crtc();
    if (!strcmp(c, "drmmaster"))
        return cmd_drmhold(1);
    if (!strcmp(c, "drmopen"))
        return cmd_drmhold(0);
    fprintf(stderr, "usage: guesttool ports | writable PORT INDEX|- MASK | mem ADDR LEN | roms | dac | vt | vtmode N | "
                    "waitgfx SECONDS | fbinfo | waitsleep PID SECONDS | holdvts CMD [ARGS] | "
                    "asuser UID CMD [ARGS] | crtc | drmmaster | drmopen\n");
    return 2;
}
