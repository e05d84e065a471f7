// Keyboard mnemonics outside menus: Alt+key performs a record's operation
// for the shell the record belongs to.  Key presses are looked at before
// the toolkit dispatches them, so a matched key never reaches the focused
// widget.
#include "desktop.h"

#include <Xm/BulletinB.h>
#include <Xm/DialogS.h>
#include <Xm/PushB.h>
#include <Xm/ToggleB.h>
#include <Xm/ToggleBG.h>
#include <X11/IntrinsicP.h>
#include <X11/CompositeP.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

// Runs the operation of a registered record when its Alt key is pressed. register_records files
// the records under their shell and has install put Dispatch in front of the display's key-press
// dispatcher. Dispatch offers each key press to handle_key, which chooses the shell or a modal
// dialog as scope and looks for a matching record; what it declines goes on to the earlier
// dispatcher. The state is shared through registrations and displays. Destroy callbacks remove an
// owner's registrations and clear the widget in single records, so that no key press uses a
// destroyed widget.
struct Record {
    Widget w;
    // Bits of DM_B_MNE_*; several may be set, and perform tests each in turn.
    int op;
    KeySym key;        // lower case
    XtCallbackProc cb;
    XtPointer cd;
};

struct Registration {
    Widget owner;      // the widget the records were registered on
    Widget shell;      // its shell: the records' scope
    std::vector<Record> records;
};

struct DisplayState {
    XtEventDispatchProc previous = nullptr;
    unsigned alt_mask = Mod1Mask;
    unsigned num_mask = 0;   // the modifier carrying Num Lock, if any
};

// Kept in order of registration, which decides between records with the same key: the first
// eligible one acts.
std::vector<std::unique_ptr<Registration>> registrations;
// An entry made by install also marks the display as having Dispatch in place.
std::map<Display *, DisplayState> displays;

Widget shell_of(Widget w)
{
    while (w && !XtIsShell(w))
        w = XtParent(w);
    return w;
}

// One character of the mnemonic text as a lower-case keysym: Latin-1 for
// single bytes, else the UTF-8 character.
KeySym key_of(const char *text, unsigned short len)
{
    if (!text || !len || !*text)
        return NoSymbol;
    const unsigned char *s = (const unsigned char *)text;
    unsigned cp = s[0];
    // The UTF-8 bytes C3 A9 give 3 after the mask 0x1F, then (3 << 6) | 0x29 = 0xE9. The single
    // Latin-1 byte E9 skips this branch and ends at the same value. The test i < len stops a
    // cut-off sequence at the end of the text.
    if (len > 1 && cp >= 0xC0) {
        int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : 1;
        cp &= 0x3F >> extra;
        for (int i = 1; i <= extra && i < len; i++)
            cp = (cp << 6) | (s[i] & 0x3F);
    }
    // Latin-1 keysyms equal their character codes; other characters use the Unicode keysym range,
    // so U+0416 becomes 0x01000416.
    KeySym sym = cp < 0x100 ? cp : (0x01000000 | cp);
    KeySym lower, upper;
    XConvertCase(sym, &lower, &upper);
    return lower;
}

// The modifier bit whose keys include a or b; the map is the server's,
// fetched once for all the lookups.
unsigned modifier_of(Display *dpy, const XModifierKeymap *map, KeySym a, KeySym b)
{
    KeyCode ka = XKeysymToKeycode(dpy, a), kb = XKeysymToKeycode(dpy, b);
    // Rows 0 to 2 of the map are Shift, Lock and Control, so the search starts at Mod1. A hit in
    // row 3 returns 1 << 3, which is Mod1Mask.
    for (int m = 3; m < 8; m++)
        for (int k = 0; k < map->max_keypermod; k++) {
            KeyCode kc = map->modifiermap[m * map->max_keypermod + k];
            // Unused slots in the map are 0, and so is the keycode of a keysym the keyboard lacks;
            // without the kc test the two would match.
            if (kc && (kc == ka || kc == kb))
                return 1u << m;
        }
    return 0;
}

bool eligible(const Record &r)
{
    if (!r.w || r.key == NoSymbol || !XtIsSensitive(r.w))
        return false;
    // One unmanaged ancestor below the shell is enough to hide the widget, so the whole chain is
    // tested.
    for (Widget x = r.w; x && !XtIsShell(x); x = XtParent(x))
        if (!XtIsManaged(x))
            return false;
    return true;
}

bool is_modal_dialog(Widget shell)
{
    if (!XtIsSubclass(shell, xmDialogShellWidgetClass))
        return false;
    WidgetList kids = nullptr;
    Cardinal n = 0;
    XtVaGetValues(shell, XmNchildren, &kids, XmNnumChildren, &n, NULL);
    for (Cardinal i = 0; i < n; i++) {
        Widget k = kids[i];
        // An unmanaged bulletin board means that its dialog is not up, whatever its style.
        if (!XtIsManaged(k) || !XtIsSubclass(k, xmBulletinBoardWidgetClass))
            continue;
        unsigned char style = XmDIALOG_MODELESS;
        XtVaGetValues(k, XmNdialogStyle, &style, NULL);
        if (style != XmDIALOG_MODELESS && style != XmDIALOG_WORK_AREA)
            return true;
    }
    return false;
}

// The deepest managed modal dialog shell popped up under w, if any.
Widget find_modal(Widget w, int depth, int *best_depth)
{
    Widget best = nullptr;
    // Gadgets have no core part, so the popup list may be read only from real widgets.
    if (XtIsWidget(w)) {
        for (Cardinal i = 0; i < w->core.num_popups; i++) {
            Widget p = w->core.popup_list[i];
            // best_depth is shared by the whole search and starts at -1. With >=, a dialog found
            // later at the same depth replaces the earlier one.
            if (is_modal_dialog(p) && depth >= *best_depth) {
                best = p;
                *best_depth = depth;
            }
            // A recursive call returns a widget only if it reached at least the best depth so far,
            // so its result may replace best without another comparison.
            if (Widget inner = find_modal(p, depth + 1, best_depth))
                best = inner;
        }
    }
    if (XtIsComposite(w)) {
        CompositeWidget cw = (CompositeWidget)w;
        for (Cardinal i = 0; i < cw->composite.num_children; i++)
            if (Widget inner = find_modal(cw->composite.children[i], depth + 1, best_depth))
                best = inner;
    }
    return best;
}

Widget top_shell(Widget w)
{
    Widget top = shell_of(w);
    while (top && XtParent(top))
        top = shell_of(XtParent(top));
    return top;
}

// The record is passed by value because a callback may register records or destroy widgets and so
// change the vectors it came from. Focus moves first, then the button's own callbacks run, then
// the record's.
void perform(Record r, XEvent *ev)
{
    if (r.op & DM_B_MNE_GET_FOCUS)
        XmProcessTraversal(r.w, XmTRAVERSE_CURRENT);
    if (r.op & DM_B_MNE_ACTIVATE_BTN) {
        XmPushButtonCallbackStruct cbs{};
        cbs.reason = XmCR_ACTIVATE;
        cbs.event = ev;
        cbs.click_count = 1;
        XtCallCallbacks(r.w, XmNactivateCallback, &cbs);
    }
    if ((r.op & DM_B_MNE_ACTIVATE_CB) && r.cb) {
        if (XmIsToggleButton(r.w) || XmIsToggleButtonGadget(r.w)) {
            XmToggleButtonCallbackStruct cbs{};
            cbs.reason = XmCR_VALUE_CHANGED;
            cbs.event = ev;
            // The toggle is not flipped here; set reports the state it has at this moment.
            cbs.set = XmToggleButtonGetState(r.w);
            r.cb(r.w, r.cd, &cbs);
        } else {
            XmAnyCallbackStruct cbs{};
            cbs.reason = XmCR_ACTIVATE;
            cbs.event = ev;
            r.cb(r.w, r.cd, &cbs);
        }
    }
}

bool handle_key(XEvent *ev)
{
    Display *dpy = ev->xkey.display;
    DisplayState &ds = displays[dpy];
    unsigned state = ev->xkey.state;
    // Alt together with Control is left to the toolkit.
    if (!(state & ds.alt_mask) || (state & ControlMask))
        return false;
    Widget target = XtWindowToWidget(dpy, ev->xkey.window);
    Widget shell = shell_of(target);
    if (!shell)
        return false;

    // While a modal dialog is up, its records are the only ones that act.
    int depth = -1;
    Widget modal = find_modal(top_shell(shell), 0, &depth);
    Widget scope = shell;
    // The dialog takes over only if the shell that got the key is among its ancestors. A dialog
    // popped up from another branch leaves the scope at that shell.
    if (modal && modal != shell) {
        for (Widget s = shell_of(XtParent(modal)); s; s = XtParent(s) ? shell_of(XtParent(s)) : nullptr)
            if (s == shell) {
                scope = modal;
                break;
            }
    }

    // Index 0 is the unshifted keysym, so Shift and Caps Lock make no difference to the match.
    KeySym sym = XLookupKeysym(&ev->xkey, 0), lower, upper;
    XConvertCase(sym, &lower, &upper);
    // A mnemonic key of the scope is never typed, even while its widget
    // is hidden or insensitive.
    bool known = false;
    for (auto &reg : registrations) {
        if (reg->shell != scope)
            continue;
        for (const Record &r : reg->records) {
            if (r.key != lower)
                continue;
            known = true;
            // An ineligible record does not end the search, since a later one with the same key
            // may act. After perform the function must return at once, as the callbacks may have
            // invalidated both loops' iterators.
            if (eligible(r)) {
                perform(r, ev);
                return true;
            }
        }
    }
    return known;
}

Boolean Dispatch(XEvent *ev)
{
    if (ev->type == KeyPress && handle_key(ev))
        return True;
    XtEventDispatchProc prev = displays[ev->xany.display].previous;
    return prev ? prev(ev) : XtDispatchEventToWidget(XtWindowToWidget(ev->xany.display, ev->xany.window), ev);
}

DisplayState &install(Display *dpy)
{
    auto [it, fresh] = displays.try_emplace(dpy);
    DisplayState &ds = it->second;
    // Dispatch may be installed only once per display: a second time it would be recorded as its
    // own predecessor and call itself without end.
    if (!fresh)
        return ds;
    XModifierKeymap *map = XGetModifierMapping(dpy);
    ds.alt_mask = modifier_of(dpy, map, XK_Alt_L, XK_Alt_R);
    if (!ds.alt_mask)
        ds.alt_mask = Mod1Mask;
    ds.num_mask = modifier_of(dpy, map, XK_Num_Lock, XK_Num_Lock);
    XFreeModifiermap(map);
    ds.previous = XtSetEventDispatcher(dpy, KeyPress, Dispatch);
    return ds;
}

void OwnerDestroyed(Widget w, XtPointer, XtPointer)
{
    // A widget that registered several times has this callback several times; the first call
    // removes all its registrations and the others find nothing.
    registrations.erase(std::remove_if(registrations.begin(), registrations.end(),
                                       [w](const auto &r) { return r->owner == w; }),
                        registrations.end());
}

void RecordWidgetDestroyed(Widget w, XtPointer, XtPointer)
{
    // The record stays, with a null widget. eligible then rejects it, but handle_key still
    // swallows its key.
    for (auto &reg : registrations)
        for (Record &r : reg->records)
            if (r.w == w)
                r.w = nullptr;
}

void grab_keys(Widget shell, Display *dpy, KeySym key, const DisplayState &ds)
{
    KeySym lower, upper;
    XConvertCase(key, &lower, &upper);
    for (KeySym k : {lower, upper}) {
        KeyCode kc = XKeysymToKeycode(dpy, k);
        if (!kc)
            continue;
        // A passive grab matches the modifier state exactly, so each combination of Caps Lock, Num
        // Lock and Shift needs its own: 2 x 2 x 2 = 8 per keycode.
        for (unsigned lock : {0u, (unsigned)LockMask})
            for (unsigned n : {0u, ds.num_mask})
                for (unsigned shift : {0u, (unsigned)ShiftMask})
                    XtGrabKey(shell, kc, ds.alt_mask | lock | n | shift, False, GrabModeAsync, GrabModeAsync);
        if (lower == upper)
            break;
    }
}

// Returns how many records were kept. Those without a widget or a usable mnemonic are skipped, so
// three records with one blank text give 2.
int register_records(Widget w, DmMnemonicInfo recs, int n, bool grab)
{
    if (!w || !recs || n <= 0)
        return 0;
    Widget shell = shell_of(w);
    if (!shell)
        return 0;
    Display *dpy = XtDisplay(shell);
    const DisplayState &ds = install(dpy);
    auto reg = std::make_unique<Registration>();
    reg->owner = w;
    reg->shell = shell;
    for (int i = 0; i < n; i++) {
        const DmMnemonicInfoRec &in = recs[i];
        KeySym key = key_of(in.mne, in.mne_len);
        if (!in.w || key == NoSymbol)
            continue;
        reg->records.push_back({in.w, in.op, key, in.cb, in.cd});
        XtAddCallback(in.w, XtNdestroyCallback, RecordWidgetDestroyed, nullptr);
        if (grab)
            grab_keys(shell, dpy, key, ds);
    }
    // Counted before the move below leaves reg empty.
    int kept = (int)reg->records.size();
    XtAddCallback(w, XtNdestroyCallback, OwnerDestroyed, nullptr);
    registrations.push_back(std::move(reg));
    return kept;
}

} // namespace

extern "C" int DmRegisterMnemonic(Widget w, DmMnemonicInfo records, int n)
{
    return register_records(w, records, n, false);
}

extern "C" int DmRegisterMnemonicWithGrab(Widget w, DmMnemonicInfo records, int n)
{
    return register_records(w, records, n, true);
}
