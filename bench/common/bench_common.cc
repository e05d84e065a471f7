// Each reader against a plain fgets pass over the same files, side by side
// in one run; prints reader time / fgets time for each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../../tests/common/helpers.h"

namespace {

using dpytest::write_file;

// The constructor writes these files under home, which is declared first and so is built before
// the other members and destroyed after them. The paths kept here are what the fgets passes read,
// so both sides of a comparison see the same bytes.
struct Fixture {
    dpytest::XHome home; // the readers' X home while the benchmarks run
    std::vector<std::string> vendor_files; // VendorInfo and its includes
    std::string mode_file;
    std::string config_file;
    VendorEntry mode_vendor{};
    // A null entry ends the table; the one vendor in it is index 0, the index given to r_modeinfo
    // and FreeModeInfo.
    VendorEntry *mode_table[2] = {&mode_vendor, nullptr};

    Fixture()
    {
        // 128 entries: 8 included files of 16.
        std::string root = "# vendor database\n";
        // The ids run on across the files, f * 16 + e: file 2, entry 3 is Model-35, and the last
        // is 7 * 16 + 15 = 127. read_vendors expects exactly these 128, so a change to either loop
        // bound must be made there too.
        for (int f = 0; f < 8; f++) {
            std::string name = "board" + std::to_string(f) + ".vinfo";
            std::string text = "# boards of maker " + std::to_string(f) + "\n";
            for (int e = 0; e < 16; e++) {
                std::string id = std::to_string(f * 16 + e);
                text += "VENDOR = \"Maker " + std::to_string(f) + "\"\n"
                        "\tMODEL = Model-" + id + "\n"
                        "\tCHIPSET = ET4000\n\tCLASS = VGA256\n"
                        "\tCLASS_LIB = libvga256.so\n"
                        "\tVENDOR_LIB = libdpysoft.so\n"
                        "\tCONFIGFILE = modes/m" + id + ".modes\n"
                        "\tDEVICE = /dev/console\n"
                        "\tPREINSTALL_CMD = NONE\n\tPOSTINSTALL_CMD = NONE\n"
                        "\tTEST_CMD = builtin\n"
                        "\tINFO2VENDORLIB = \"png=/tmp/dpysoft.png\"\n"
                        "\tDESCRIPTION = \"Maker board " + id + " (ET4000, 1MB)\"\n\n";
            }
            write_file(home.display(name), text);
            vendor_files.push_back(home.display(name));
            root += "#include " + name + "\n";
        }
        write_file(home.display("VendorInfo"), root);
        // The root file joins its eight includes, nine paths in all; without it the fgets pass
        // would read fewer bytes than the vendor reader.
        vendor_files.insert(vendor_files.begin(), home.display("VendorInfo"));

        // 256 mode lines (and a few comments), six and seven tokens.
        const int heights[] = {480, 600, 768, 1024, 1200};
        // Widths and heights are paired by index, so both arrays need the same length: index 2 is
        // 1024x768.
        const int widths[] = {640, 800, 1024, 1280, 1600};
        const int depths[] = {4, 8, 16, 24, 32};
        std::string modes = "# modes\n";
        for (int i = 0; i < 256; i++) {
            int r = i % 5, d = (i / 5) % 5;
            modes += "MODEL" + std::to_string(i / 25) + "\t" +
                     std::to_string(widths[r]) + "x" +
                     std::to_string(heights[r]) + "\tMULTISYNC_" +
                     std::to_string(60 + i % 16) + "\t" +
                     std::to_string(depths[d]) + "\t" +
                     (depths[d] > 8 ? "TrueColor" : "PseudoColor") + "\t" +
                     (i % 2 ? std::to_string(60 + i % 16) + "\t" : "") +
                     "linear\n";
        }
        mode_file = home.display("modes/bench.modes");
        write_file(mode_file, modes);
        // The fields are plain char pointers, hence the casts; the literals must not be written
        // through. The configfile name is the one given to home.display above, without the
        // directory.
        mode_vendor.vendor = const_cast<char *>("Bench");
        mode_vendor.configfile = const_cast<char *>("modes/bench.modes");

        // One DEFINE SCREEN block, which is why read_config expects a result of 1.
        config_file = home / "defaults/Quorconfig";
        write_file(config_file,
              "KEYBOARD = us\nFONTPATH = lib/fonts/misc,lib/fonts/75dpi,lib/fonts/100dpi\n"
              "#\n#   Primary Screen definition\n#\nDEFINE SCREEN 0\n"
              "        chipset = Vision864\t\t# video chipset\n"
              "         memory = 2048\t\t# video memory\n"
              "          class = VGA256\t\t# class of this DisplayModule\n"
              "          model = FALCON\t# the core drawing lib for this class\n"
              "     vendor_lib = libdpysoft.so\t\t# chip specific drawing lib\n"
              "   virtual_size = 1024x768\t\t# actual Frame Buffer size\n"
              "   display_size = 1024x768\t\t# display (viewing) size within the FB\n"
              "         visual = TrueColor\t\t# visual for this class\n"
              "       fb_depth = 16\t\t\t# number of colors\n"
              "         device = /dev/console\t\t# device used\n"
              "        monitor = MULTISYNC_70\t\t\t# type of monitor\n"
              "   monitor_size = 13x10\t\t\t# size of the monitor\n"
              "   refresh_rate = 70\t\t\t# vertical refresh rate\n"
              "  monitor_specs = NONE\t\t\t# info passed to vendor lib - optional\n"
              "  info2classlib = linear\t\t# info passed to class lib - optional\n"
              " info2vendorlib = \"png=/tmp/dpysoft.png\"\t\t# info passed to vendor lib - optional\n"
              "         vendor = \"Kestrel Imaging\"\t\t# vendor name \n"
              "     configfile = modes/kestrel864.modes\t\t# modes supported by this library \n"
              "END\n#\n#   Primary Screen definition\n#\n");
    }
};

Fixture &fixture()
{
    // Built on the first call and shared by every benchmark after it. Callers reach it before
    // their timed loop, so writing the files is not measured.
    static Fixture f;
    return f;
}

// The baseline: open, fgets every line into a 256-byte buffer, close.
size_t fgets_pass(const std::vector<std::string> &files)
{
    size_t bytes = 0;
    char buf[256];
    for (const std::string &path : files) {
        FILE *f = fopen(path.c_str(), "r");
        // A line longer than 255 characters arrives in several pieces; the byte sum stays right.
        // The sum is returned so that the caller can keep the pass from being optimised away.
        while (fgets(buf, sizeof buf, f))
            bytes += strlen(buf);
        fclose(f);
    }
    return bytes;
}

// The three readers as the window calls them; false on a wrong result.
bool read_vendors()
{
    // The count is taken before the table is released, and the release is part of the measured
    // time.
    int n = r_vendorinfo(vendordata, nullptr);
    free_vendorinfo(vendordata); // the window keeps them; a benchmark must not
    return n == 128;
}

// Each read releases the previous table first, as a reload does.
bool read_modes()
{
    Fixture &fx = fixture();
    // The old count goes in and the new one comes back, so mode_count must always match what
    // modedata holds. Whoever frees the table has to set it to 0 as well.
    mode_count = r_modeinfo(fx.mode_table, 0, modedata, mode_count);
    return mode_count == 256;
}

bool read_config()
{
    // Opening and closing are timed here because fgets_pass does both too.
    FILE *f = fopen(fixture().config_file.c_str(), "r");
    int n = r_configfile(f, pSIScreen, 1);
    fclose(f);
    return n == 1;
}

// The reader's result is checked in every round, so a wrong count is reported as an error and not
// as a good time.
void read_loop(benchmark::State &state, bool (*reader)(), const char *error)
{
    // Called only for its effect: read_vendors never touches the fixture itself, and the other
    // readers would otherwise build it inside the timing.
    fixture();
    for (auto _ : state)
        if (!reader())
            state.SkipWithError(error);
}

// The file list is made by the caller before the loop starts, so only the reading is timed.
void fgets_loop(benchmark::State &state, const std::vector<std::string> &files)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fgets_pass(files));
}

void BM_VendorInfo_Read(benchmark::State &state)
{
    read_loop(state, read_vendors, "expected 128 entries");
}
BENCHMARK(BM_VendorInfo_Read);

void BM_VendorInfo_Fgets(benchmark::State &state)
{
    fgets_loop(state, fixture().vendor_files);
}
BENCHMARK(BM_VendorInfo_Fgets);

void BM_ModeFile_Read(benchmark::State &state)
{
    read_loop(state, read_modes, "expected 256 modes");
    // Frees the table of the last round. The library may call this function again with another
    // iteration count, and a count left at 256 would make the next read release the same table
    // twice.
    FreeModeInfo(fixture().mode_table, 0, modedata, mode_count);
    mode_count = 0;
}
BENCHMARK(BM_ModeFile_Read);

void BM_ModeFile_Fgets(benchmark::State &state)
{
    fgets_loop(state, {fixture().mode_file});
}
BENCHMARK(BM_ModeFile_Fgets);

void BM_ConfigFile_Read(benchmark::State &state)
{
    read_loop(state, read_config, "expected one screen");
}
BENCHMARK(BM_ConfigFile_Read);

void BM_ConfigFile_Fgets(benchmark::State &state)
{
    fgets_loop(state, {fixture().config_file});
}
BENCHMARK(BM_ConfigFile_Fgets);

// The ratios: reader and fgets pass alternate, so both see the same load
// on the machine.  The fastest runs of each are compared (what the code
// costs when nothing else takes the processor); the medians are shown too.
double median(std::vector<double> v)
{
    // The vector is a copy, so sorting leaves the caller's order alone. With an even number of
    // values the upper of the middle two is taken: v[2] of four.
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The time the library prints for these benchmarks covers both passes together; the counters hold
// the useful figures.
void ratio_of(benchmark::State &state, bool (*reader)(),
              const std::vector<std::string> &files)
{
    std::vector<double> r, f;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // A failed read would put a meaningless time into the ratio, so the whole program stops.
        if (!reader())
            abort();
        // One reading ends the reader's time and starts that of the fgets pass, with nothing left
        // unmeasured between them.
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(fgets_pass(files));
        auto t2 = std::chrono::steady_clock::now();
        r.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
        f.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count());
    }
    // The minimum is read without a check, which relies on the loop having run at least once.
    double rmin = *std::min_element(r.begin(), r.end());
    double fmin = *std::min_element(f.begin(), f.end());
    state.counters["reader_ns"] = rmin;
    state.counters["fgets_ns"] = fmin;
    // With 300,000 ns for the reader and 100,000 ns for fgets the ratio is 3, just on target. A
    // zero divisor gives 0 instead of infinity.
    state.counters["ratio"] = fmin > 0 ? rmin / fmin : 0;
    // This divides the two medians; it is not the median of the ratios of single rounds.
    state.counters["median_ratio"] = median(f) > 0 ? median(r) / median(f) : 0;
}

void BM_Ratio_VendorInfo(benchmark::State &state)
{
    ratio_of(state, read_vendors, fixture().vendor_files);
}
BENCHMARK(BM_Ratio_VendorInfo);

void BM_Ratio_ModeFile(benchmark::State &state)
{
    ratio_of(state, read_modes, {fixture().mode_file});
}
BENCHMARK(BM_Ratio_ModeFile);

void BM_Ratio_ConfigFile(benchmark::State &state)
{
    ratio_of(state, read_config, {fixture().config_file});
}
BENCHMARK(BM_Ratio_ConfigFile);

// Keeps the ratio counters for the summary.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // From benchmark name to the ratio of the fastest runs and the ratio of the medians. A later
    // report under the same name replaces the earlier one.
    std::map<std::string, std::pair<double, double>> ratio;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // The base class still prints the usual table; this override only adds the collecting.
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            auto best = r.counters.find("ratio");
            auto mid = r.counters.find("median_ratio");
            // Benchmarks without both counters pass through here unrecorded, as do runs that ended
            // in an error.
            if (!r.error_occurred && best != r.counters.end() &&
                mid != r.counters.end())
                ratio[r.benchmark_name()] = {best->second, mid->second};
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\nreader time / plain fgets time over the same bytes, alternating "
           "runs (target <= 3):\n");
    for (const char *what : {"VendorInfo", "ModeFile", "ConfigFile"}) {
        // The key must equal the registered name exactly. Registering with a fixed iteration
        // count, for example, would add a suffix to the name, and the line would silently drop out
        // of the summary.
        auto it = reporter.ratio.find(std::string("BM_Ratio_") + what);
        // A command-line filter can leave a benchmark out; its line is then skipped.
        if (it == reporter.ratio.end())
            continue;
        // The target is tested on the unrounded value, so 3.004 prints as 3.00 and is still marked
        // over target.
        printf("  %-12s %.2f fastest runs%s   (%.2f medians)\n", what,
               it->second.first, it->second.first <= 3.0 ? "" : ", over target",
               it->second.second);
    }
    benchmark::Shutdown();
    return 0;
}
