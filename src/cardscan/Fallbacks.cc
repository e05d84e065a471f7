// Weak stand-ins for the family descriptors, replaced at link time by the
// strong definitions in the family files.  A stand-in never finds its chip.
#include "Probe.h"

namespace {
int not_present(int *)
{
    return 0;
}
}  // namespace

#define FALLBACK(obj, nm, cnt, hi, bios, co) \
    __attribute__((weak)) ProbeDescriptor obj = {nm, not_present, NullEntry, nullptr, cnt, hi, bios, co}

FALLBACK(I128_Descriptor, "Number 9", 0, 0, 0, 0);
FALLBACK(Mga_Descriptor, "Matrox", 0, 0, 0, 0);
FALLBACK(S3_Descriptor, "S3", 0, 0, 0, 0);
FALLBACK(Tseng_Descriptor, "Tseng", 0, 0, 0, 0);
FALLBACK(Cirrus_Descriptor, "Cirrus", 0, 0, 0, 0);
FALLBACK(ATI_Descriptor, "ATI", 0, 0, 1, 1);
FALLBACK(Trident_Descriptor, "Trident", 0, 0, 0, 0);
FALLBACK(WD_Descriptor, "WD", 0, 0, 0, 0);
FALLBACK(Compaq_Descriptor, "Compaq", 0, 1, 1, 0);
FALLBACK(NCR_Descriptor, "NCR", 0, 0, 0, 0);
FALLBACK(ATIMach_Descriptor, "ATI_Mach", 0, 1, 0, 1);
FALLBACK(IBM8514_Descriptor, "8514/A", 0, 1, 0, 0);

// Bt485 unless the Compaq probe learnt otherwise; without it, nothing did.
__attribute__((weak)) int Compaq_RAMDAC(void)
{
    return 0x4E;
}
