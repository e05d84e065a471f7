// Desktop spin box: an XmSpinBox that makes its own text field
// "<name>_TF" and carries the field's spin settings as its own resources,
// translating the child type (0 numeric, 1 string) to Motif's values.
#include "dt_widgets.h"

#include <Xm/SpinBP.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "numbers.h"

namespace {

// Defines a spin box widget class that builds its text field itself. Initialize turns the
// resources into arguments for the field and SetValues forwards later changes, so the settings
// exist both here and in the field's constraints and must be kept in step. For the position the
// field is the authority, and the member here is a copy refreshed through field_position. A typed
// number becomes the position only when take_typed stores it, on activation or loss of focus.
// VerifyCB and GetValuesHook look at the typed text earlier, so that arrows and queries already
// follow it.
struct SpinPart {
    int child_type;
    int position;
    int minimum;
    int maximum;
    int increment;
    // Holds the caller's table only while Initialize or SetValues runs and is null in between.
    XmStringTable values;
    int num_values;
    Boolean wrap;
    short columns;
    int max_length;
    int edit_mode;
    Boolean editable;
    XtCallbackList activate_callback;
    Widget tf;
};

// The parts must follow the superclass chain in this order, because each superclass reaches its
// own part in the same memory through its own record type.
struct SpinRec {
    CorePart core;
    CompositePart composite;
    ConstraintPart constraint;
    XmManagerPart manager;
    XmSpinBoxPart spinBox;
    SpinPart spin;
};

struct SpinClassRec {
    CoreClassPart core_class;
    CompositeClassPart composite_class;
    ConstraintClassPart constraint_class;
    XmManagerClassPart manager_class;
    XmSpinBoxClassPart spinBox_class;
    struct {
        XtPointer extension;
    } spin_class;
};

inline SpinPart &S(Widget w) { return ((SpinRec *)w)->spin; }

#define OFF(f) XtOffsetOf(SpinRec, spin.f)
// XmRImmediate stores the default value itself in the pointer slot. The default position 0 lies
// outside the default limits 1 to 10, so a plain numeric box starts at 1 after clamp_position. For
// columns and maximum length, 0 means "not set".
XtResource resources[] = {
    {(char *)DtNspinBoxChildType, (char *)DtCSpinBoxChildType, XmRInt, sizeof(int), OFF(child_type),
     XmRImmediate, (XtPointer)DtNUMERIC},
    {(char *)DtNposition, (char *)XmCPosition, XmRInt, sizeof(int), OFF(position), XmRImmediate, (XtPointer)0},
    {(char *)DtNminimumValue, (char *)XmCMinimumValue, XmRInt, sizeof(int), OFF(minimum), XmRImmediate,
     (XtPointer)1},
    {(char *)DtNmaximumValue, (char *)XmCMaximumValue, XmRInt, sizeof(int), OFF(maximum), XmRImmediate,
     (XtPointer)10},
    {(char *)DtNincrementValue, (char *)XmCIncrementValue, XmRInt, sizeof(int), OFF(increment), XmRImmediate,
     (XtPointer)1},
    {(char *)DtNvalues, (char *)XmCValues, XmRXmStringTable, sizeof(XmStringTable), OFF(values), XmRImmediate,
     nullptr},
    {(char *)DtNnumValues, (char *)XmCNumValues, XmRInt, sizeof(int), OFF(num_values), XmRImmediate,
     (XtPointer)0},
    {(char *)DtNwrap, (char *)XmCWrap, XmRBoolean, sizeof(Boolean), OFF(wrap), XmRImmediate, (XtPointer)False},
    {(char *)XmNcolumns, (char *)XmCColumns, XmRShort, sizeof(short), OFF(columns), XmRImmediate,
     (XtPointer)0},
    {(char *)XmNmaxLength, (char *)XmCMaxLength, XmRInt, sizeof(int), OFF(max_length), XmRImmediate,
     (XtPointer)0},
    {(char *)XmNeditMode, (char *)XmCEditMode, XmREditMode, sizeof(int), OFF(edit_mode), XmRImmediate,
     (XtPointer)XmSINGLE_LINE_EDIT},
    {(char *)XmNeditable, (char *)XmCEditable, XmRBoolean, sizeof(Boolean), OFF(editable), XmRImmediate,
     (XtPointer)True},
    {(char *)DtNactivateCallback, (char *)XmCCallback, XmRCallback, sizeof(XtCallbackList),
     OFF(activate_callback), XmRImmediate, nullptr},
};
#undef OFF

void ClassInitialize();
void Initialize(Widget req, Widget w, ArgList, Cardinal *);
Boolean SetValues(Widget old, Widget req, Widget w, ArgList, Cardinal *);
void GetValuesHook(Widget w, ArgList args, Cardinal *n);

} // namespace

// Entries marked XtInherit take over the superclass method when the class is initialized. No
// destroy method is needed for the field, as the Intrinsics destroy children along with their
// parent.
static SpinClassRec spinClassRec = {
    {
        /* superclass */ (WidgetClass)&xmSpinBoxClassRec,
        /* class_name */ (char *)"DtSpinBox",
        /* widget_size */ sizeof(SpinRec),
        /* class_initialize */ ClassInitialize,
        /* class_part_initialize */ nullptr,
        /* class_inited */ False,
        /* initialize */ Initialize,
        /* initialize_hook */ nullptr,
        /* realize */ XtInheritRealize,
        /* actions */ nullptr,
        /* num_actions */ 0,
        /* resources */ resources,
        /* num_resources */ XtNumber(resources),
        /* xrm_class */ NULLQUARK,
        /* compress_motion */ True,
        /* compress_exposure */ XtExposeCompressMaximal,
        /* compress_enterleave */ True,
        /* visible_interest */ False,
        /* destroy */ nullptr,
        /* resize */ XtInheritResize,
        /* expose */ XtInheritExpose,
        /* set_values */ SetValues,
        /* set_values_hook */ nullptr,
        /* set_values_almost */ XtInheritSetValuesAlmost,
        /* get_values_hook */ GetValuesHook,
        /* accept_focus */ XtInheritAcceptFocus,
        /* version */ XtVersion,
        /* callback_private */ nullptr,
        /* tm_table */ XtInheritTranslations,
        /* query_geometry */ XtInheritQueryGeometry,
        /* display_accelerator */ nullptr,
        /* extension */ nullptr,
    },
    {
        /* geometry_manager */ XtInheritGeometryManager,
        /* change_managed */ XtInheritChangeManaged,
        /* insert_child */ XtInheritInsertChild,
        /* delete_child */ XtInheritDeleteChild,
        /* extension */ nullptr,
    },
    {
        /* resources */ nullptr,
        /* num_resources */ 0,
        /* constraint_size */ sizeof(XmSpinBoxConstraintRec),
        /* initialize */ nullptr,
        /* destroy */ nullptr,
        /* set_values */ nullptr,
        /* extension */ nullptr,
    },
    {
        /* translations */ XtInheritTranslations,
        /* syn_resources */ nullptr,
        /* num_syn_resources */ 0,
        /* syn_constraint_resources */ nullptr,
        /* num_syn_constraint_resources */ 0,
        /* parent_process */ XmInheritParentProcess,
        /* extension */ nullptr,
    },
    {nullptr, nullptr},
    {nullptr},
};

WidgetClass dtSpinBoxWidgetClass = (WidgetClass)&spinClassRec;

namespace {

void ClassInitialize()
{
    // The class record leaves this method null, so it is copied from the superclass here, once,
    // before the first instance is created.
    spinClassRec.spinBox_class.get_callback_widget = xmSpinBoxClassRec.spinBox_class.get_callback_widget;
}

// Besides translating the type this repairs the member: a value other than 0 or 1 gives a warning
// and becomes numeric. clamp_position and typed_value rely on the repaired value, so Initialize
// calls this first.
unsigned char motif_child_type(Widget w)
{
    SpinPart &s = S(w);
    if (s.child_type != DtNUMERIC && s.child_type != DtSTRING) {
        XtAppWarning(XtWidgetToApplicationContext(w), "DtSpinBox: spinBoxChildType must be 0 or 1");
        s.child_type = DtNUMERIC;
    }
    return s.child_type == DtSTRING ? (unsigned char)XmSTRING : (unsigned char)XmNUMERIC;
}

void check_edit_mode(Widget w)
{
    if (S(w).edit_mode != XmSINGLE_LINE_EDIT) {
        XtAppWarning(XtWidgetToApplicationContext(w), "DtSpinBox: the field is single-line only");
        S(w).edit_mode = XmSINGLE_LINE_EDIT;
    }
}

// For strings the position is an index: with five values 7 becomes 4, and with none it is 0. For
// numbers the limits are put in order first, because std::clamp needs low <= high; limits given as
// 10 and 1 act like 1 and 10.
int clamp_position(Widget w, int pos)
{
    SpinPart &s = S(w);
    if (s.child_type == DtSTRING)
        return s.num_values > 0 ? std::clamp(pos, 0, s.num_values - 1) : 0;
    return std::clamp(pos, std::min(s.minimum, s.maximum), std::max(s.minimum, s.maximum));
}

// The number typed into a numeric field, when it is one within the limits.
bool typed_value(Widget w, int *out)
{
    SpinPart &s = S(w);
    // String fields have no typed number, and the field does not exist before Initialize has
    // created it.
    if (s.child_type != DtNUMERIC || !s.tf)
        return false;
    char *text = XmTextFieldGetString(s.tf);
    if (!text)
        return false;
    // Blanks around the number are the field's, not the user's.
    std::string_view typed(text);
    // "  42 " becomes "42 " here and "42" two lines on. For a text of blanks only, the view is
    // empty, and npos + 1 wraps to 0 below, which keeps it empty.
    size_t first = typed.find_first_not_of(" \t");
    typed = first == std::string_view::npos ? "" : typed.substr(first);
    typed = typed.substr(0, typed.find_last_not_of(' ') + 1);
    std::optional<long> v = dpy::parse_int(typed, s.minimum, s.maximum);
    // typed is a view into text, so the memory may be freed only after parsing.
    XtFree(text);
    // Without a valid number *out keeps its old value, so callers must look at the result first.
    if (v)
        *out = (int)*v;
    return v.has_value();
}

int field_position(Widget w)
{
    int pos = 0;
    XtVaGetValues(S(w).tf, XmNposition, &pos, NULL);
    return pos;
}

// Make the typed number the position (the toolkit never reads it back).
void take_typed(Widget w)
{
    int v;
    // The field is set only for a valid number that differs from its position. With limits 1 to
    // 10, a typed 50 is refused and the last position stays in force.
    if (typed_value(w, &v) && v != field_position(w))
        XtVaSetValues(S(w).tf, XmNposition, v, NULL);
    S(w).position = field_position(w);
}

void ActivateCB(Widget tf, XtPointer client, XtPointer call)
{
    Widget w = (Widget)client;
    (void)tf;
    // The typed number is taken over first, so that the callbacks get it in cbs.position and also
    // find it when they query the widget.
    take_typed(w);
    DtSpinBoxCallbackStruct cbs;
    cbs.reason = XmCR_ACTIVATE;
    cbs.event = call ? ((XmAnyCallbackStruct *)call)->event : nullptr;
    cbs.position = S(w).position;
    // The callbacks receive the spin box as their widget, not the inner field that was activated.
    XtCallCallbackList(w, S(w).activate_callback, &cbs);
}

void LosingFocusCB(Widget, XtPointer client, XtPointer)
{
    take_typed((Widget)client);
}

// Before an arrow spins: spin from the typed number, not the stale one.
void VerifyCB(Widget w, XtPointer, XtPointer call)
{
    auto *cbs = (XmSpinBoxCallbackStruct *)call;
    SpinPart &s = S(w);
    int typed;
    // When the text and the position agree, the toolkit's own next value is already right.
    if (!typed_value(w, &typed) || typed == field_position(w))
        return;
    int next = typed;
    // With position 3, a typed 7 and increment 2, the up arrow gives 9 rather than 5. Reasons
    // other than next and prior keep the position the toolkit proposed.
    if (cbs->reason == XmCR_SPIN_NEXT)
        next = typed + s.increment;
    else if (cbs->reason == XmCR_SPIN_PRIOR)
        next = typed - s.increment;
    else
        return;
    // Past a limit the value goes to the opposite one with wrap, else it stops there: with limits
    // 1 to 10, 10 + 1 becomes 1 or 10.
    if (next > s.maximum)
        next = s.wrap ? s.minimum : s.maximum;
    if (next < s.minimum)
        next = s.wrap ? s.maximum : s.minimum;
    // The toolkit reads the position back from the callback structure, so this replaces the value
    // it was about to use.
    cbs->position = next;
}

void ValueChangedCB(Widget w, XtPointer, XtPointer)
{
    // After an arrow has spun, only the field knows the new position, so the copy is renewed.
    S(w).position = field_position(w);
}

void Initialize(Widget, Widget w, ArgList, Cardinal *)
{
    SpinPart &s = S(w);
    unsigned char type = motif_child_type(w);
    check_edit_mode(w);
    // Must follow motif_child_type, since the child type decides whether the position is an index
    // or a number.
    s.position = clamp_position(w, s.position);
    std::string name = std::string(XtName(w)) + "_TF";
    Arg a[16];
    Cardinal n = 0;
    XtSetArg(a[n], XmNspinBoxChildType, type); n++;
    // With XmPOSITION_VALUE a numeric position is the value itself, not its distance from the
    // minimum: in the range 1 to 10, 5 means 5.
    XtSetArg(a[n], XmNpositionType, XmPOSITION_VALUE); n++;
    XtSetArg(a[n], XmNwrap, s.wrap); n++;
    XtSetArg(a[n], XmNeditable, s.editable); n++;
    // Only the settings that belong to the child type are passed. At most ten arguments come
    // together, so the array of 16 has room.
    if (type == XmNUMERIC) {
        XtSetArg(a[n], XmNminimumValue, s.minimum); n++;
        XtSetArg(a[n], XmNmaximumValue, s.maximum); n++;
        XtSetArg(a[n], XmNincrementValue, s.increment); n++;
    } else {
        XtSetArg(a[n], XmNvalues, s.values); n++;
        XtSetArg(a[n], XmNnumValues, s.num_values); n++;
    }
    XtSetArg(a[n], XmNposition, s.position); n++;
    if (s.columns > 0) {
        XtSetArg(a[n], XmNcolumns, s.columns); n++;
    }
    if (s.max_length > 0) {
        XtSetArg(a[n], XmNmaxLength, s.max_length); n++;
    }
    s.tf = XtCreateManagedWidget(name.c_str(), xmTextFieldWidgetClass, w, a, n);
    // The first two callbacks sit on the field and need the spin box as client data; the other two
    // sit on the box and find it in their widget argument.
    XtAddCallback(s.tf, XmNactivateCallback, ActivateCB, (XtPointer)w);
    XtAddCallback(s.tf, XmNlosingFocusCallback, LosingFocusCB, (XtPointer)w);
    XtAddCallback(w, XmNmodifyVerifyCallback, VerifyCB, nullptr);
    XtAddCallback(w, XmNvalueChangedCallback, ValueChangedCB, nullptr);
    // Null also lets SetValues recognise a new table, since the old record then holds no table.
    s.values = nullptr; // the field keeps its own copy
}

Boolean SetValues(Widget old, Widget, Widget w, ArgList, Cardinal *)
{
    SpinPart &o = S(old), &s = S(w);
    Arg a[16];
    Cardinal n = 0;
    // The field was created with settings for one type only, so a change is undone with a warning.
    if (s.child_type != o.child_type) {
        XtAppWarning(XtWidgetToApplicationContext(w), "DtSpinBox: spinBoxChildType is fixed at creation");
        s.child_type = o.child_type;
    }
    if (s.edit_mode != o.edit_mode)
        check_edit_mode(w);
    // What changed is passed on to the field's spin-box constraints.
    auto pass_on = [&](String name, XtArgVal now, XtArgVal before) {
        // Unchanged settings are left out, so n counts the arguments that really have to go to the
        // field.
        if (now != before) {
            XtSetArg(a[n], name, now); n++;
        }
    };
    pass_on(XmNminimumValue, s.minimum, o.minimum);
    pass_on(XmNmaximumValue, s.maximum, o.maximum);
    pass_on(XmNincrementValue, s.increment, o.increment);
    if (s.values != o.values || s.num_values != o.num_values) {
        XtSetArg(a[n], XmNvalues, s.values); n++;
        XtSetArg(a[n], XmNnumValues, s.num_values); n++;
    }
    pass_on(XmNwrap, s.wrap, o.wrap);
    pass_on(XmNeditable, s.editable, o.editable);
    pass_on(XmNcolumns, s.columns, o.columns);
    pass_on(XmNmaxLength, s.max_length, o.max_length);
    // Read before the position is added, so it is true when any setting above was passed on. The
    // position is then checked again even if the caller did not touch it: at 8, with the maximum
    // lowered to 5, it becomes 5.
    bool limits = n > 0;
    if (s.position != o.position || limits) {
        s.position = clamp_position(w, s.position);
        XtSetArg(a[n], XmNposition, s.position); n++;
    }
    // New limits and the fitting position go out in one call, so the field does not get the limits
    // with a position outside them.
    if (n)
        XtSetValues(s.tf, a, n);
    s.values = nullptr;
    // The field has the last word on the position, so the copy is read back from it.
    s.position = field_position(w);
    // The box itself needs no redraw for these changes; the field received them through its own
    // XtSetValues.
    return False;
}

void GetValuesHook(Widget w, ArgList args, Cardinal *n)
{
    // Runs after the Intrinsics have copied the resources out and overwrites the position, so a
    // caller sees a valid typed number even before Enter. The argument must point to an int. The
    // query does not change the field's position.
    for (Cardinal i = 0; i < *n; i++)
        if (!strcmp(args[i].name, DtNposition)) {
            int v;
            *(int *)args[i].value = typed_value(w, &v) ? v : field_position(w);
        }
}

} // namespace

Widget DtCreateSpinBox(Widget parent, char *name, ArgList args, Cardinal n)
{
    // The new widget is not managed yet; that is left to the caller. Its text field is, since
    // Initialize creates it managed.
    return XtCreateWidget(name, dtSpinBoxWidgetClass, parent, args, n);
}
