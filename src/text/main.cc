// dpytune-text: the display configuration from a text console or over ssh,
// for when the X server does not start.  The same layers as the window:
// the vendor database, the modes, the configuration reader and writer, the
// probe, the mode test and the Save with the vendor's commands and backup.
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "apply.h"
#include "text.h"
#include "textmsg.h"

using namespace text;

namespace {

State *session;

// What this run generated goes with it, whichever way it ends.
void RemoveGenerated() {
    if (session && session->newfile) setup::remove_generated(session->newfile);
}

void EndBySignal(int sig) {
    if (session && session->newfile) unlink(session->newfile);
    _exit(128 + sig);
}

void Usage(FILE *to, const char *argv0) {
    fprintf(to, "%s\n", formatted(TXT_T_USAGE, argv0).c_str());
    fprintf(to, "\n%s\n", ApplyUsage());
}

// Without a folder at the X home nothing can be read or saved: one line
// says where it was looked for and how to name another.
bool NoXHome() {
    std::string line = setup::missing_x_home();
    if (line.empty()) return false;
    fprintf(stderr, "%s: %s\n", setup::program_name, line.c_str());
    return true;
}

struct Options {
    bool restore_vga = false, restore_backup = false, yes = false, ignore_priv = false;
    bool apply = false;
};

// False after the usage line on a wrong command line.
bool ParseOptions(int argc, char **argv, Options *o) {
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--restore-vga")
            o->restore_vga = true;
        else if (a == "--restore-backup")
            o->restore_backup = true;
        else if (a == "--yes")
            o->yes = true;
        else if (a == "--apply")
            o->apply = true;
        else if (a == "--ignore-priv-check")
            o->ignore_priv = true;
        else {
            fprintf(stderr, "%s\n", formatted(TXT_T_BAD_OPTION, argv[0], argv[i]).c_str());
            return false;
        }
    }
    if ((o->restore_vga && o->restore_backup) || (o->apply && (o->restore_vga || o->restore_backup)) ||
        (o->yes && !o->restore_vga && !o->restore_backup)) {
        fprintf(stderr, "%s\n", formatted(TXT_T_BAD_OPTION, argv[0], "--yes").c_str());
        return false;
    }
    return true;
}

// --restore-vga and --restore-backup: one step, for scripts.
int RestoreAndEnd(Prompt &p, const Options &o, bool may_edit) {
    if (!may_edit) {
        fprintf(stderr, "%s\n", setup::text(TXT_T_REFUSED));
        return 1;
    }
    bool backup = o.restore_backup;
    if (!o.yes && !p.yes_no(setup::text(backup ? TXT_T_ASK_BACKUP : TXT_T_ASK_VGA), false))
        return 0;
    std::string error;
    if (!(backup ? setup::restore_backup(&error) : setup::restore_standard_vga(&error))) {
        fprintf(stderr, "%s\n", formatted(TXT_T_UNCHANGED, error.c_str()).c_str());
        return 1;
    }
    p.say(setup::text(backup ? TXT_T_DONE_BACKUP : TXT_T_DONE_VGA));
    return 0;
}

// Quit: at once when nothing is unsaved; otherwise asks whether to save
// first.  Returns only when a save was declined.
void Quit(Prompt &p, State &st) {
    if (!st.edit.unsaved()) exit(0);
    if (!p.confirm(setup::text(TXT_EXIT_UNSAVED), true)) exit(0);
    if (SaveFlow(p, st)) exit(0);
}

void Menu(Prompt &p, State &st) {
    const char *items[5] = {TXT_T_ITEM_SHOW, TXT_T_ITEM_VGA, TXT_T_ITEM_BACKUP,
                            TXT_T_ITEM_CHOOSE, TXT_T_ITEM_QUIT};
    // Apply, item 6, with a display that can change modes.
    const bool live = ApplyAvailable(nullptr);
    for (;;) {
        p.heading(setup::text(TXT_T_MENU));
        for (int i = 0; i < 5; i++)
            if (st.edit.editable || i == 0 || i == 4)
                p.say("  " + std::to_string(i + 1) + "  " + setup::text(items[i]));
        if (live && st.edit.editable) p.say("  6  " + ApplyItem());
        int n = p.number(setup::text(TXT_T_ASK_ITEM), 1, live ? 6 : 5, 1);
        if (!st.edit.editable && ((n >= 2 && n <= 4) || n == 6)) {
            p.say(setup::text(TXT_T_NOT_NOW));
            continue;
        }
        switch (n) {
        case 1: ShowCurrent(p, st); break;
        case 2: Restore(p, st, false); break;
        case 3: Restore(p, st, true); break;
        case 4: ChooseTestSave(p, st); break;
        case 6: ApplyChoice(p, st); break;
        default: Quit(p, st); break;
        }
    }
}

}  // namespace

int main(int argc, char **argv) {
    setlocale(LC_ALL, "");
    setup::program_name = "dpytune-text";
    Options o;
    if (argc == 2 && (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h"))) {
        Usage(stdout, argv[0]);
        return 0;
    }
    if (argc == 2 && !strcmp(argv[1], "--version")) {
        printf("dpytune-text %s\n", DPYTUNE_VERSION);
        return 0;
    }
    if (!ParseOptions(argc, argv, &o)) {
        Usage(stderr, argv[0]);
        return 2;
    }
    // The privilege command runs while the data is read.
    pid_t priv = setup::start_privilege_check(DtPrivCheckCommand);
    init_envp();
    if (NoXHome()) return 255;

    static State st;
    session = &st;
    atexit(RemoveGenerated);
    for (int sig : {SIGHUP, SIGINT, SIGTERM}) signal(sig, EndBySignal);
    Prompt p(stdin, stdout);
    p.on_end_of_input([&p] {
        p.say(setup::text(st.wrote ? TXT_T_EOF_WROTE : TXT_T_EOF));
        exit(0);
    });

    if (o.apply)
        return ApplyInstalled(
            stdin, stdout, setup::may_edit(setup::finish_privilege_check(priv), o.ignore_priv, true, false));
    if (o.restore_vga || o.restore_backup)
        return RestoreAndEnd(
            p, o, setup::may_edit(setup::finish_privilege_check(priv), o.ignore_priv, true, false));

    // The hardware, once, as the window probes it.
    st.chipname = setup::probe_hardware();
    st.detected_memory = memsize;
    st.vendor_count = r_vendorinfo(vendordata, nullptr);
    st.vendor_header = setup::make_list_lines(vendordata, st.vendor_count).header;
    // A terminal is local: only the privilege decides.
    if (!setup::may_edit(setup::finish_privilege_check(priv), o.ignore_priv, true, false))
        st.edit.view_only();
    LoadCurrent(st);

    p.heading(setup::text(TXT_T_TITLE));
    if (!st.edit.editable) p.say(setup::text(TXT_T_VIEW_ONLY));
    ShowCurrent(p, st);
    Menu(p, st);
}
