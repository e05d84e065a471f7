/*
 * Desktop widgets: a combo box and a spin box with the resources the
 * setup window uses.  Create both with the ordinary toolkit calls:
 *
 *   Widget c = XtCreateManagedWidget("Combo1", dtComboBoxWidgetClass,
 *                                    parent, args, n);
 *
 * ---------------------------------------------------------------------
 * Combo box (dtComboBoxWidgetClass, a subclass of XmForm)
 * ---------------------------------------------------------------------
 * Children:
 *   "Label"      XmLabel, direct child; shows the current choice (or the
 *                label string the program set).  Set its XmNfontList to
 *                change the font of the shown line.  Its width follows the
 *                widest item and the label string, measured with the
 *                Label's font when the box is first managed/realised and
 *                at every later change of items or label string.
 *   "Arrow"      XmArrowButton, direct child; takes the keyboard focus for
 *                the box (XmProcessTraversal on the box lands here).  Its
 *                FocusIn/FocusOut events are passed on to the box, so
 *                focus handlers on the box see the focus arrive there.
 * Opening: a click on the Arrow or the Label, or Down, Space, Return with
 * the focus on the box.  While open, the list has the keyboard; a click
 * anywhere else in the application closes it (that click is swallowed).
 *   "GrabShell"  popup shell (XmGrabShell) holding the scrolled list
 *                "ListSW" / "List".  XtNameToWidget(combo, "*List") finds
 *                the XmList; walking up its parents reaches the popup shell,
 *                whose XtNpopupCallback/XtNpopdownCallback run on each
 *                drop-down and close.
 *
 * Resources (besides XmForm's):
 *   DtNcomboBoxType     int      0 (DtDROP_DOWN_LIST)  the only type; any
 *                                other value is taken as 0 with a warning.
 *   DtNupdateLabel      Boolean  True: the Label shows the selected item
 *                                after every pick and program setting of
 *                                DtNselectedPosition/DtNitems.
 *                                False: the Label shows only XmNlabelString.
 *   DtNsizingString     XmString the Label is always wide enough for this
 *                                text too (a list whose items change keeps
 *                                its width); null: only the items count
 *   XmNlabelString      XmString the Label's text (copied; XtGetValues
 *                                returns a copy the caller frees).
 *   XmNalignment        unsigned char  text alignment in the Label,
 *                                default XmALIGNMENT_CENTER.
 *   XmNorientation      unsigned char  where the list opens:
 *                                XmVERTICAL below the box (arrow points
 *                                down); XmHORIZONTAL (default) to the
 *                                right of the box (arrow points right).
 *   XmNitems, XmNitemCount     the list's items (copied).
 *   XmNvisibleItemCount        rows the dropped-down list shows (def. 1).
 *   DtNselectedPosition int      zero-based selected item.  Setting it
 *                                never calls DtNselectionCallback.  Items,
 *                                count and position may be set in one
 *                                XtSetValues: items are taken first, then
 *                                the position (clamped to the items).
 *   DtNselectionCallback         called exactly once per user pick (a
 *                                click, Space or Return in the dropped-
 *                                down list), also when the picked item is
 *                                the selected one; never for the
 *                                program's own XtSetValues, for moving in
 *                                the list with the arrow keys, or for
 *                                closing the list with Escape or a click
 *                                outside it.  Call data:
 *                                DtComboBoxCallbackStruct (below).
 *
 * Call data layout: item_position, the zero-based picked position, is the
 * FOURTH 32-bit word (byte offset 12) on every ABI, i386 and x86-64 alike,
 * so both cbs->item_position and ((int *)call_data)[3] read it.  The
 * pointers follow the four ints with their natural widths.
 *
 * ---------------------------------------------------------------------
 * Spin box (dtSpinBoxWidgetClass, a subclass of XmSpinBox)
 * ---------------------------------------------------------------------
 * Child: the XmTextField "<name>_TF" (e.g. "spin_width_TF"), a direct
 * child: XtNameToWidget(spin, "spin_width_TF").
 *
 * Resources (forwarded to the text field / its spin-box constraints):
 *   DtNspinBoxChildType int   DtNUMERIC (0, default) or DtSTRING (1).
 *                             Translated: 0 -> XmNUMERIC (3),
 *                             1 -> XmSTRING (2).  Any other value is taken
 *                             as DtNUMERIC with a warning.
 *   DtNposition         int   the shown number (numeric: the value
 *                             itself, minimumValue..maximumValue; string:
 *                             the index into DtNvalues).  Typed text that
 *                             is a number within the limits becomes the
 *                             position on Return, on leaving the field,
 *                             before an arrow spins and on XtGetValues.
 *   DtNminimumValue, DtNmaximumValue, DtNincrementValue   int (1, 10, 1)
 *   DtNvalues, DtNnumValues    items of a DtSTRING box.
 *   DtNwrap             Boolean  default False: spinning stops at the
 *                             limits instead of wrapping round.
 *   XmNcolumns, XmNmaxLength, XmNeditMode, XmNeditable   for the field.
 *   DtNactivateCallback   called when the user presses Return in the
 *                         field (after the typed number became the
 *                         position); call data DtSpinBoxCallbackStruct.
 *   XmNvalueChangedCallback / XmNmodifyVerifyCallback   XmSpinBox's own,
 *                         after / before an arrow spin, with
 *                         XmSpinBoxCallbackStruct (position: the new value).
 */
#ifndef DPY_DT_WIDGETS_H
#define DPY_DT_WIDGETS_H

#include <Xm/Xm.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

extern WidgetClass dtComboBoxWidgetClass;
extern WidgetClass dtSpinBoxWidgetClass;

/* Combo box resources */
#define DtNcomboBoxType        "comboBoxType"
#define DtCComboBoxType        "ComboBoxType"
#define DtNupdateLabel         "updateLabel"
#define DtCUpdateLabel         "UpdateLabel"
#define DtNsizingString        "sizingString"
#define DtCSizingString        "SizingString"
#define DtNselectedPosition    "selectedPosition"
#define DtCSelectedPosition    "SelectedPosition"
#define DtNselectionCallback   "selectionCallback"

#define DtDROP_DOWN_LIST 0

/* Spin box resources */
#define DtNspinBoxChildType    "spinBoxChildType"
#define DtCSpinBoxChildType    "SpinBoxChildType"
#define DtNposition            "position"
#define DtNminimumValue        "minimumValue"
#define DtNmaximumValue        "maximumValue"
#define DtNincrementValue      "incrementValue"
#define DtNvalues              "values"
#define DtNnumValues           "numValues"
#define DtNwrap                "wrap"
#define DtNactivateCallback    "activateCallback"

#define DtNUMERIC 0
#define DtSTRING  1

/* The Motif names the window also passes (same strings). */
#define DtNlabelString         XmNlabelString
#define DtNalignment           XmNalignment
#define DtNorientation         XmNorientation
#define DtNitems               XmNitems
#define DtNitemCount           XmNitemCount
#define DtNvisibleItemCount    XmNvisibleItemCount
#define DtNcolumns             XmNcolumns
#define DtNmaxLength           XmNmaxLength
#define DtNeditMode            XmNeditMode

/* Selection callback data; item_position is the 4th 32-bit word. */
typedef struct {
    int       reason;          /* XmCR_SELECT */
    int       item_count;      /* items in the list */
    int       prev_position;   /* zero-based position before the pick */
    int       item_position;   /* zero-based picked position (offset 12) */
    XEvent   *event;           /* the event that made the pick */
    XmString  item_or_text;    /* the picked item (owned by the box) */
} DtComboBoxCallbackStruct;

#ifdef __cplusplus
static_assert(offsetof(DtComboBoxCallbackStruct, item_position) == 12, "4th 32-bit word");
#else
_Static_assert(offsetof(DtComboBoxCallbackStruct, item_position) == 12, "4th 32-bit word");
#endif

/* Spin box activate callback data (starts like XmAnyCallbackStruct). */
typedef struct {
    int       reason;          /* XmCR_ACTIVATE */
    XEvent   *event;
    int       position;        /* the number now shown */
} DtSpinBoxCallbackStruct;

/* Convenience creators (same as XtCreateWidget with the class). */
Widget DtCreateComboBox(Widget parent, char *name, ArgList args, Cardinal n);
Widget DtCreateSpinBox(Widget parent, char *name, ArgList args, Cardinal n);

#ifdef __cplusplus
}
#endif

#endif
