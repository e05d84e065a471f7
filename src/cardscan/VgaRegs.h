// The standard VGA's ports by name, and the few standard registers the
// probes test: one list for the probes, the simulated VGA and the trail.
// (The MDA and CGA answer at the CRTC, mode and status ports of their
// colour and monochrome halves.)  Chip extension registers stay numbers in
// the family that knows them.
#ifndef DPY_CARDSCAN_VGAREGS_H
#define DPY_CARDSCAN_VGAREGS_H

// CRTC bases: the CRTC index is base + 4, its data base + 5, the mode
// control base + 8, input status 1 base + 0x0A.
#define VGA_MONO_BASE        0x3B0
#define VGA_COLOR_BASE       0x3D0
#define VGA_CRTC_INDEX_MONO  0x3B4
#define VGA_CRTC_DATA_MONO   0x3B5
#define VGA_MODE_MONO        0x3B8  // MDA/Hercules mode control
#define VGA_STATUS_MONO      0x3BA  // input status 1, monochrome
#define VGA_CRTC_INDEX_COLOR 0x3D4
#define VGA_CRTC_DATA_COLOR  0x3D5
#define VGA_MODE_COLOR       0x3D8  // CGA mode control
#define VGA_CGA_COLOR        0x3D9  // CGA colour select
#define VGA_STATUS_COLOR     0x3DA  // input status 1, colour

#define VGA_ATTR_INDEX       0x3C0  // attribute controller: index, and data writes
#define VGA_ATTR_DATA_READ   0x3C1
#define VGA_MISC_WRITE       0x3C2  // write: Miscellaneous Output; read: input status 0
#define VGA_STATUS0          0x3C2
#define VGA_ENABLE           0x3C3  // video subsystem enable
#define VGA_SEQ_INDEX        0x3C4
#define VGA_SEQ_DATA         0x3C5
#define VGA_DAC_MASK         0x3C6  // pixel mask; a RAMDAC's hidden command register
#define VGA_DAC_READ_INDEX   0x3C7  // write: read index; read: DAC state
#define VGA_DAC_WRITE_INDEX  0x3C8
#define VGA_DAC_DATA         0x3C9
#define VGA_FEATURE_READ     0x3CA
#define VGA_MISC_READ        0x3CC
#define VGA_GC_INDEX         0x3CE  // graphics controller
#define VGA_GC_DATA          0x3CF

// Standard registers the adapter tests use.
#define CRTC_CURSOR_LOW      0x0F  // cursor location low: all 8 bits on every CRTC
#define CRTC_OFFSET          0x13  // on the MCGA's CRTC, not on the 6845
#define ATTR_COLOR_SELECT    0x14
#define ATTR_PALETTE_SOURCE  0x20  // index bit: the video keeps running

#endif
