/*
 * Matches requested display settings against what a connector and its CRTCs can do, working only
 * on the lists passed in. One pass over the modes gathers the candidates for a size, and the
 * choice among them follows, or else a sentence built from the same list that explains the
 * refusal. CRTC assignment is a separate bipartite matching: outputs are added one at a time, and
 * an earlier output may be moved to make room for a later one.
 */
#include "modepick.h"

#include <math.h>
#include <stdlib.h>

#include <algorithm>

#include "numbers.h"

namespace kms {

namespace {

constexpr double kRefreshSlack = 1.0; // Hz
constexpr size_t kNearestShown = 3;

std::string size_text(int w, int h)
{
    return std::to_string(w) + "x" + std::to_string(h);
}

std::string hz(double r)
{
    return std::to_string(static_cast<long>(lround(r)));
}

// "60, 50 Hz": the refreshes one size is offered at, in list order, each
// rounded rate once.
std::string rates_of(const std::vector<Mode> &modes, int w, int h)
{
    std::vector<long> seen;
    std::string text;
    for (const Mode &m : modes) {
        if (m.width != w || m.height != h)
            continue;
        // Rates are compared after rounding, so 59.94 and 60 both become 60 and show up once.
        long r = lround(m.refresh);
        if (std::find(seen.begin(), seen.end(), r) != seen.end())
            continue;
        seen.push_back(r);
        text += (text.empty() ? "" : ", ") + std::to_string(r);
    }
    return text + " Hz";
}

// The sizes nearest to w x h (by the sum of the differences of width and
// height, then of the areas, then by list order), each with its refreshes.
std::string nearest_sizes(const std::vector<Mode> &modes, int w, int h)
{
    struct Size {
        int w, h;
        long distance, area_off;
    };
    std::vector<Size> sizes;
    for (const Mode &m : modes) {
        bool known = std::any_of(sizes.begin(), sizes.end(),
                                 [&](const Size &s) { return s.w == m.width && s.h == m.height; });
        // Each size is entered once, so repeated refreshes of one size can't use up the few places
        // shown.
        if (!known)
            sizes.push_back(Size{m.width, m.height, labs(long{m.width} - w) + labs(long{m.height} - h),
                                 labs(long{m.width} * m.height - long{w} * h)});
    }
    // For 1920x1080, 1920x1200 is 120 off and 1680x1050 is 270 off, so the former comes first. The
    // sort must be stable to leave full ties in list order.
    std::stable_sort(sizes.begin(), sizes.end(), [](const Size &a, const Size &b) {
        return a.distance != b.distance ? a.distance < b.distance : a.area_off < b.area_off;
    });
    std::string text;
    for (size_t i = 0; i < sizes.size() && i < kNearestShown; ++i)
        text += (i ? ", " : "") + size_text(sizes[i].w, sizes[i].h) + " (" +
                rates_of(modes, sizes[i].w, sizes[i].h) + ")";
    return text;
}

} // namespace

Pick pick_mode(const std::vector<Mode> &modes, int width, int height, double refresh,
               const std::string &connector)
{
    Pick p;
    int first = -1, preferred = -1, closest = -1;
    double best = 0;
    for (size_t i = 0; i < modes.size(); ++i) {
        const Mode &m = modes[i];
        if (m.width != width || m.height != height)
            continue;
        const int at = static_cast<int>(i);
        if (first < 0)
            first = at;
        if (m.preferred && preferred < 0)
            preferred = at;
        double off = fabs(m.refresh - refresh);
        // The limit is inclusive, and the strict comparison lets the earlier mode win a tie: asked
        // for 60, modes at 59.5 and 60.5 give whichever is listed first.
        if (off <= kRefreshSlack && (closest < 0 || off < best)) {
            closest = at;
            best = off;
        }
    }
    const std::string wanted = size_text(width, height);
    if (first < 0) {
        p.why = connector + " does not offer " + wanted + (refresh > 0 ? " at " + hz(refresh) + " Hz" : "");
        p.why += modes.empty() ? " (it lists no modes)" : "; nearest sizes: " + nearest_sizes(modes, width, height);
        return p;
    }
    // Zero or a negative refresh means any rate, so the closest match found above is ignored here.
    if (refresh <= 0) {
        p.index = preferred >= 0 ? preferred : first;
        return p;
    }
    if (closest < 0) {
        p.why = connector + " offers " + wanted + " at " + rates_of(modes, width, height) + ", not at " +
                hz(refresh) + " Hz";
        return p;
    }
    p.index = closest;
    return p;
}

double wanted_refresh(double refresh_rate, const char *monitor)
{
    if (refresh_rate > 0)
        return refresh_rate;
    return dpy::monitor_name_rate(monitor);
}

namespace {

// An augmenting path from output u (the usual bipartite matching): the
// CRTC it drives now is tried first.
bool place(size_t u, const std::vector<uint32_t> &possible, const std::vector<int> &current,
           std::vector<int> &owner, std::vector<bool> &seen)
{
    std::vector<int> order;
    // The range test must precede the shift, since -1 or 32 is no valid shift count for a 32-bit
    // mask.
    if (current[u] >= 0 && current[u] < 32 && (possible[u] >> current[u] & 1))
        order.push_back(current[u]);
    for (int c = 0; c < 32; ++c)
        if ((possible[u] >> c & 1) && c != current[u])
            order.push_back(c);
    // A free one first: the others keep theirs where they can.
    for (int c : order)
        if (!seen[static_cast<size_t>(c)] && owner[static_cast<size_t>(c)] < 0) {
            seen[static_cast<size_t>(c)] = true;
            owner[static_cast<size_t>(c)] = static_cast<int>(u);
            return true;
        }
    for (int c : order) {
        if (seen[static_cast<size_t>(c)])
            continue;
        seen[static_cast<size_t>(c)] = true;
        // Every unseen free CRTC was taken above, so this one has an owner. Marking it seen also
        // keeps the recursion from changing this entry.
        int &o = owner[static_cast<size_t>(c)];
        // With masks 3 and 1 and nothing driven, output 0 takes CRTC 0; output 1 can use only
        // that, so output 0 moves to CRTC 1.
        if (place(static_cast<size_t>(o), possible, current, owner, seen)) {
            o = static_cast<int>(u);
            return true;
        }
    }
    return false;
}

} // namespace

// current needs an entry for each one in possible, as both are indexed by output.
CrtcPlan assign_crtcs(const std::vector<uint32_t> &possible, const std::vector<int> &current)
{
    std::vector<int> owner(32, -1);
    CrtcPlan plan;
    for (size_t u = 0; u < possible.size(); ++u) {
        // The marks belong to one search; keeping them would hide CRTCs from later outputs. A
        // failed search leaves owner unchanged.
        std::vector<bool> seen(32, false);
        if (place(u, possible, current, owner, seen))
            ++plan.most;
    }
    if (plan.most != static_cast<int>(possible.size()))
        return plan;
    plan.crtc.assign(possible.size(), -1);
    // Turns the CRTC-to-output table round into output-to-CRTC.
    for (int c = 0; c < 32; ++c)
        if (owner[static_cast<size_t>(c)] >= 0)
            plan.crtc[static_cast<size_t>(owner[static_cast<size_t>(c)])] = c;
    return plan;
}

} // namespace kms
