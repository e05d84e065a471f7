// placeholder until the widget lands
#include "dt_widgets.h"
#include <Xm/Form.h>
#include <Xm/SpinB.h>
WidgetClass dtComboBoxWidgetClass = nullptr;
Widget DtCreateComboBox(Widget p, char *name, ArgList a, Cardinal n)
{ return XtCreateWidget(name, dtComboBoxWidgetClass ? dtComboBoxWidgetClass : xmFormWidgetClass, p, a, n); }
