/* The probe's trail (cardscan --explain): one line per step, written while
 * the probe runs by the port and register helpers (what was read, written
 * and found writable) and by short notes at the probe's decisions.  The
 * trail is therefore what the probing code itself did, never a retelling.
 *
 * Off unless Trace_Start was called.  The port accesses are seen by a
 * backend put in front of the real one while recording, so with the trail
 * off they cost what they always did; a register helper costs one test of
 * Trace_On.  Lines read "STEP: text", STEP being the part of the probe that
 * runs ("BIOS", "adapter", a family's descriptor name, "RAMDAC", "memory").
 *
 * Nesting: only the outermost helper writes a line (testinx2 shows as one
 * line, not as the rdinx/wrinx calls it makes), and TraceQuiet silences the
 * helpers of a polling loop whose outcome a note then sums up. */
#ifndef DPY_TRACE_H
#define DPY_TRACE_H

#include <string>
#include <vector>

extern bool Trace_On;
extern int Trace_Depth;  // > 0: inside a helper or a quiet stretch

void Trace_Start();  // forgets the trail and records from now on
void Trace_Stop();
const std::vector<std::string> &Trace_Lines();

// A line of the current step, while recording (whatever the depth: notes
// sum up quiet stretches from inside them).  A macro, so that with the trail
// off a note costs one test and its arguments are not even worked out.
void Trace_Line(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
#define Trace_Note(...) ((void)(Trace_On && (Trace_Line(__VA_ARGS__), true)))

// Names of registers and bit masks as the lines show them: "CR27", "SR05",
// "GR0F", "AR14", "CR0F at 0x3B4"; "bits 0-5", "bit 2", "bits 0-2,4".
std::string Trace_Reg(unsigned short port, int index);
std::string Trace_Bits(int mask);

// The step that lines belong to, for the lifetime of the object.
extern const char *Trace_Step;
class TraceStep {
  public:
    explicit TraceStep(const char *name) : saved_(Trace_Step) { Trace_Step = name; }
    ~TraceStep() { Trace_Step = saved_; }
    TraceStep(const TraceStep &) = delete;
    TraceStep &operator=(const TraceStep &) = delete;

  private:
    const char *saved_;
};

// One helper call: outer() is true for the outermost call while recording,
// the one whose line the trail shows.
class TraceCall {
  public:
    TraceCall() : counted_(Trace_On), outer_(counted_ && Trace_Depth++ == 0) {}
    ~TraceCall()
    {
        if (counted_)
            Trace_Depth--;
    }
    TraceCall(const TraceCall &) = delete;
    TraceCall &operator=(const TraceCall &) = delete;
    bool outer() const { return outer_; }

  private:
    bool counted_, outer_;
};

// A stretch whose helper lines are left out (a polling loop).
using TraceQuiet = TraceCall;

// A register helper: Trace_Helper(body, note) runs body() and returns what it
// returns; while recording it runs as one helper call, and note(result)
// writes the line when the call is the outermost.  The recording path is a
// function of its own, so that with the trail off a helper is its body and
// one test.
template <class Body, class Note>
__attribute__((noinline)) auto Trace_HelperRecording(Body body, Note note)
{
    TraceCall call;
    auto result = body();
    if (call.outer())
        note(result);
    return result;
}

template <class Body, class Note>
inline auto Trace_Helper(Body body, Note note)
{
    if (__builtin_expect(!Trace_On, 1))
        return body();
    return Trace_HelperRecording(body, note);
}

// True when a BIOS read is to be shown.
inline bool Trace_Leaf()
{
    return Trace_On && Trace_Depth == 0;
}

#endif
