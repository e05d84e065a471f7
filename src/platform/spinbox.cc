// placeholder until the widget lands
#include "dt_widgets.h"
#include <Xm/SpinB.h>
WidgetClass dtSpinBoxWidgetClass = nullptr;
Widget DtCreateSpinBox(Widget p, char *name, ArgList a, Cardinal n)
{ return XtCreateWidget(name, dtSpinBoxWidgetClass ? dtSpinBoxWidgetClass : xmSpinBoxWidgetClass, p, a, n); }
