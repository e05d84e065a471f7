// The rows of the main window below its lists, and their alignment: the
// detected chip line, the monitor size row, the mini-help area.
#include <langinfo.h>
#include <string>

#include <Xm/Form.h>
#include <Xm/LabelG.h>
#include <Xm/RowColumn.h>
#include <Xm/SeparatoG.h>
#include <Xm/Text.h>

#include "dt_widgets.h"
#include "vga.h"
#include "xmutil.h"

using gui::Args;
using gui::XmStr;

namespace {

// The character set a label's text has to be in: the locale's when the label
// draws through a font set; Latin-1 when through one 8-bit font (as the
// English resources have it), which shows each byte as its Latin-1 glyph.
std::string LabelCharset(Widget w) {
    XmFontList fonts = nullptr;
    XtVaGetValues(w, XmNfontList, &fonts, nullptr);
    XmFontContext ctx;
    bool font_set = false;
    if (fonts && XmFontListInitFontContext(&ctx, fonts)) {
        if (XmFontListEntry e = XmFontListNextEntry(ctx)) {
            XmFontType type;
            XmFontListEntryGetFont(e, &type);
            font_set = type != XmFONT_IS_FONT;
        }
        XmFontListFreeFontContext(ctx);
    }
    return font_set ? nl_langinfo(CODESET) : "ISO-8859-1";
}

// Left edge of a label's text in shell coordinates (alignment beginning).
int TextLeft(Widget w) {
    Dimension ht = 0, st = 0, mw = 0, ml = 0;
    XtVaGetValues(w, XmNhighlightThickness, &ht, XmNshadowThickness, &st,
                  XmNmarginWidth, &mw, XmNmarginLeft, &ml, nullptr);
    int x = ht + st + mw + ml;
    for (Widget p = w; p && !XtIsShell(p); p = XtParent(p)) {
        Position px = 0;
        Dimension bw = 0;
        XtVaGetValues(p, XmNx, &px, XmNborderWidth, &bw, nullptr);
        x += px + bw;
    }
    return x;
}

}  // namespace

Widget Separator(Widget parent) {
    return gui::CreateManaged(xmSeparatorGadgetClass, "sep", parent,
                              {{XmNorientation, XmHORIZONTAL}});
}

// The chip line in the label's character set: a generic VGA may get its
// PCI device's name.
void NameGenericBoard(Widget chip_cap) {
    Widget msg = XtNameToWidget(XtParent(chip_cap), "msg");
    if (!msg) return;
    std::string line = setup::detected_chip_line(chipname, LabelCharset(msg));
    if (line == setup::detected_chip(chipname)) return;
    XmStr text(line.c_str());
    XtVaSetValues(msg, XmNlabelString, (XmString)text, nullptr);
}

void BuildSizeRow(Widget rc1, DmMnemonicInfoRec *mne) {
    Widget form = gui::CreateManaged(xmFormWidgetClass, "form", rc1);
    XmStr caption(ggt(TXT_MON_SIZE));
    Widget cap1 = gui::CreateManaged(
        xmLabelGadgetClass, "cap1", form,
        {{XmNlabelString, (XmString)caption}, {XmNalignment, XmALIGNMENT_END},
         {XmNrecomputeSize, False}, {XmNleftAttachment, XmATTACH_FORM},
         {XmNtopAttachment, XmATTACH_FORM}});
    Widget rc2 = gui::CreateManaged(
        xmRowColumnWidgetClass, "rc2", form,
        {{XmNorientation, XmHORIZONTAL}, {XmNpacking, XmPACK_TIGHT},
         {XmNleftAttachment, XmATTACH_WIDGET}, {XmNleftWidget, cap1},
         {XmNtopAttachment, XmATTACH_FORM}});

    CurrInfo &ci = *infoptr;
    ci.inch_size_combo = CreateMonitorComboBox(rc2, monitor_size_inch, GetMonitorSize);
    ci.cm_size_combo = CreateMonitorComboBox(rc2, monitor_size_cm, GetMonitorSize);
    XtUnmanageChild(ci.cm_size_combo);
    // Both size lists answer to one mnemonic: the managed one takes the focus.
    SetMnemonic(&mne[MNE_INCH_SIZE], ci.inch_size_combo, TXT_MON_SIZE_MNE,
                DM_B_MNE_GET_FOCUS | DM_B_MNE_SHARED, nullptr, nullptr, cap1);
    SetMnemonic(&mne[MNE_CM_SIZE], ci.cm_size_combo, TXT_MON_SIZE_MNE,
                DM_B_MNE_GET_FOCUS);
    CreateTextWidgets(rc2, &mne[MNE_WIDTH], &mne[MNE_HEIGHT]);
    CreateMonitorRadioBox(rc2, &mne[MNE_INCH], &mne[MNE_CM]);

    XtVaSetValues(ci.inch_size_combo, DtNselectedPosition, ci.size_choice, nullptr);
    if (ci.size_choice == SIZE_OTHER) ShowOtherFields();
}

Widget BuildMiniHelp(Widget rc1) {
    Args a{{XmNeditable, False},
           {XmNeditMode, XmMULTI_LINE_EDIT},
           {XmNcursorPositionVisible, False},
           {XmNwordWrap, True},
           {XmNscrollVertical, True},
           {XmNscrollHorizontal, False},
           // Nothing can be dropped on a read-only text, so no scrolling
           // under a drag either (its drop site costs round trips).
           {XmNautoDragModel, XmAUTO_DRAG_DISABLED}};
    Widget t = XmCreateScrolledText(rc1, const_cast<char *>("mini-help"),
                                    a.get(), a.count());
    XtManageChild(t);
    return t;
}

// Captions of the detected lines and the memory row share one size.  The
// labels know their size when they are created: this runs before the first
// layout, which then places them once.
void AlignCaptions(Widget chip_cap, Widget mem_cap, Widget detmem_cap, Widget mon_cap) {
    Dimension w = 0, h = 0;
    GetMax(chip_cap, &w, &h);
    GetMax(mem_cap, &w, &h);
    GetMax(detmem_cap, &w, &h);
    GetMax(mon_cap, &w, &h);
    for (Widget c : {chip_cap, mem_cap, detmem_cap, mon_cap})
        XtVaSetValues(c, XmNrecomputeSize, False, XmNwidth, w, XmNheight, h,
                      nullptr);
}

// The memory caption and its radio box share a height, as do "cap1" and
// "rc2": the boxes have theirs from the first layout.
void AlignColumns(Widget mem_cap, Widget radio) {
    Dimension w2 = 0, h2 = 0;
    GetMax(mem_cap, &w2, &h2);
    GetMax(radio, &w2, &h2);
    XtVaSetValues(mem_cap, XmNrecomputeSize, False, XmNheight, h2, nullptr);
    XtVaSetValues(radio, XmNheight, h2, nullptr);

    Widget cap1 = XtNameToWidget(infoptr->toplevel, "*form.cap1");
    Widget rc2 = XtNameToWidget(infoptr->toplevel, "*form.rc2");
    if (cap1 && rc2) {
        Dimension w3 = 0, h3 = 0;
        GetMax(cap1, &w3, &h3);
        GetMax(rc2, &w3, &h3);
        XtVaSetValues(cap1, XmNrecomputeSize, False, XmNheight, h3, nullptr);
        XtVaSetValues(rc2, XmNheight, h3, nullptr);
    }
}

// The header's columns over the shown line: the header's leading space
// stands for the combo box's own inset, whatever the margins come to.
void AlignHeader(Widget hdr, Widget combo) {
    Widget label = combo ? XtNameToWidget(combo, "Label") : nullptr;
    if (!hdr || !label) return;
    int space_w = XmStringWidth(rsc_table.thisFixedFont, XmStr(" "));
    int delta = TextLeft(hdr) + space_w - TextLeft(label);
    Widget moved = delta > 0 ? label : hdr;
    Dimension ml = 0;
    XtVaGetValues(moved, XmNmarginLeft, &ml, nullptr);
    XtVaSetValues(moved, XmNmarginLeft, (Dimension)(ml + (delta > 0 ? delta : -delta)),
                  nullptr);
}
