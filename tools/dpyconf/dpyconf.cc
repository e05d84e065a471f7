// dpyconf: the configuration data of an X home, as the setup window reads
// and writes it.  For administrators who maintain vendor databases.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "alias.h"
#include "fileio.h"
#include "fontserver.h"
#include "common.h"
#include "vconfig.h"
#include "guard.h"
#include "util.h"
#include "numbers.h"
#include "setup.h"
#include "layout.h"

using json = nlohmann::ordered_json;

namespace {

// Goes to standard error after a usage error, to standard output for --help, and into the "usage"
// field of the document when --json is given with --help. Nothing derives this text from
// kCommands, so a new command needs its lines added here by hand.
const char kUsage[] =
    "usage: dpyconf [--json] COMMAND [ARGS]\n"
    "  tokens [FILE]        logical lines of FILE (or standard input) as tokens\n"
    "  vendors [FILE]       the vendor database (default: the X home's VendorInfo)\n"
    "  modes INDEX          sorted modes of vendor entry INDEX\n"
    "  chip INDEX CHIPNAME  whether entry INDEX suits the detected chip CHIPNAME\n"
    "  read FILE [--window] screen blocks of a configuration file (config: the\n"
    "                       first, screens: every block)\n"
    "  current              KEYBOARD and FONTPATH of the installed configuration\n"
    "  write INDEX MODE WIDTH_IN HEIGHT_IN MEMORY_KB\n"
    "                       generate a configuration file; prints its path;\n"
    "                       rewrites the font server's lib/fs/config with the\n"
    "                       order it decides (not when the generation fails)\n"
    "      [--output NAME,MODE,WIDTH_IN,HEIGHT_IN[,ITEM...]]...\n"
    "                       one screen block per output instead, the first the\n"
    "                       primary; ITEMs: place=..., rotate=..., state=off\n"
    "  fontpath LINE MONITOR_HEIGHT MODE_HEIGHT\n"
    "                       reorder a FONTPATH line (and the font server's catalogue)\n"
    "  --help, --version\n"
    "Only write and fontpath write files: write a new /tmp/QUORCONFIG.<pid>, and\n"
    "both rewrite the X home's lib/fs/config; the others only read.\n"
    "The X home is $QUORHOME, " DPYTUNE_DEFAULT_XHOME " when unset.\n";

bool as_json = false;

// With --json, standard output carries exactly one document, whatever
// happens: the data layer's own lines (it prints some on standard output)
// are caught on the way and passed to standard error, and every way out
// that has not emitted its document emits one that says what went wrong.
FILE *json_out = nullptr;   // the real standard output
// -1 means nothing is being caught: without --json, or when start_json could not set up the
// redirection. caught_lines then returns an empty string.
int caught_fd = -1;         // what the layer printed meanwhile
// Set by the first emit and never cleared, which is what keeps the output to one document when
// several ways out are passed in turn.
bool emitted = false;
// The reason that emit_failure puts into the "error" field. failure and usage_error set it;
// on_cleanexit1 fills it only when it is still empty, so an earlier and more exact reason
// survives.
std::string last_error;

// The layer's lines since the last call, passed on to standard error.
std::string caught_lines()
{
    if (caught_fd < 0)
        return "";
    // Lines still in the stdio buffer have not reached the caught file yet, so they must be
    // flushed before it is read.
    fflush(stdout);
    std::string text;
    char buf[4096];
    ssize_t n;
    off_t at = 0;
    // pread takes its own offset and leaves the file position alone. That position is shared with
    // descriptor 1, because dup2 made both refer to the same open file.
    while ((n = pread(caught_fd, buf, sizeof buf, at)) > 0) {
        text.append(buf, static_cast<size_t>(n));
        at += n;
    }
    // Emptying the file prevents the next call from returning the same lines again. The seek also
    // moves descriptor 1 back to the start; without it the next printf would land at the old
    // offset and leave a gap of zero bytes before it.
    if (ftruncate(caught_fd, 0) == 0)
        lseek(caught_fd, 0, SEEK_SET);
    fputs(text.c_str(), stderr);
    return text;
}

// Splits at newlines and keeps empty lines in the middle, but a final newline adds no empty
// element: "a\n\nb\n" gives "a", "" and "b". An empty text gives an empty array.
json lines_of(const std::string &text)
{
    json out = json::array();
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        out.push_back(text.substr(start, nl == std::string::npos ? nl : nl - start));
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    return out;
}

// Writes the single JSON document; later calls return at once, so the first document wins. The
// caught lines are fetched in any case, which passes them on to standard error, but they become
// "messages" only in an object that has an "error" field.
void emit(json j)
{
    if (emitted)
        return;
    emitted = true;
    std::string caught = caught_lines();
    if (j.is_object() && j.contains("error") && !caught.empty())
        j["messages"] = lines_of(caught);
    // Strings from configuration files need not be valid UTF-8. With the replace handler bad bytes
    // become the replacement character, where the default handler would throw and leave no
    // document at all.
    std::string out = j.dump(2, ' ', false, json::error_handler_t::replace);
    // json_out is null when start_json could not redirect, and descriptor 1 is then still used
    // directly.
    FILE *to = json_out ? json_out : stdout;
    fprintf(to, "%s\n", out.c_str());
    fflush(to);
}

// The document of a way out that has none: the reason and the status.
void emit_failure(int status)
{
    if (as_json && !emitted)
        emit({{"error", last_error.empty() ? std::string("failed") : last_error},
              {"status", status}});
}

// The data layer's fatal exits (a full table, an empty mode file).
void on_cleanexit1(int status)
{
    if (last_error.empty())
        last_error = "the configuration data cannot be used";
    // An exit status keeps only its low eight bits, so cleanexit1(-1) is reported as 255, the
    // number the calling process sees.
    emit_failure(status & 0xff);
}

// Moves the real standard output to a new descriptor and puts an in-memory file in its place, so
// that printf calls in the layer need no change. It must run before anything that may print or
// fail, or that output would mix with the document.
void start_json()
{
    // Text buffered before the switch belongs to the real output; unflushed, it would end up in
    // the caught file.
    fflush(stdout);
    int real = dup(1);
    caught_fd = memfd_create("dpyconf-layer-output", MFD_CLOEXEC);
    if (real < 0 || caught_fd < 0 || dup2(caught_fd, 1) < 0) {
        // Nothing to catch with: the document still goes out alone as
        // long as the layer stays quiet.
        caught_fd = -1;
        return;
    }
    json_out = fdopen(real, "w");
    // Installed only once the redirection works. From here on a fatal exit inside the data layer
    // still produces a document.
    cleanexit1_hook = on_cleanexit1;
}

// "dpyconf: what" on standard error; the failure document says it too.
int failure(int status, const std::string &what)
{
    fprintf(stderr, "dpyconf: %s\n", what.c_str());
    last_error = what;
    emit_failure(status);
    return status;
}

// Ends the program with status 2. Because it never returns, callers may use what they have just
// checked without an else branch, as to_int does with its optional value.
[[noreturn]] void usage_error(const char *what)
{
    if (what)
        fprintf(stderr, "dpyconf: %s\n", what);
    fputs(kUsage, stderr);
    last_error = what ? what : "usage";
    emit_failure(2);
    exit(2);
}

// The bounds are symmetric, -2147483647 to 2147483647, so the cast to int cannot lose anything
// where int has 32 bits. Negative numbers pass; checking an index against its table is left to the
// commands.
int to_int(const char *s, const char *what)
{
    std::optional<long> v = dpy::parse_int(s, -2147483647L, 2147483647L);
    if (!v) {
        std::string msg = std::string("not a number for ") + what + ": " + s;
        usage_error(msg.c_str());
    }
    return static_cast<int>(*v);
}

// A missing string becomes JSON null, which keeps it distinct from an empty one. text does the
// same job for printf, where a null pointer for %s is undefined.
json str(const char *s) { return s ? json(s) : json(nullptr); }
const char *text(const char *s) { return s ? s : "(null)"; }

// Returns null after the error has been reported with status 1, so callers just return 1 and add
// no message of their own.
FILE *open_input(const char *path)
{
    std::string why;
    FILE *fp = dpy::open_regular(path, &why);
    if (!fp)
        failure(1, std::string("cannot open ") + path + ": " + why);
    return fp;
}

int cmd_tokens(const std::vector<const char *> &args)
{
    FILE *fp = stdin;
    if (!args.empty()) {
        fp = open_input(args[0]);
        if (!fp)
            return 1;
    }
    json lines = json::array();
    char buf[CONFIG_LINE_SIZE];
    char *tok[CONFIG_MAX_TOKENS];
    int lineno = 0;
    // One buffer serves all lines, so the tokens of a line are printed or copied into the array
    // before the next read overwrites it.
    while (config_fgets(buf, sizeof buf, fp)) {
        int n = line_parse(buf, tok, CONFIG_MAX_TOKENS);
        lineno++;
        if (as_json) {
            json t = json::array();
            for (int i = 0; i < n; i++)
                t.push_back(tok[i]);
            lines.push_back({{"count", n}, {"tokens", t}});
        } else {
            printf("%d: %d", lineno, n);
            for (int i = 0; i < n; i++)
                printf(" [%s]", tok[i]);
            printf("\n");
        }
    }
    if (fp != stdin)
        fclose(fp);
    if (as_json)
        emit(lines);
    return 0;
}

// The object serves both output forms. ordered_json keeps insertion order, so the order written
// here is also the order of the lines that print_fields prints.
json vendor_json(const VendorEntry *v)
{
    return {{"vendor", str(v->vendor)},
            {"model", str(v->model)},
            {"chipset", str(v->chipset)},
            {"class", str(v->c_class)},
            {"class_lib", str(v->class_lib)},
            {"vendor_lib", str(v->vendor_lib)},
            {"configfile", str(v->configfile)},
            {"device", str(v->device)},
            {"preinstall_cmd", str(v->preinstall_cmd)},
            {"postinstall_cmd", str(v->postinstall_cmd)},
            {"test_cmd", str(v->test_cmd)},
            {"info2vendorlib", str(v->info2vendorlib)},
            {"description", str(v->description)}};
}

// Strings are printed bare, without JSON quotes or escapes, null as "(null)", and other values
// such as numbers in their JSON form.
void print_fields(const json &obj, const char *indent)
{
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        std::string v = it->is_null()     ? "(null)"
                        : it->is_string() ? it->get<std::string>()
                                          : it->dump();
        printf("%s%-16s %s\n", indent, it.key().c_str(), v.c_str());
    }
}

int load_vendors(const char *name) { return r_vendorinfo(vendordata, name); }

// Whether the database file itself (not what it includes) can be opened,
// under its name or with ".vinfo" as the reader also looks for it.
bool database_opens(const char *name)
{
    std::string dir = std::string(dpy::xhome()) + "/lib/display/";
    std::vector<std::string> paths;
    if (!name)
        paths.push_back(dir + "VendorInfo");
    else
        paths = {name, std::string(name) + ".vinfo", dir + name + ".vinfo"};
    for (const std::string &p : paths)
        if (FILE *f = dpy::open_regular(p.c_str())) {
            fclose(f);
            return true;
        }
    return false;
}

int cmd_vendors(const std::vector<const char *> &args)
{
    const char *name = args.empty() ? nullptr : args[0];
    int count = load_vendors(name);
    // No database at all is a failure, an empty one is not.
    const int status = count == 0 && !database_opens(name) ? 1 : 0;
    if (as_json) {
        json entries = json::array();
        for (int i = 0; i < count; i++)
            entries.push_back(vendor_json(vendordata[i]));
        emit({{"count", count}, {"entries", entries}});
        return status;
    }
    printf("count: %d\n", count);
    for (int i = 0; i < count; i++) {
        printf("[%d]\n", i);
        print_fields(vendor_json(vendordata[i]), "  ");
    }
    return status;
}

void missing_modes(int index)
{
    fprintf(stderr,
            "dpyconf: vendor entry %d has no mode-information file\n", index);
}

// Needs vendordata loaded by load_vendors and an index already checked against its count. The hook
// is set first, so that an entry without a mode file is named on standard error while the modes
// are being read. Callers then use modedata up to mode_count.
int load_modes(int index)
{
    missing_modefile_hook = missing_modes;
    return R_MODEINFO(vendordata, index, modedata, mode_count);
}

int cmd_modes(const std::vector<const char *> &args)
{
    if (args.size() != 1)
        usage_error("modes takes one INDEX");
    int index = to_int(args[0], "INDEX");
    int count = load_vendors(nullptr);
    // Must come before load_modes, which uses the index to pick an entry of vendordata.
    if (index < 0 || index >= count)
        return failure(2, "no vendor entry " + std::to_string(index) + " (" +
                              std::to_string(count) + " entries)");
    int loaded = load_modes(index);
    if (as_json) {
        json modes = json::array();
        for (int i = 0; i < mode_count; i++) {
            const ModeEntry *m = modedata[i];
            modes.push_back({{"model", str(m->model)},
                             {"width", m->width},
                             {"height", m->height},
                             {"monitor", str(m->monitor)},
                             {"fb_depth", m->fb_depth},
                             {"visual", str(m->visual)},
                             {"info2classlib", str(m->info2classlib)},
                             {"refresh_rate", str(m->refresh_rate)}});
        }
        emit({{"loaded", loaded}, {"mode_count", mode_count}, {"modes", modes}});
        return 0;
    }
    printf("loaded: %d\nmode_count: %d\n", loaded, mode_count);
    for (int i = 0; i < mode_count; i++) {
        const ModeEntry *m = modedata[i];
        printf("[%d] %s %dx%d %s %d %s %s refresh=%s\n", i, text(m->model),
               m->width, m->height, text(m->monitor), m->fb_depth,
               text(m->visual), text(m->info2classlib), text(m->refresh_rate));
    }
    return 0;
}

int cmd_chip(const std::vector<const char *> &args)
{
    if (args.size() != 2)
        usage_error("chip takes INDEX and CHIPNAME");
    int index = to_int(args[0], "INDEX");
    int count = load_vendors(nullptr);
    // The front ends' rule: the chipset fits, or the entry is the standard VGA.
    int suits = index >= 0 && index < count && setup::suits_chip(vendordata, index, args[1]);
    if (as_json)
        emit({{"suits", suits}});
    else
        printf("suits: %d\n", suits);
    return 0;
}

json config_json(const ScreenConfig *c)
{
    return {{"type_name", str(c->type_name)},
            {"class", str(c->c_class)},
            {"visual", c->visual},
            {"info2classlib", str(c->info2classlib)},
            {"display_name", str(c->display_name)},
            {"display_number", c->display_number},
            {"screen_number", c->screen_number},
            {"device", str(c->device)},
            {"chipset", str(c->chipset)},
            {"memory", c->memory},
            {"model", str(c->model)},
            {"vendor_lib", str(c->vendor_lib)},
            {"virtual_width", c->virtual_width},
            {"virtual_height", c->virtual_height},
            {"display_width", c->display_width},
            {"display_height", c->display_height},
            {"fb_depth", c->fb_depth},
            {"monitor", str(c->monitor)},
            {"monitor_width", c->monitor_width},
            {"monitor_height", c->monitor_height},
            {"refresh_rate", c->refresh_rate},
            {"info2vendorlib", str(c->info2vendorlib)},
            {"vendor_string", str(c->vendor_string)}};
}

json gstate_json(const CurrConfig *g)
{
    return {{"vendor", str(g->vendor)},         {"monitor", str(g->monitor)},
            {"configfile", str(g->configfile)}, {"model", str(g->model)},
            {"width", g->width},                {"height", g->height},
            {"fb_depth", g->fb_depth}};
}

// Reads the blocks into the shared screen table, builds one object from them, and prints it either
// whole or section by section. "config" repeats the first block and is null when there is none;
// "gstate" is present only with --window.
int cmd_read(const std::vector<const char *> &args)
{
    const char *file = nullptr;
    bool window = false;
    for (const char *a : args) {
        if (strcmp(a, "--window") == 0)
            window = true;
        else if (!file)
            file = a;
        else
            usage_error("read takes one FILE");
    }
    if (!file)
        usage_error("read takes a FILE");
    FILE *fp = open_input(file);
    if (!fp)
        return 1;
    int count = r_configfile(fp, pSIScreen, window ? 1 : 0);
    fclose(fp);
    json out = {{"count", count}};
    out["config"] = count > 0 ? config_json(pSIScreen->config) : json(nullptr);
    json screens = json::array();
    // The count comes from the reader, so it is also held against SI_MAX_SCREENS to stay inside
    // siscreens.
    for (int i = 0; i < count && i < SI_MAX_SCREENS; i++)
        screens.push_back(config_json(siscreens[i].config));
    out["screens"] = screens;
    if (window)
        out["gstate"] = gstate_json(gptr);
    if (as_json) {
        emit(out);
    } else {
        printf("count: %d\n", count);
        if (count > 0) {
            printf("config:\n");
            print_fields(out["config"], "  ");
        }
        // Starts at 1 because block 0 has already been printed as "config".
        for (int i = 1; i < count && i < SI_MAX_SCREENS; i++) {
            printf("screen %d:\n", i);
            print_fields(out["screens"][i], "  ");
        }
        if (window) {
            printf("gstate:\n");
            print_fields(out["gstate"], "  ");
        }
    }
    // Like the window, a file without a complete screen is an error.
    return count > 0 ? 0 : 255;
}

int cmd_current(const std::vector<const char *> &args)
{
    if (!args.empty())
        usage_error("current takes no arguments");
    // Whole lines, as the writer carries them over.
    std::string keyboard, fontpath, why;
    bool present = false;
    // A false return is a real read error, explained in why, and gives status 1. Otherwise the
    // present flag is reported as result 1 or 0, and the command succeeds in both cases.
    if (!dpy::installed_lines(&keyboard, &fontpath, &why, &present))
        return failure(1, "cannot read " + why);
    const int result = present;
    if (as_json)
        emit({{"result", result}, {"keyboard", keyboard}, {"fontpath", fontpath}});
    else
        printf("result: %d\nkeyboard: %s\nfontpath: %s\n", result, keyboard.c_str(),
               fontpath.c_str());
    return 0;
}

// One --output of write: its name, mode, monitor size and layout items.
struct OutputArg {
    std::string name;
    int mode = 0, width = 0, height = 0;
    std::vector<std::string> items;
};

// For "DP-1,2,13,10,state=off" the name is DP-1, the mode 2, the monitor 13 by 10 inches, and the
// items hold "state=off". The first four fields are required and the name may not be empty. Only
// the key before '=' is checked here, not the value.
OutputArg parse_output(const char *arg)
{
    std::vector<std::string> f = dpy::split_commas(arg);
    if (f.size() < 4 || f[0].empty())
        usage_error("--output takes NAME,MODE,WIDTH_IN,HEIGHT_IN[,ITEM...]");
    OutputArg o;
    o.name = f[0];
    o.mode = to_int(f[1].c_str(), "MODE");
    o.width = to_int(f[2].c_str(), "WIDTH_IN");
    o.height = to_int(f[3].c_str(), "HEIGHT_IN");
    for (size_t i = 4; i < f.size(); i++) {
        // The name is the output's connector already.
        std::string key = f[i].substr(0, f[i].find('='));
        if (!setup::is_layout_key(key) || key == "connector")
            usage_error(("not a layout item: " + f[i]).c_str());
        o.items.push_back(f[i]);
    }
    return o;
}

// The block's info2vendorlib: the entry's own settings without any that
// name an output, then the output's.
std::string block_settings(const VendorEntry *v, const OutputArg &o)
{
    std::string s;
    auto add = [&s](const std::string &item) { s += (s.empty() ? "" : ",") + item; };
    for (const std::string &item : dpy::split_commas(v->info2vendorlib ? v->info2vendorlib : "")) {
        if (!item.empty() && !setup::is_layout_key(item.substr(0, item.find('='))))
            add(item);
    }
    add("connector=" + o.name);
    for (const std::string &item : o.items)
        add(item);
    return s;
}

// Needs at least one output, which cmd_write ensures, and modes already loaded for the entry. Each
// output is checked and given its settings before any block is built, so one bad mode stops the
// whole write before a file is generated.
char *write_outputs(int index, int count, const std::vector<OutputArg> &outputs, int memory)
{
    // A wrong index goes to make_configfile just as it does in a write without --output, so both
    // forms leave its handling to the same function. It also keeps vendordata[index] below within
    // the table.
    if (index < 0 || index >= count)
        return make_configfile(vendordata, index, modedata, 0, 0, 0, memory);
    if ((int)outputs.size() > SI_MAX_SCREENS)
        usage_error("more outputs than screen blocks");
    std::vector<std::string> settings;
    for (const OutputArg &o : outputs) {
        // Later code dereferences this mode, so it depends on cleanexit1 ending the program. With
        // --json the hook has by then written a document with status 255.
        if (o.mode < 0 || o.mode >= mode_count || !modedata[o.mode]) {
            fprintf(stderr, "Invalid mode \n");
            cleanexit1(-1);
        }
        settings.push_back(block_settings(vendordata[index], o));
    }
    std::vector<ConfigBlock> blocks;
    // A separate loop, because settings must be complete before c_str() is taken from it: growing
    // the vector may move short strings and would invalidate pointers already handed out.
    for (size_t i = 0; i < outputs.size(); i++)
        blocks.push_back(config_block_of(modedata[outputs[i].mode], outputs[i].width,
                                         outputs[i].height, settings[i].c_str()));
    // Both heights are those of the first output, the primary, so the monitors of the other
    // outputs do not enter into these two arguments.
    return make_configfile_blocks(vendordata, index, blocks.data(), (int)blocks.size(),
                                  outputs[0].height, blocks[0].height, memory);
}

// Options may stand between the positional arguments, but all five of those are required even with
// --output. MODE, WIDTH_IN and HEIGHT_IN are then checked as numbers and otherwise not used, since
// each output brings its own; INDEX and MEMORY_KB apply to every block.
int cmd_write(const std::vector<const char *> &all)
{
    std::vector<const char *> args;
    std::vector<OutputArg> outputs;
    for (size_t i = 0; i < all.size(); i++) {
        if (strcmp(all[i], "--output") == 0) {
            if (i + 1 >= all.size())
                usage_error("--output takes NAME,MODE,WIDTH_IN,HEIGHT_IN[,ITEM...]");
            outputs.push_back(parse_output(all[++i]));
        } else {
            args.push_back(all[i]);
        }
    }
    if (args.size() != 5)
        usage_error("write takes INDEX MODE WIDTH_IN HEIGHT_IN MEMORY_KB");
    int index = to_int(args[0], "INDEX");
    int mode = to_int(args[1], "MODE");
    int width = to_int(args[2], "WIDTH_IN");
    int height = to_int(args[3], "HEIGHT_IN");
    int memory = to_int(args[4], "MEMORY_KB");
    int count = load_vendors(nullptr);
    // A wrong index skips only the loading of modes; the generation below still receives it.
    if (index >= 0 && index < count)
        load_modes(index);
    char *path = outputs.empty()
                     ? make_configfile(vendordata, index, modedata, mode, width, height,
                                       memory)
                     : write_outputs(index, count, outputs, memory);
    if (!path)
        return failure(1, "cannot create the configuration file");
    // The font server follows the configuration only once it is whole.
    if (!dpy::rewrite_fontserver(dpy::font_preference(), true))
        return failure(1, "cannot rewrite the font server's configuration");
    if (as_json)
        emit({{"path", path}});
    else
        printf("%s\n", path);
    return 0;
}

int cmd_fontpath(const std::vector<const char *> &args)
{
    if (args.size() != 3)
        usage_error("fontpath takes LINE MONITOR_HEIGHT MODE_HEIGHT");
    // The prefix is 11 characters long, eight for the key and three for " = ", and must match
    // exactly, spaces included.
    if (strncmp(args[0], "FONTPATH = ", 11) != 0)
        usage_error("LINE must begin with \"FONTPATH = \"");
    // A private copy, because the line is reordered in place through a plain pointer. The string
    // keeps its length, so the call may rearrange the text but not make it longer.
    std::string line = args[0];
    int monitor = to_int(args[1], "MONITOR_HEIGHT");
    int mode = to_int(args[2], "MODE_HEIGHT");
    if (WorkOn100dpiN75dpi(&line[0], monitor, mode))
        dpy::rewrite_fontserver(dpy::font_preference(), true);
    if (as_json)
        emit({{"fontpath", line}});
    else
        printf("%s\n", line.c_str());
    return 0;
}

struct Command {
    const char *name;
    // Receives the arguments after the command name, with --json already removed, and returns the
    // exit status of the program.
    int (*run)(const std::vector<const char *> &);
};

const Command kCommands[] = {
    {"tokens", cmd_tokens}, {"vendors", cmd_vendors}, {"modes", cmd_modes},
    {"chip", cmd_chip},     {"read", cmd_read},       {"current", cmd_current},
    {"write", cmd_write},   {"fontpath", cmd_fontpath},
};

} // namespace

int main(int argc, char **argv)
{
    dpy::guard_program();
    std::vector<const char *> args;
    // A pass of its own, so that --json works at any position: even for "dpyconf bogus --json" the
    // redirection stands before the first error can be reported.
    for (int i = 1; i < argc; i++)
        if (strcmp(argv[i], "--json") == 0)
            as_json = true;
    if (as_json)
        start_json();
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--json") == 0)
            continue;
        // Recognised at any position, so "write --help" prints the usage text and writes nothing.
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            if (as_json)
                emit({{"usage", kUsage}});
            else
                fputs(kUsage, stdout);
            return 0;
        } else if (strcmp(argv[i], "--version") == 0) {
            printf("dpyconf %s\n", DPYTUNE_VERSION);
            return 0;
        } else
            args.push_back(argv[i]);
    }
    if (args.empty())
        usage_error(nullptr);
    // Comes after the option loop and before any command runs, so --help and a missing command end
    // without it.
    init_envp();
    const char *name = args[0];
    args.erase(args.begin());
    for (const Command &c : kCommands)
        if (strcmp(c.name, name) == 0) {
            int status = c.run(args);
            // Covers commands that returned without a document of their own: success gives an
            // empty object, anything else the last error with its status.
            if (as_json && !emitted) {
                if (status == 0)
                    emit(json::object());
                else
                    emit_failure(status);
            }
            // Passes on what the layer printed after the document went out; without this call
            // those lines would vanish with the in-memory file.
            caught_lines();
            return status;
        }
    std::string msg = std::string("unknown command: ") + name;
    usage_error(msg.c_str());
}
