/* Which probe chip names a vendor-database chipset name stands for. */
#ifndef DPY_ALIAS_H
#define DPY_ALIAS_H

#include "common.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ALIAS_PROBE_NAMES 20

typedef struct ChipAlias {
    const char *chipset;
    const char *probe_names[ALIAS_PROBE_NAMES]; /* null after the last */
} ChipAlias;

/* 24 rows and a terminating row whose chipset is null. */
extern const ChipAlias aliases[25];

/* 1 when the entry at vendor_index suits the detected chip name. */
int is_valid_chip(VendorEntry **vendors, int vendor_index,
                  const char *chipname);

#ifdef __cplusplus
}
#endif

#endif
