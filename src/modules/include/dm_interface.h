/*
 * The interface between the mode test and a display module.
 *
 * A display module is a shared object with the C entry point
 * "DM_InitFunction".  The mode test calls it with the console descriptor of
 * the test terminal and the first screen slot; the module reads the
 * ScreenConfig of the slot, fills the SIFlags record, the visual it points
 * to, the function table and ScreenConfig.vendor_string, and returns
 * non-zero on success.
 *
 * Several outputs: the first slot's SIFlags.screens says how many slots,
 * the first and the ones right after it in memory, hold screen blocks of
 * the file (0 or 1: the first only, as a caller that knows of one output
 * leaves it).  A module that lights several outputs fills the flags and the
 * table of every further slot it lights as it does the first one's; each
 * table draws on its own output, each slot's width, height and visual are
 * its output's, and output_name names the output.  A slot it does not
 * light (an output switched off) keeps width 0.  The first slot's
 * end_screen ends every output.
 *
 * Records are plain C structs in their natural x86-64 layout; the int
 * fields of SIFlags and SIVisual sit at fixed offsets (checked below).
 * Every drawing call returns SI_SUCCEED (1) or SI_FAIL (0).
 */
#ifndef DM_INTERFACE_H
#define DM_INTERFACE_H

#include <stddef.h>
#include <stdint.h>

#include "vconfig.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t SIBool;
#define SI_SUCCEED 1
#define SI_FAIL 0

/* Version the mode test announces in SIFlags.si_version. */
#define SI_VERSION 0x0101

/* Visual classes, X protocol numbering. */
#define SI_StaticGray 0
#define SI_GrayScale 1
#define SI_StaticColor 2
#define SI_PseudoColor 3
#define SI_TrueColor 4
#define SI_DirectColor 5

typedef struct SIVisual {
#ifdef __cplusplus
    int32_t c_class; /* "class" in C */
#else
    int32_t class;
#endif
    int32_t depth;       /* bits per pixel */
    int32_t cmap_count;  /* number of colour maps */
    int32_t cmap_size;   /* entries in one map (per component for DirectColor) */
    int32_t reserved16;
    int32_t red_mask;
    int32_t green_mask;
    int32_t blue_mask;
    int32_t red_shift;
    int32_t green_shift;
    int32_t blue_shift;
} SIVisual;

/* Capability bits. */
#define SI_FILL_RECT_CAPS 0x7      /* fill_caps: rectangles can be filled */
#define SI_LINE_CAPS 0x1           /* line_caps: lines can be drawn */
#define SI_CLIP_REQUESTED 0x80000  /* in fill/line/copy/text caps: wants set_clip */

typedef struct SIFlags {
    int16_t si_version;     /* set by the caller */
    int16_t module_version; /* 0: old module with the older argument layouts */
    int32_t width;          /* pixels */
    int32_t height;
    int32_t screens;        /* set by the caller: slots with blocks, from this one */
    int32_t reserved16[3];
    int32_t bitmap_caps;    /* non-zero: draw_bitmap usable */
    int32_t fill_caps;
    int32_t reserved36;
    int32_t line_caps;
    int32_t reserved44;
    int32_t copy_caps;
    int32_t text_caps;
    const char *output_name; /* the output this slot draws on, or null */
    int32_t reserved64[10];
    SIVisual *visual;
    char reserved_end[128 - 104 - sizeof(void *)];
} SIFlags;

/* Colour entry of set_colormap/get_colormap. */
#define SI_COLOR_RED 1
#define SI_COLOR_GREEN 2
#define SI_COLOR_BLUE 4
typedef struct SIColor {
    int32_t pixel;
    int16_t flags; /* component selector: SI_COLOR_RED | GREEN | BLUE */
    uint16_t red, green, blue; /* 0..65535 */
} SIColor;

/* Graphics state: attribute i is valid when bit i of the mask is set. */
#define SI_ATTR_PLANEMASK 0
#define SI_ATTR_MODE 1 /* raster operation, X numbering: 3 copy, 6 xor */
#define SI_ATTR_STIPPLE 3
#define SI_ATTR_FILLSTYLE 6
#define SI_ATTR_FG 7
#define SI_ATTR_BG 8
#define SI_NATTRS 16
typedef struct SIAttrs {
    int32_t attr[SI_NATTRS];
} SIAttrs;

#define SI_GX_COPY 3
#define SI_GX_XOR 6

/* Rectangle: x, y, width, height; an old module takes the corners
 * x1, y1, x2, y2 (both inclusive) in the same four fields. */
typedef struct SIRect {
    int16_t x, y, w, h;
} SIRect;

typedef struct SIPoint {
    int16_t x, y;
} SIPoint;

/* Bitmap descriptor of draw_bitmap: 1 bit per pixel, rows padded to 32
 * bits, least significant bit of each byte leftmost. */
typedef struct SIBitmap {
    int32_t btype;   /* 1 */
    int32_t bdepth;  /* 1 */
    int32_t bwidth;
    int32_t bheight;
    int32_t borgx;
    int32_t borgy;
    const unsigned char *bptr;
    int32_t reserved;
} SIBitmap;

typedef void (*SIGenericFunc)(void);

typedef SIBool (*SIEndScreenFunc)(void);
typedef SIBool (*SISetStateFunc)(int32_t index, uint32_t mask, SIAttrs *attrs);
typedef SIBool (*SISelectStateFunc)(int32_t index);
typedef SIBool (*SIColormapFunc)(int32_t visual, int32_t cmap, SIColor *entries,
                                 int32_t count);
typedef SIBool (*SICopyAreaFunc)(int32_t sx, int32_t sy, int32_t dx, int32_t dy,
                                 int32_t w, int32_t h);
/* draw_bitmap(bitmap, src x, src y, dst x, dst y, w, h, opaque, stipple):
 * set bits in the foreground; clear bits in the background only when
 * opaque is non-zero. */
typedef SIBool (*SIDrawBitmapFunc)(SIBitmap *bm, int32_t sx, int32_t sy,
                                   int32_t dx, int32_t dy, int32_t w, int32_t h,
                                   int32_t opaque, int32_t stipple);
typedef SIBool (*SISetClipFunc)(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
/* fill_rects and draw_polyline have two layouts, chosen by module_version:
 * the slots are stored as SIGenericFunc and called through the right one. */
typedef SIBool (*SIFillRectsOldFunc)(int32_t count, SIRect *rects);
typedef SIBool (*SIFillRectsFunc)(int32_t xorg, int32_t yorg, int32_t count,
                                  SIRect *rects);
typedef SIBool (*SIPolylineOldFunc)(int32_t count, SIPoint *points);
typedef SIBool (*SIPolylineFunc)(int32_t xorg, int32_t yorg, int32_t count,
                                 SIPoint *points, int32_t is_segment,
                                 int32_t coord_mode);

/* The function table: 51 slots, null where the module offers nothing. */
typedef struct SIFunctions {
    SIGenericFunc slot0;
    SIEndScreenFunc end_screen;        /* 1 */
    SIGenericFunc slot2_6[5];
    SISetStateFunc set_state;          /* 7 */
    SIGenericFunc slot8;
    SISelectStateFunc select_state;    /* 9 */
    SIGenericFunc slot10_13[4];
    SIColormapFunc set_colormap;       /* 14 */
    SIColormapFunc get_colormap;       /* 15 */
    SIGenericFunc slot16_20[5];
    SICopyAreaFunc copy_area;          /* 21 */
    SIGenericFunc slot22_24[3];
    SIDrawBitmapFunc draw_bitmap;      /* 25 */
    SIGenericFunc slot26;
    SISetClipFunc bitmap_clip;         /* 27 */
    SIGenericFunc slot28_29[2];
    SIGenericFunc fill_rects;          /* 30 */
    SIGenericFunc slot31;
    SISetClipFunc fill_clip;           /* 32 */
    SIGenericFunc draw_polyline;       /* 33 */
    SIGenericFunc slot34_35[2];
    SISetClipFunc line_clip;           /* 36 */
    SIGenericFunc slot37;
    SISetClipFunc copy_clip;           /* 38 */
    SIGenericFunc slot39_42[4];
    SISetClipFunc text_clip;           /* 43 */
    SIGenericFunc slot44_50[7];
} SIFunctions;

/* The entry point: non-zero on success.  Modules built with hidden
 * visibility still export it. */
#define DM_EXPORT __attribute__((visibility("default")))
typedef int (*DM_InitFunc)(int console_fd, SIScreen *screen);
DM_EXPORT int DM_InitFunction(int console_fd, SIScreen *screen);

/* Optional: puts the screen back as the module found it (the mode it
 * changed, the CRTC it took) when the test ends on a signal or the
 * watchdog, where end_screen cannot be trusted to run.  Called from a
 * signal handler, so it may only do async-signal-safe work (ioctl, close;
 * no allocation, no stdio), and it must be safe to call more than once
 * and after end_screen. */
#define DM_RESTORE_SYMBOL "DM_RestoreScreen"
typedef void (*DM_RestoreFunc)(void);
DM_EXPORT void DM_RestoreScreen(void);

#ifdef __cplusplus
}
#endif

/* The layout both sides rely on. */
#if defined(__x86_64__)
#ifdef __cplusplus
#define DM_STATIC_ASSERT static_assert
#else
#define DM_STATIC_ASSERT _Static_assert
#endif
DM_STATIC_ASSERT(sizeof(SIFlags) == 128, "SIFlags is 128 bytes");
DM_STATIC_ASSERT(offsetof(SIFlags, module_version) == 2, "module_version");
DM_STATIC_ASSERT(offsetof(SIFlags, bitmap_caps) == 28, "bitmap_caps");
DM_STATIC_ASSERT(offsetof(SIFlags, fill_caps) == 32, "fill_caps");
DM_STATIC_ASSERT(offsetof(SIFlags, line_caps) == 40, "line_caps");
DM_STATIC_ASSERT(offsetof(SIFlags, copy_caps) == 48, "copy_caps");
DM_STATIC_ASSERT(offsetof(SIFlags, text_caps) == 52, "text_caps");
DM_STATIC_ASSERT(offsetof(SIFlags, visual) == 104, "visual");
DM_STATIC_ASSERT(offsetof(SIFlags, screens) == 12, "screens");
DM_STATIC_ASSERT(offsetof(SIFlags, output_name) == 56, "output_name");
DM_STATIC_ASSERT(offsetof(SIVisual, red_mask) == 20, "red_mask");
DM_STATIC_ASSERT(offsetof(SIVisual, blue_shift) == 40, "blue_shift");
DM_STATIC_ASSERT(sizeof(SIColor) == 12, "colour entry is 12 bytes");
DM_STATIC_ASSERT(sizeof(SIRect) == 8, "rectangle is four int16");
DM_STATIC_ASSERT(sizeof(SIFunctions) == 51 * sizeof(void *), "51 slots");
DM_STATIC_ASSERT(offsetof(SIFunctions, end_screen) == 1 * sizeof(void *), "slot 1");
DM_STATIC_ASSERT(offsetof(SIFunctions, set_state) == 7 * sizeof(void *), "slot 7");
DM_STATIC_ASSERT(offsetof(SIFunctions, select_state) == 9 * sizeof(void *), "slot 9");
DM_STATIC_ASSERT(offsetof(SIFunctions, set_colormap) == 14 * sizeof(void *), "slot 14");
DM_STATIC_ASSERT(offsetof(SIFunctions, get_colormap) == 15 * sizeof(void *), "slot 15");
DM_STATIC_ASSERT(offsetof(SIFunctions, copy_area) == 21 * sizeof(void *), "slot 21");
DM_STATIC_ASSERT(offsetof(SIFunctions, draw_bitmap) == 25 * sizeof(void *), "slot 25");
DM_STATIC_ASSERT(offsetof(SIFunctions, bitmap_clip) == 27 * sizeof(void *), "slot 27");
DM_STATIC_ASSERT(offsetof(SIFunctions, fill_rects) == 30 * sizeof(void *), "slot 30");
DM_STATIC_ASSERT(offsetof(SIFunctions, fill_clip) == 32 * sizeof(void *), "slot 32");
DM_STATIC_ASSERT(offsetof(SIFunctions, draw_polyline) == 33 * sizeof(void *), "slot 33");
DM_STATIC_ASSERT(offsetof(SIFunctions, line_clip) == 36 * sizeof(void *), "slot 36");
DM_STATIC_ASSERT(offsetof(SIFunctions, copy_clip) == 38 * sizeof(void *), "slot 38");
DM_STATIC_ASSERT(offsetof(SIFunctions, text_clip) == 43 * sizeof(void *), "slot 43");
DM_STATIC_ASSERT(sizeof(SIFlags) <= SI_FLAGS_SIZE, "flags fit the slot's block");
DM_STATIC_ASSERT(sizeof(SIFunctions) <= SI_FUNCS_SIZE, "table fits the slot's block");
#undef DM_STATIC_ASSERT
#endif

#endif
