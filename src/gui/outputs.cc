// The Outputs part of the window: a drawing of the layout (each output a
// box in proportion, with its name, monitor and mode, the primary marked),
// the picked output's controls (on, primary, where it sits, how it is
// turned), and the mode list and monitor size kept on the picked output.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/LabelG.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/SeparatoG.h>
#include <Xm/Text.h>
#include <Xm/ToggleB.h>

#include "dt_widgets.h"
#include "layout.h"
#include "outputs_part.h"
#include "outputname.h"
#include "outputswinmsg.h"
#include "randr.h"
#include "vga.h"
#include "xmutil.h"

using gui::Args;
using gui::XmStr;
using setup::Layout;
using setup::Output;
using setup::Relation;
using setup::formatted;


// Shows the held layout and edits it one output at a time, the one at part.selected. A control's
// callback asks MayChange, writes into the layout and calls Changed, and RefreshControls then sets
// the widgets from the layout and redraws. The mode list and size controls work the other way:
// their own callbacks update CurrInfo first, and the handlers here copy the result to the picked
// output. OutputsConfigurationRead loads the layout and has to come before CreateOutputsPart,
// which builds nothing without one. ApplyLayout hands the result out through the hook declared
// here.
extern randr::Layout (*apply_layout_source)(void);

namespace {

// The callback receives the index of its entry in part.place_buttons, so the entries must keep
// their order once the menu is built.
struct PlaceButton {
    Widget w;
    Relation rel;
    int target;     // the output it is placed by; -1 for a position
};

// In pixels of the drawing; output is the index in the layout, which stays right when the boxes
// are sorted.
struct Box {
    int x, y, w, h, output;
};

// The state of the one Outputs part. A null form means that the part was not built, and the
// functions that serve it test for that.
struct Part {
    Widget form = nullptr, drawing = nullptr, status = nullptr;
    Widget selector = nullptr, enabled = nullptr, primary = nullptr, place = nullptr,
           angle = nullptr;
    std::vector<Widget> output_buttons;
    std::vector<PlaceButton> place_buttons;
    Widget angle_buttons[4] = {};
    std::vector<Box> boxes;
    // Index into the outputs of the held layout. RefreshControls sets it back to 0 if a newly
    // loaded layout is too short for it.
    int selected = 0;
    // The entry the layout's modes were last matched to; it lets VendorPickedCB tell a real change
    // from a repeated pick.
    int last_vendor = -1;
    XFontStruct *font = nullptr;
    GC gc = nullptr;
    DmMnemonicInfoRec mne[5];
} part;

// Indexed by the numeric value of Relation, so the order must follow that enum.
const char *const kRelationIds[] = {TXT_OUT_AT,    TXT_OUT_RIGHT_OF, TXT_OUT_LEFT_OF,
                                    TXT_OUT_ABOVE, TXT_OUT_BELOW,    TXT_OUT_SAME_AS};
// Indexed by Rotation, like part.angle_buttons and the degrees in ApplyLayout; a change of the
// order must be made in all three.
const char *const kAngleIds[] = {TXT_OUT_NORMAL, TXT_OUT_LEFT, TXT_OUT_RIGHT, TXT_OUT_INVERTED};

Layout &Held() { return setup::held_layout(); }

// The part acts while a layout is held and the entry writes it.
bool Active(const SetupWindow &win) {
    return part.form && !Held().outputs.empty() &&
           setup::writes_layout(vendordata, win.curr_info.vendor_index);
}

void SetLabel(Widget w, const std::string &text) {
    XmStr s(text.c_str());
    XtVaSetValues(w, XmNlabelString, (XmString)s, nullptr);
}

std::string MonitorOf(const Output &o) { return o.monitor_name.empty() ? o.monitor : o.monitor_name; }

// ---- the drawing ----

void Redraw(const setup::Placed &placed) {
    // An unrealized drawing has no window yet. Nothing is lost by returning, since the first
    // Expose draws it.
    if (!part.drawing || !XtIsRealized(part.drawing)) return;
    Display *dpy = XtDisplay(part.drawing);
    Window win = XtWindow(part.drawing);
    Dimension W = 0, H = 0;
    Pixel fg = 0, bg = 0, fill = 0;
    XtVaGetValues(part.drawing, XmNwidth, &W, XmNheight, &H, XmNforeground, &fg, XmNbackground,
                  &bg, XmNtopShadowColor, &fill, nullptr);
    // Made at the first drawing, because a GC needs a window, and kept for later ones. The font
    // may fail to load; the measures below then fall back to fixed numbers, such as a line height
    // of 12.
    if (!part.gc) {
        part.gc = XCreateGC(dpy, win, 0, nullptr);
        part.font = XLoadQueryFont(dpy, "fixed");
        if (part.font) XSetFont(dpy, part.gc, part.font->fid);
    }
    XClearWindow(dpy, win);
    part.boxes.clear();
    const Layout &l = Held();
    const int line = part.font ? part.font->ascent + part.font->descent : 12;
    const int margin = 8, bottom = line + 6;
    std::string off;
    for (const Output &o : l.outputs)
        if (!o.on) off += (off.empty() ? "" : ", ") + o.name;
    // Without an area there is nothing to scale, and the divisions below would be by zero.
    if (placed.width > 0 && placed.height > 0) {
        double sx = (double)(W - 2 * margin) / placed.width;
        double sy = (double)(H - 2 * margin - bottom) / placed.height;
        // The smaller factor fits both ways. A drawing of 420 by 190 with a line height of 12
        // leaves 404 by 156 pixels; a layout of 3840 by 1080 gives 0.105 and 0.144, so 0.105 is
        // used and an output 1920 wide becomes a box about 202 wide.
        double s = std::min(sx, sy);
        int ox = margin + (int)((W - 2 * margin - placed.width * s) / 2);
        int oy = margin;
        for (const setup::Placement &pl : placed.outputs) {
            int i = l.find(pl.name);
            // At least 4 pixels each way, so that a very small output can still be seen and
            // clicked.
            Box b{ox + (int)(pl.x * s), oy + (int)(pl.y * s), std::max(4, (int)(pl.width * s)),
                  std::max(4, (int)(pl.height * s)), i};
            part.boxes.push_back(b);
        }
        // The picked one last, on top of one it shares its place with.
        std::stable_sort(part.boxes.begin(), part.boxes.end(), [](const Box &a, const Box &b) {
            // As false sorts before true, the picked box goes to the end, and the stable sort
            // leaves the others in their order. InputCB depends on this order.
            return (a.output == part.selected) < (b.output == part.selected);
        });
        for (const Box &b : part.boxes) {
            const Output &o = l.outputs[b.output];
            bool picked = b.output == part.selected;
            XSetForeground(dpy, part.gc, picked ? fill : bg);
            XFillRectangle(dpy, win, part.gc, b.x, b.y, b.w, b.h);
            XSetForeground(dpy, part.gc, fg);
            XSetLineAttributes(dpy, part.gc, picked ? 3 : 1, LineSolid, CapButt, JoinMiter);
            XDrawRectangle(dpy, win, part.gc, b.x + 1, b.y + 1, b.w - 3, b.h - 3);
            char mode[32];
            snprintf(mode, sizeof mode, "%dx%d", o.mode.width, o.mode.height);
            std::string lines[] = {o.name, MonitorOf(o), mode,
                                   o.primary ? setup::text(TXT_OUT_PRIMARY_MARK) : ""};
            int y = b.y + 4 + (part.font ? part.font->ascent : 10);
            for (const std::string &t : lines) {
                // A line left out does not advance y, so the next one moves up into its place.
                // This also holds for the width test below.
                if (t.empty() || y + 2 > b.y + b.h) continue;
                int tw = part.font ? XTextWidth(part.font, t.c_str(), (int)t.size()) : 6 * (int)t.size();
                if (tw > b.w - 6) continue;   // a box too narrow for it shows less
                int tx = b.x + (b.w - tw) / 2;
                XDrawString(dpy, win, part.gc, tx, y, t.c_str(), (int)t.size());
                y += line;
            }
            if (o.primary) {   // a filled corner marks the primary
                const int rx = b.x + b.w - 2, by = b.y + b.h - 2;
                XPoint tri[3] = {{(short)rx, (short)by},
                                 {(short)(rx - 12), (short)by},
                                 {(short)rx, (short)(by - 12)}};
                XFillPolygon(dpy, win, part.gc, tri, 3, Convex, CoordModeOrigin);
            }
        }
        XSetLineAttributes(dpy, part.gc, 1, LineSolid, CapButt, JoinMiter);
    }
    // The names of the outputs that are off go into the strip that bottom has kept free below the
    // boxes.
    if (!off.empty()) {
        std::string t = formatted(TXT_OUT_OFF_LIST, off.c_str());
        XSetForeground(dpy, part.gc, fg);
        XDrawString(dpy, win, part.gc, margin, H - 4 - (part.font ? part.font->descent : 2),
                    t.c_str(), (int)t.size());
    }
}

void ExposeCB(Widget, XtPointer, XtPointer call) {
    auto *cbs = static_cast<XmDrawingAreaCallbackStruct *>(call);
    // A count above 0 announces more Expose events of the same series; drawing waits for the last.
    // The resize callback comes here too, without an Expose event, and draws at once.
    if (cbs && cbs->event && cbs->event->type == Expose && cbs->event->xexpose.count > 0) return;
    Redraw(setup::place_outputs(Held()));
}

// ---- the controls of the picked output ----

void RefreshControls(const SetupWindow &win) {
    // Sets the controls from the layout and not from what was clicked, which is why it also serves
    // to take back a refused change.
    if (!part.form) return;
    const bool active = Active(win);
    XtSetSensitive(part.selector, active);
    XtSetSensitive(part.enabled, active);
    XtSetSensitive(part.primary, active);
    XtSetSensitive(part.place, active);
    XtSetSensitive(part.angle, active);
    const Layout &l = Held();
    // Done before the index is used, as the layout may have been loaded again since the last call.
    if (part.selected < 0 || part.selected >= (int)l.outputs.size()) part.selected = 0;
    if (l.outputs.empty()) return;
    const Output &o = l.outputs[part.selected];
    const setup::Placed placed = setup::place_outputs(l);
    XtVaSetValues(part.selector, XmNmenuHistory, part.output_buttons[part.selected], nullptr);
    // False keeps these calls from running EnabledCB and PrimaryCB, which would count the refresh
    // as a change by the user.
    XmToggleButtonSetState(part.enabled, o.on, False);
    XmToggleButtonSetState(part.primary, o.primary, False);
    Widget current = nullptr;
    for (PlaceButton &pb : part.place_buttons) {
        if (pb.target < 0) {
            // The entry shows the real coordinates if the output stands at a position, and 0, 0 if
            // it is placed by another output.
            SetLabel(pb.w, formatted(TXT_OUT_AT, o.relation == Relation::position ? o.x : 0,
                                     o.relation == Relation::position ? o.y : 0));
            if (o.relation == Relation::position) current = pb.w;
            continue;
        }
        // An output cannot be placed by itself, so the entries that name the picked one are
        // hidden.
        bool other = pb.target != part.selected;
        if (other)
            XtManageChild(pb.w);
        else
            XtUnmanageChild(pb.w);
        // The layout refers to the other output by name, while the button has its index, so the
        // names are compared.
        if (other && o.relation == pb.rel && l.outputs[pb.target].name == o.relative_to)
            current = pb.w;
    }
    if (current) XtVaSetValues(part.place, XmNmenuHistory, current, nullptr);
    XtVaSetValues(part.angle, XmNmenuHistory, part.angle_buttons[(int)o.rotation], nullptr);

    std::string status;
    if (!active) {
        status = setup::text(TXT_OUT_ONE_SCREEN);
    } else {
        // The status line has room for the first problem; OutputsReady lists them all.
        std::vector<setup::LayoutProblem> problems = setup::check_layout(l, {});
        if (problems.empty())
            status = formatted(TXT_OUT_SCREEN, placed.width, placed.height);
        else
            status = problems[0].text;
    }
    SetLabel(part.status, status);
    Redraw(placed);
}

// The mode list and the monitor size show the picked output's.
void ShowPickedInControls(SetupWindow &win) {
    CurrInfo &ci = win.curr_info;
    if (!Active(win)) return;
    const Output &o = Held().outputs[part.selected];
    // A negative result means the output's mode is not in the list, and the list then keeps its
    // selection.
    int m = setup::find_mode(o, modedata, ci.mode_count);
    if (m >= 0) {
        // Set directly and not through UpdateChoice, which would count a new choice and might post
        // the memory warning.
        ci.mode_index = m;
        XtVaSetValues(ci.mode_combo, DtNselectedPosition, m, nullptr);
        if (ci.mode_list) XmListSetKbdItemPos(ci.mode_list, m + 1);
    }
    // Showing is no change of the settings.
    const setup::EditState edit = ci.edit;
    setup::MonitorSize s = setup::output_size(o, ci.size_unit);
    ci.mon_width = s.width;
    ci.mon_height = s.height;
    Widget sizes = ci.size_unit == UNIT_INCH ? ci.inch_size_combo : ci.cm_size_combo;
    if (s.choice == SIZE_OTHER) {
        // Done here instead of through GetMonitorSize, which for "Other" would also move the
        // keyboard focus to the width box.
        ci.size_choice = SIZE_OTHER;
        XtVaSetValues(sizes, DtNselectedPosition, SIZE_OTHER, nullptr);
        ShowOtherFields();
    } else {
        // Forced, because two outputs can share a position in the list while the stored size must
        // still be set again.
        win.GetMonitorSize(s.choice, true);
    }
    // Takes back the edited() that GetMonitorSize has called on the way.
    ci.edit = edit;
}

void Pick(SetupWindow &win, int index) {
    if (index < 0 || index >= (int)Held().outputs.size()) return;
    // Set first, since both calls below read it. Picking an output changes no setting, so Changed
    // is not called.
    part.selected = index;
    ShowPickedInControls(win);
    RefreshControls(win);
}

// A change of the layout: unsaved, and to be tested, as another mode is.
void Changed(SetupWindow &win) {
    win.curr_info.edit.new_choice();
    RefreshControls(win);
}

bool MayChange(const SetupWindow &win) {
    if (win.can_edit && Active(win)) return true;
    // The toggle or menu has already changed on the screen by the time its callback runs, so a
    // refusal has to restore it.
    RefreshControls(win);   // back to what it is
    return false;
}

void SelectorCB(Widget, XtPointer client, XtPointer) {
    const WindowValue &v = ValueOf(client);
    Pick(*v.window, (int)v.value);
}

void EnabledCB(Widget, XtPointer client, XtPointer call) {
    SetupWindow &win = WindowOf(client);
    if (!MayChange(win)) return;
    // Takes the toggle's new state from the call data. Whether the layout still makes sense, for
    // instance with an output switched off that others are placed by, is left to check_layout.
    Held().outputs[part.selected].on = static_cast<XmToggleButtonCallbackStruct *>(call)->set;
    Changed(win);
}

void PrimaryCB(Widget, XtPointer client, XtPointer call) {
    SetupWindow &win = WindowOf(client);
    if (!MayChange(win)) return;
    // Exactly one is the primary: another is made it, this one is not
    // unmade.
    if (static_cast<XmToggleButtonCallbackStruct *>(call)->set) {
        setup::make_primary(Held(), part.selected);
        Changed(win);
    } else {
        RefreshControls(win);
    }
}

void PlaceCB(Widget, XtPointer client, XtPointer) {
    const WindowValue &v = ValueOf(client);
    SetupWindow &win = *v.window;
    if (!MayChange(win)) return;
    const PlaceButton &pb = part.place_buttons[(size_t)v.value];
    Output &o = Held().outputs[part.selected];
    // The position entry reads "At 0, 0" unless the output already stands
    // at a position: picking it must put the output where it says.
    if (pb.rel == Relation::position && o.relation != Relation::position) o.x = o.y = 0;
    // Overwritten only after the test above, which needs the relation that held until now.
    o.relation = pb.rel;
    if (pb.target >= 0) {
        o.relative_to = Held().outputs[pb.target].name;
    } else {
        o.relative_to.clear();
    }
    Changed(win);
}

void AngleCB(Widget, XtPointer client, XtPointer) {
    const WindowValue &v = ValueOf(client);
    SetupWindow &win = *v.window;
    if (!MayChange(win)) return;
    // The value is the button's index from CreateOutputsPart, which runs in the order of Rotation.
    Held().outputs[part.selected].rotation = (setup::Rotation)v.value;
    Changed(win);
}

// A mnemonic of a toggle flips it, as a click does.
void ToggleMneCB(Widget w, XtPointer, XtPointer) {
    // True runs the value-changed callback, so the key passes through EnabledCB or PrimaryCB and
    // their MayChange test like a click.
    XmToggleButtonSetState(w, !XmToggleButtonGetState(w), True);
}

void InputCB(Widget, XtPointer client, XtPointer call) {
    auto *cbs = static_cast<XmDrawingAreaCallbackStruct *>(call);
    // The input callback also reports button releases and keys; taking presses alone makes one
    // click one pick.
    if (!cbs || !cbs->event || cbs->event->type != ButtonPress) return;
    int x = cbs->event->xbutton.x, y = cbs->event->xbutton.y;
    // The topmost box under the pointer (drawn last).
    for (auto it = part.boxes.rbegin(); it != part.boxes.rend(); ++it)
        if (x >= it->x && x < it->x + it->w && y >= it->y && y < it->y + it->h) {
            Pick(WindowOf(client), it->output);
            return;
        }
}

// ---- following the other controls ----

void ModePickedCB(Widget, XtPointer client, XtPointer) {
    const SetupWindow &win = WindowOf(client);
    if (!Active(win)) return;
    const CurrInfo &ci = win.curr_info;
    // UpdateChoice has already stored the position and marked the new choice, so what remains is
    // to copy the mode to the picked output.
    if (ci.mode_index >= 0 && ci.mode_index < ci.mode_count)
        setup::set_output_mode(Held().outputs[part.selected], modedata[ci.mode_index]);
    RefreshControls(win);
}

// Serves the lists, the text fields, the spin boxes and the unit toggles alike, because it reads
// the finished values from CurrInfo and not from the call data.
void SizeChangedCB(Widget, XtPointer client, XtPointer) {
    const SetupWindow &win = WindowOf(client);
    if (!Active(win)) return;
    const CurrInfo &ci = win.curr_info;
    setup::set_output_size(Held().outputs[part.selected],
                           {ci.size_choice, ci.size_unit, ci.mon_width, ci.mon_height});
    RefreshControls(win);
}

void VendorPickedCB(Widget, XtPointer client, XtPointer) {
    SetupWindow &win = WindowOf(client);
    CurrInfo &ci = win.curr_info;
    // Picking the same entry again skips the matching of modes, which would otherwise run on an
    // unchanged list. The controls are refreshed in either case, since the entry decides whether
    // the part is active.
    if (ci.vendor_index != part.last_vendor && !Held().outputs.empty()) {
        part.last_vendor = ci.vendor_index;
        // Comes before ShowPickedInControls, which looks up the output's mode in the same
        // modedata.
        setup::adopt_modes(modedata, ci.mode_count, ci.mode_index);
        ShowPickedInControls(win);
    }
    RefreshControls(win);
}

Widget OptionMenu(Widget parent, const char *name, const char *label_id, Widget *pulldown) {
    *pulldown = XmCreatePulldownMenu(parent, const_cast<char *>((std::string(name) + "_pulldown").c_str()),
                                     nullptr, 0);
    XmStr lab(ggt(label_id));
    // An option menu takes its pulldown at creation through XmNsubMenuId, so the pulldown is made
    // first, under the same parent. The caller adds the buttons to it afterwards.
    Args a{{XmNlabelString, (XmString)lab}, {XmNsubMenuId, *pulldown}};
    Widget menu = XmCreateOptionMenu(parent, const_cast<char *>(name), a.get(), a.count());
    XtManageChild(menu);
    return menu;
}

Widget MenuButton(Widget pulldown, const char *name, const std::string &label, XtCallbackProc cb,
                  XtPointer client) {
    XmStr lab(label.c_str());
    Widget b = gui::CreateManaged(xmPushButtonGadgetClass, name, pulldown,
                                  {{XmNlabelString, (XmString)lab}});
    XtAddCallback(b, XmNactivateCallback, cb, client);
    return b;
}

// An option menu's mnemonic: on its label, and the focus to its button.
void MenuMnemonic(DmMnemonicInfoRec *rec, Widget menu, const char *mne_id) {
    SetMnemonic(rec, XmOptionButtonGadget(menu), mne_id, DM_B_MNE_GET_FOCUS);
    if (rsc_table.showMnemonic)
        XtVaSetValues(menu, XmNmnemonic, MnemonicKeysym(ggt(mne_id)), nullptr);
}

// The running X server's name of an output: its modesetting driver calls
// the kernel's HDMI-A-1 HDMI-1, and Unknown-1 None-1.
std::string ServerName(const std::string &kernel) {
    return dpy::xorg_output_name(kernel);
}

// Apply asks through a plain hook, without client data: the one window.
randr::Layout ApplyLayout() {
    randr::Layout out;
    // An empty result says that there is no layout to apply.
    if (!Active(the_window)) return out;
    const Layout &l = Held();
    setup::Placed placed = setup::place_outputs(l);
    // Indexed by Rotation: the value 1, left, gives 90, and the value 2, right, gives 270.
    static const int kDegrees[] = {0, 90, 270, 180};   // normal, left, right, inverted
    for (const Output &o : l.outputs) {
        randr::OutputSetting s;
        s.name = ServerName(o.name);
        s.on = o.on;
        s.width = o.mode.width;
        s.height = o.mode.height;
        s.refresh = o.mode.refresh;
        s.rotation = kDegrees[(int)o.rotation];
        s.primary = o.primary;
        // Placements carry the layout's name of the output, so the comparison uses o.name and not
        // the converted s.name. An output without a placement keeps the x and y that a new
        // OutputSetting has.
        for (const setup::Placement &p : placed.outputs)
            if (p.name == o.name) {
                s.x = p.x;
                s.y = p.y;
            }
        out.push_back(s);
    }
    return out;
}

}  // namespace

void OutputsConfigurationRead(void) {
    SetupWindow &win = the_window;
    CurrInfo &ci = win.curr_info;
    setup::load_layout(modedata, ci.mode_count);
    // The modes were loaded against this entry, so the next VendorPickedCB for it has nothing to
    // match.
    part.last_vendor = ci.vendor_index;
    part.selected = 0;
    const Layout &l = Held();
    // Falls back to the first output if none is marked as primary.
    for (int i = 0; i < (int)l.outputs.size(); i++)
        if (l.outputs[i].primary) part.selected = i;
    // Once Reset or Standard VGA has set the lists from the file, they show
    // the primary as the layout has it.
    if (part.form)
        XtAppAddTimeOut(win.app_context, 0, [](XtPointer client, XtIntervalId *) {
            // Runs from the event loop, after the caller has finished with the lists. At the first
            // read the part does not exist yet, and CreateOutputsPart does the showing itself.
            SetupWindow &w = WindowOf(client);
            ShowPickedInControls(w);
            RefreshControls(w);
        }, &win);
}

void CreateOutputsPart(Widget rc1) {
    // With this return part.form stays null and the apply hook is not set here, so the rest of the
    // window works as for one screen.
    if (!setup::several_outputs() || Held().outputs.empty()) return;
    SetupWindow &win = the_window;
    CurrInfo &ci = win.curr_info;
    const Layout &l = Held();
    gui::CreateManaged(xmSeparatorGadgetClass, "sep", rc1);
    part.form = gui::CreateManaged(xmFormWidgetClass, "outputs", rc1);
    XmStr caption(ggt(TXT_OUT_CAPTION));
    Widget cap = gui::CreateManaged(xmLabelGadgetClass, "cap", part.form,
                                    {{XmNlabelString, (XmString)caption},
                                     {XmNleftAttachment, XmATTACH_FORM},
                                     {XmNtopAttachment, XmATTACH_FORM}});
    // Takes no keyboard focus and keeps its size whatever is drawn, as it has no children to
    // follow.
    part.drawing = gui::CreateManaged(xmDrawingAreaWidgetClass, "outputs_drawing", part.form,
                                      {{XmNwidth, 420},
                                       {XmNheight, 190},
                                       {XmNresizePolicy, XmRESIZE_NONE},
                                       {XmNtraversalOn, False},
                                       {XmNleftAttachment, XmATTACH_WIDGET},
                                       {XmNleftWidget, cap},
                                       {XmNtopAttachment, XmATTACH_FORM}});
    // Expose and resize share one handler, since the scale depends on the size of the drawing and
    // a resize changes every box.
    XtAddCallback(part.drawing, XmNexposeCallback, ExposeCB, &win);
    XtAddCallback(part.drawing, XmNresizeCallback, ExposeCB, &win);
    XtAddCallback(part.drawing, XmNinputCallback, InputCB, &win);

    Widget row = gui::CreateManaged(xmRowColumnWidgetClass, "outputs_rc", part.form,
                                    {{XmNorientation, XmHORIZONTAL},
                                     {XmNpacking, XmPACK_TIGHT},
                                     {XmNleftAttachment, XmATTACH_FORM},
                                     {XmNtopAttachment, XmATTACH_WIDGET},
                                     {XmNtopWidget, part.drawing}});
    Widget pulldown;
    part.selector = OptionMenu(row, "output_menu", TXT_OUT_OUTPUT, &pulldown);
    for (int i = 0; i < (int)l.outputs.size(); i++)
        part.output_buttons.push_back(
            MenuButton(pulldown, "output", l.outputs[i].name, SelectorCB, win.WithValue(i)));
    XmStr en(ggt(TXT_OUT_ENABLED)), pr(ggt(TXT_OUT_PRIMARY));
    part.enabled = gui::CreateManaged(xmToggleButtonWidgetClass, "enabled", row,
                                      {{XmNlabelString, (XmString)en}});
    XtAddCallback(part.enabled, XmNvalueChangedCallback, EnabledCB, &win);
    part.primary = gui::CreateManaged(xmToggleButtonWidgetClass, "primary", row,
                                      {{XmNlabelString, (XmString)pr}});
    XtAddCallback(part.primary, XmNvalueChangedCallback, PrimaryCB, &win);
    part.place = OptionMenu(row, "place_menu", TXT_OUT_PLACED, &pulldown);
    // There is a button for each pair of relation and output, as any output can be the picked one.
    // Three outputs give 5 times 3 buttons, numbers 0 to 14, and the position entry becomes number
    // 15.
    for (int r = (int)Relation::right_of; r <= (int)Relation::same_as; r++)
        for (int t = 0; t < (int)l.outputs.size(); t++) {
            // The entry is added before its button is made, so that size() - 1 is its own index.
            // An index also stays valid when the vector grows and moves, which a pointer to the
            // entry would not.
            part.place_buttons.push_back({nullptr, (Relation)r, t});
            part.place_buttons.back().w =
                MenuButton(pulldown, "place", formatted(kRelationIds[r], l.outputs[t].name.c_str()),
                           PlaceCB, win.WithValue((long)part.place_buttons.size() - 1));
        }
    part.place_buttons.push_back({nullptr, Relation::position, -1});
    part.place_buttons.back().w =
        MenuButton(pulldown, "place", formatted(TXT_OUT_AT, 0, 0), PlaceCB,
                   win.WithValue((long)part.place_buttons.size() - 1));
    part.angle = OptionMenu(row, "angle_menu", TXT_OUT_ANGLE, &pulldown);
    for (int r = 0; r < 4; r++)
        part.angle_buttons[r] =
            MenuButton(pulldown, "angle", setup::text(kAngleIds[r]), AngleCB, win.WithValue(r));
    part.status = gui::CreateManaged(xmLabelGadgetClass, "outputs_status", part.form,
                                     {{XmNalignment, XmALIGNMENT_BEGINNING},
                                      {XmNleftAttachment, XmATTACH_FORM},
                                      {XmNtopAttachment, XmATTACH_WIDGET},
                                      {XmNtopWidget, row}});

    // The records are cleared before they are filled; the 5 passed to RegisterMnemonics must match
    // the number filled here.
    memset(part.mne, 0, sizeof part.mne);
    MenuMnemonic(&part.mne[0], part.selector, TXT_OUT_OUTPUT_MNE);
    SetMnemonic(&part.mne[1], part.enabled, TXT_OUT_ENABLED_MNE,
                DM_B_MNE_GET_FOCUS | DM_B_MNE_ACTIVATE_CB, ToggleMneCB, &win);
    SetMnemonic(&part.mne[2], part.primary, TXT_OUT_PRIMARY_MNE,
                DM_B_MNE_GET_FOCUS | DM_B_MNE_ACTIVATE_CB, ToggleMneCB, &win);
    MenuMnemonic(&part.mne[3], part.place, TXT_OUT_PLACED_MNE);
    MenuMnemonic(&part.mne[4], part.angle, TXT_OUT_ANGLE_MNE);
    RegisterMnemonics(part.form, part.mne, 5);
    mini_help_array[HELP_OUTPUTS] = ggt(TXT_HELP_OUTPUTS);
    XtPointer help = win.WithValue(HELP_OUTPUTS);
    // Event handlers need a widget with a window. The button of an option menu is a gadget, and
    // the XtIsWidget test leaves it out.
    for (Widget w : {XmOptionButtonGadget(part.selector), part.enabled, part.primary,
                     XmOptionButtonGadget(part.place), XmOptionButtonGadget(part.angle)})
        if (XtIsWidget(w)) XtAddEventHandler(w, FocusChangeMask, False, MiniHelpEH, help);

    // The mode list and the size controls act on the picked output: their
    // own callbacks run first, then these take the result over.
    XtAddCallback(ci.mode_combo, DtNselectionCallback, ModePickedCB, &win);
    // Xt runs callbacks in the order they were added, so the vendor list, the mode list and the
    // size controls must have been created, with their own callbacks, before this function is
    // called.
    XtAddCallback(ci.vendor_combo, DtNselectionCallback, VendorPickedCB, &win);
    for (Widget w : {ci.inch_size_combo, ci.cm_size_combo})
        XtAddCallback(w, DtNselectionCallback, SizeChangedCB, &win);
    // Tested because the lookup of the text field inside the spin box can fail.
    for (Widget w : {ci.width_text, ci.height_text})
        if (w) XtAddCallback(w, XmNlosingFocusCallback, SizeChangedCB, &win);
    for (Widget w : {ci.width_spin, ci.height_spin})
        XtAddCallback(w, DtNactivateCallback, SizeChangedCB, &win);
    for (Widget w : {ci.inch_toggle, ci.cm_toggle})
        XtAddCallback(w, XmNvalueChangedCallback, SizeChangedCB, &win);

    // Set here, so Apply gets a layout from this part only if the part was built.
    apply_layout_source = ApplyLayout;
    ShowPickedInControls(win);
    RefreshControls(win);
}

bool OutputsReady(const SetupWindow &win, Widget w) {
    // A part that is not active has no say, so the layout cannot hold up the caller.
    if (!Active(win)) return true;
    std::vector<setup::LayoutProblem> problems = setup::check_layout(Held(), {});
    if (problems.empty()) return true;
    std::string all;
    for (const setup::LayoutProblem &p : problems) all += (all.empty() ? "" : "\n") + p.text;
    // Created at the first problem and kept; later calls change its message and show it again.
    static Widget dialog;
    if (!dialog) {
        dialog = XmCreateErrorDialog(win.curr_info.toplevel, const_cast<char *>("outputs_dialog"),
                                     nullptr, 0);
        XtUnmanageChild(XmMessageBoxGetChild(dialog, XmDIALOG_CANCEL_BUTTON));
        XtUnmanageChild(XmMessageBoxGetChild(dialog, XmDIALOG_HELP_BUTTON));
        XmStr title(ggt(TXT_OUT_TITLE)), ok(ggt(TXT_OK));
        XtVaSetValues(dialog, XmNdialogTitle, (XmString)title, XmNokLabelString, (XmString)ok,
                      nullptr);
    }
    (void)w;
    XmString msg = MessageString(formatted(TXT_OUT_PROBLEMS, all.c_str()).c_str());
    XtVaSetValues(dialog, XmNmessageString, msg, nullptr);
    // The dialog has its own copy of the string after XtVaSetValues, so this one is freed.
    XmStringFree(msg);
    XtManageChild(dialog);
    // Managing the dialog does not wait for an answer: the caller gets false at once and has to
    // stop what it was about to do.
    return false;
}
