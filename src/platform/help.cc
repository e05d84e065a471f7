// placeholder until the help window lands
#include "desktop.h"
int Dti_Initialize(Widget, DtRealpathProc, DtBasenameProc, DtDirnameProc) { return 1; }
int DtEnqueueRequest(Screen *, Atom, Atom, Window, DtRequest *) { return 0; }
