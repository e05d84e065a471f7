// placeholder until the service lands
#include "desktop.h"
int DmRegisterMnemonic(Widget, DmMnemonicInfo, int n) { return n; }
int DmRegisterMnemonicWithGrab(Widget, DmMnemonicInfo, int n) { return n; }
